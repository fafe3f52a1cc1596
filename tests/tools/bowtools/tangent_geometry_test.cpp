// The frame's tangent points from a point on ellipses without extent: a
// zero radius, or a zero minor radius under a non-zero major, has no
// tangent points and sets result code 2 (no NaN points reach the caller).
#include <gtest/gtest.h>

#include "geometry.h"
#include "modlx/arc.h"
#include "toolhost.h"

namespace tooltest {
namespace {

using namespace qv::tools;

int32_t Count(VertexRecord*, intptr_t user) {
  ++*reinterpret_cast<int*>(user);
  return 1;
}

TEST(TangentGeometry, ZeroRadiiHaveNoTangentPoints) {
  qv::toolhost::ToolHost host;
  struct Case {
    double major, minor;
  };
  // The engine refuses to set such an arc, so its derived radii are
  // written over those of a real circle.
  for (const Case c : {Case{0, 0}, Case{5, 0}, Case{0, 5}}) {
    GraphicRecord* g = GraphicNewEx(host.app, 0xFFFF, GRAPHIC_KIND_ARC, nullptr, 0);
    ASSERT_TRUE(ArcSetXYR(g, 0, 0, 0, 5));
    ASSERT_EQ(ArcGetMajor(g), 5);
    auto* data = static_cast<ArcKindData*>(GraphicGetKindData(g));
    ASSERT_NE(data, nullptr);
    data->major = c.major;
    data->minor = c.minor;
    ASSERT_EQ(ArcGetMajor(g), c.major) << "the arc was derived again";
    ASSERT_EQ(ArcGetMinor(g), c.minor);
    MODLXResult(1);
    int seen = 0;
    EXPECT_EQ(ArcTangentPointsFromPoint(10, 0, g, Count, reinterpret_cast<intptr_t>(&seen)), -1)
        << c.major << " " << c.minor;
    EXPECT_EQ(MODLXResult(1), 2);
    EXPECT_EQ(seen, 0);
    GraphicDispose(&g);
  }
}

}  // namespace
}  // namespace tooltest
