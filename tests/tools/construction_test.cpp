// Construction graphics: the layer and line style made once and then found
// by name, and a graphic of none and of three vertices made a construction
// graphic.
#include <gtest/gtest.h>

#include "construction.h"
#include "toolhost.h"

namespace tooltest {
namespace {

using namespace qv::tools;

// Checks that asking for the construction style or layer again returns the same id, and that
// MakeConstructionGraphic gives a graphic that layer and its fixed pen settings. The layer refers
// to the line style by id, so the two are tested together. The second test compares with whatever
// id GetConstructionLayer returns, not with a fixed number.
TEST(Construction, LayerAndLineStyleMadeOnceThenFoundByName) {
  qv::toolhost::ToolHost host;
  const uint16_t style = GetConstructionLineStyle(host.drawing);
  ASSERT_NE(style, 0);
  EXPECT_EQ(GetConstructionLineStyle(host.drawing), style);
  TableRecord* styles = LineStyleGetHandle(host.drawing);
  double dashes[8] = {};
  // The call returns the number of pattern entries, 4, which fits the array of 8.
  ASSERT_EQ(LineStyleGetPattern(styles, static_cast<int16_t>(style), dashes), 4);
  EXPECT_DOUBLE_EQ(dashes[0], 0.2);
  EXPECT_DOUBLE_EQ(dashes[1], -0.05);
  EXPECT_DOUBLE_EQ(dashes[2], 0);
  EXPECT_DOUBLE_EQ(dashes[3], -0.05);
  const uint16_t layer = GetConstructionLayer(host.drawing);
  ASSERT_NE(layer, 0);
  EXPECT_EQ(GetConstructionLayer(host.drawing), layer);
  EXPECT_EQ(LayerGetID(host.drawing, "$CONSTRUCTION"), layer);
  EXPECT_EQ(LayerGetColor(host.drawing, layer), 0xD8D8BF);
  EXPECT_EQ(LayerGetType(host.drawing, layer), style);
  EXPECT_EQ(LayerGetVisible(host.drawing, layer), 1);
  EXPECT_EQ(LayerGetFrozen(host.drawing, layer), 0);
  EXPECT_EQ(LayerGetReadOnly(host.drawing, layer), 0);
  // Without a drawing the answer is 0, the value the checks above treat as no layer.
  EXPECT_EQ(GetConstructionLayer(nullptr), 0);
}

TEST(Construction, GraphicOfNoneAndOfThreeVertices) {
  qv::toolhost::ToolHost host;
  // One count below two and one above: an empty graphic is filled up to two vertices, while three
  // stay three.
  for (int32_t count : {0, 3}) {
    GraphicRecord* g = GraphicNewEx(host.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexRecord* v = VertexNewEx(1, 2, 0);
    for (int32_t i = 0; i < count; ++i) {
      VertexRecord* added = GraphicVertexAdd(g, v);
      // Cleared so that a 0x20 seen later can only have been set by MakeConstructionGraphic. With
      // three vertices, indices 0 and 1 get it and index 2 stays clear.
      prVertexSetFlags(added, VertexGetFlags(added) & ~0x20u);  // new vertices carry it
    }
    VertexDispose(&v);
    MakeConstructionGraphic(g, host.drawing);
    EXPECT_EQ(GraphicVertexCount(g, 0, 0xFFFF), count < 2 ? 2 : count) << count;
    for (int32_t i = 0; i < GraphicVertexCount(g, 0, 0xFFFF); ++i)
      EXPECT_EQ((VertexGetFlags(GraphicVertexAt(g, i)) & 0x20) != 0, i < 2) << count << " " << i;
    EXPECT_NE(prGraphicGetFlags(g) & 0x200, 0u);  // unlimited
    EXPECT_EQ(GraphicGetLayer(g), static_cast<int16_t>(GetConstructionLayer(host.drawing)));
    EXPECT_EQ(GraphicGetPenColor(g), -3);
    // The getter's value is compared as signed 16 bits, so 0xFFFE has to be cast and becomes -2.
    EXPECT_EQ(GraphicGetPenStyle(g), static_cast<int16_t>(0xFFFE));
    EXPECT_EQ(GraphicGetScaleSystem(g), 2);
    GraphicDispose(&g);
  }
  MakeConstructionGraphic(nullptr, host.drawing);  // nothing
}

}  // namespace
}  // namespace tooltest
