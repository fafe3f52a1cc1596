// Dropping the generated children of a graphic with a regen method.
#include <gtest/gtest.h>

#include "generated.h"
#include "toolhost.h"

namespace tooltest {
namespace {

using qv::tools::DropGeneratedChildren;

class GeneratedTest : public testing::Test {
 protected:
  qv::toolhost::ToolHost host;
  // The flag is ORed in, so whatever other flags the new child has stay set. The result of
  // GraphicAdd is returned so that a test can compare it with what iteration finds later.
  GraphicRecord* Child(GraphicRecord* parent, bool generated) {
    GraphicRecord* c = GraphicNewEx(host.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    if (generated) prGraphicSetFlags(c, prGraphicGetFlags(c) | GRAPHIC_GENERATED);
    return GraphicAdd(parent, c);
  }
  static int32_t Children(GraphicRecord* g) { return GraphicCount(g, 0, -1); }
  static bool Dirty(GraphicRecord* g) { return (prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN) != 0; }
};

TEST_F(GeneratedTest, OnlyGeneratedChildrenOfRegeneratedGraphicsGo) {
  const int32_t regen = RegenMethodFromName(host.app, "QVW25DblLine");
  ASSERT_NE(regen, 0);
  struct Case {
    int32_t regen_id;
    int32_t children_left;
    // Both cases start with three children, two of them flagged. With the regen method 3 - 2 = 1
    // is left and the graphic needs regeneration; with method 0 the flagged ones stay too and
    // nothing is marked.
    bool dirty;
  } cases[] = {{regen, 1, true}, {0, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.regen_id);
    GraphicRecord* g = GraphicNewEx(host.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    GraphicAdd(host.root, g);
    GraphicRecord* kept = Child(g, false);
    Child(g, true);
    Child(g, true);
    if (c.regen_id) GraphicSetRegenMethod(g, c.regen_id);
    // Comes after the children and the method are set, so that Dirty below reports only what the
    // drop did.
    GraphicSetDirty(g, 0);
    DropGeneratedChildren(g);
    EXPECT_EQ(Children(g), c.children_left);
    uintptr_t it = 0;
    EXPECT_EQ(GraphicFirst(g, &it, 0, -1), kept);  // the child of its own stays
    EXPECT_EQ(Dirty(g), c.dirty);
  }
  DropGeneratedChildren(nullptr);
}

}  // namespace
}  // namespace tooltest
