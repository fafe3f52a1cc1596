// The model additions of the plan import: every branch of the wall
// outline's cut, the deep duplicate, the rotation about z and the model's
// constructors from attribute records and the polyline's copy.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "rmstr_test_support.h"
#include "wall_outline.h"

namespace {

using rmstr::CWallOutline;
using Pieces = std::vector<std::pair<double, double>>;

// The pieces' inner extents (larger start x, smaller end x).
Pieces Extents(const CWallOutline& o) {
  Pieces out;
  for (int i = 0; i < o.GetCount(); ++i) {
    // A and B are the start corners, C and D the end corners. On a slanted piece with starts 0 and
    // 5 and ends 495 and 500 this gives (5, 495), the stretch where both long sides exist.
    const rmstr::WallQuad q = o.GetQuad(i);
    out.emplace_back(std::max(q.A.x, q.B.x), std::min(q.C.x, q.D.x));
  }
  return out;
}

TEST(WallOutline, CutOpeningEveryBranch) {
  // The cuts of a case run in order on one outline, so a later cut meets the pieces the earlier
  // ones left. In "over two neighbours" the first two cuts leave 0-100, 180-300 and 350-500; the
  // cut 50-400 then trims the first to 0-50, removes the second and trims the third to 400-500.
  const struct {
    const char* what;
    std::vector<std::pair<double, double>> cuts;
    Pieces pieces;
  } cases[] = {
      {"inside: split", {{100, 180}}, {{0, 100}, {180, 500}}},
      {"over the start: trimmed", {{-10, 50}}, {{50, 500}}},
      {"over the end: trimmed", {{450, 600}}, {{0, 450}}},
      {"from the start exactly", {{0, 50}}, {{50, 500}}},
      {"to the end exactly", {{450, 500}}, {{0, 450}}},
      {"touching the end", {{500, 600}}, {{0, 500}}},
      {"touching the start", {{-50, 0}}, {{0, 500}}},
      {"the whole wall", {{0, 500}}, {}},
      {"more than the whole wall", {{-1, 501}}, {}},
      {"two openings", {{100, 180}, {300, 350}}, {{0, 100}, {180, 300}, {350, 500}}},
      {"over two neighbours", {{100, 180}, {300, 350}, {50, 400}}, {{0, 50}, {400, 500}}},
      {"two pieces removed", {{100, 180}, {300, 350}, {150, 320}, {-5, 600}}, {}},
      {"one of two pieces removed", {{100, 180}, {0, 100}}, {{180, 500}}},
      {"in a gap", {{100, 180}, {120, 160}}, {{0, 100}, {180, 500}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh wall from x 0 to 500 for each case, so no cut carries over to the next one.
    CWallOutline o(CVertex3D(0, 0, 0, 0), CVertex3D(0, 10, 0, 0), CVertex3D(500, 10, 0, 0),
                   CVertex3D(500, 0, 0, 0));
    for (const auto& [from, to] : c.cuts) o.CutOpening(from, to);
    // Compares the count, the order and the exact values. Exact equality works because the table
    // holds whole numbers, which a double stores without rounding.
    EXPECT_EQ(Extents(o), c.pieces);
  }
  // A slanted piece: its inside runs from the larger start x to the smaller
  // end x; only y, z and the flags of the corners stay.
  CWallOutline slanted(CVertex3D(0, 0, 1, 3), CVertex3D(5, 10, 2, 4), CVertex3D(495, 10, 0, 0),
                       CVertex3D(500, 0, 0, 0));
  slanted.CutOpening(2, 4);  // within the slant only: to is not beyond 5
  ASSERT_EQ(slanted.GetCount(), 1);
  // The inside starts at 5, the larger of A.x and B.x, so a cut that ends at 4 touches nothing and
  // the slanted corner keeps its 0.
  EXPECT_EQ(slanted.GetQuad(0).A.x, 0);
  // The cut 3-50 begins before the inner start 5 and ends beyond it, so it trims the start. Both
  // start corners move to 50, which straightens that end, while the slanted far end keeps C.x at
  // 495.
  slanted.CutOpening(3, 50);
  const rmstr::WallQuad q = slanted.GetQuad(0);
  EXPECT_EQ(q.A.x, 50);
  EXPECT_EQ(q.B.x, 50);
  EXPECT_EQ(q.A.y, 0);
  EXPECT_EQ(q.B.y, 10);
  EXPECT_EQ(q.A.z, 1);
  EXPECT_EQ(q.B.flag, 4);
  EXPECT_EQ(q.C.x, 495);
}

TEST(WallOutline, RotateAboutZ) {
  CVertex3D v(1, 0, 5, 7);
  rmstr::RotateAboutZ(v, M_PI / 2);
  // M_PI / 2 is rounded, so its cosine is about 6e-17 and not 0; x needs a tolerance. The expected
  // y of 1 also fixes the direction: a positive angle turns the x axis towards the y axis.
  EXPECT_NEAR(v.x, 0, 1e-15);
  EXPECT_DOUBLE_EQ(v.y, 1);
  EXPECT_EQ(v.z, 5);
  EXPECT_EQ(v.flag, 7);
  // Both coordinates are non-zero here, so the half turn uses both the sine and the cosine terms
  // for x and for y.
  CVertex3D w(2, 3, 0, 0);
  rmstr::RotateAboutZ(w, M_PI);
  EXPECT_NEAR(w.x, -2, 1e-12);
  EXPECT_NEAR(w.y, -3, 1e-12);
}

TEST(ModelAdditions, DuplicateIsDeep) {
  CGroup3D group;
  group.m_info = "outer";
  // The inner group, the line and its vertex are made with new and handed to their parents. The
  // plain pointers stay here just to look at the source after the copy is gone, and the test
  // deletes none of them itself.
  auto* inner = new CGroup3D;
  auto* line = new CPolyLine3D;
  line->AddVertex(new CVertex3D(1, 2, 0, 0));
  inner->AddMember(line);
  group.AddMember(inner);
  std::unique_ptr<CCommonGr> copy(rmstr::Duplicate(group));
  // Duplicate returns the base type, so the cast proves that the copy kept the concrete class of
  // its source.
  auto* g = dynamic_cast<CGroup3D*>(copy.get());
  ASSERT_NE(g, nullptr);
  EXPECT_STREQ(g->m_info, "outer");
  auto* copied_inner = dynamic_cast<CGroup3D*>(g->m_members.Object(0));
  ASSERT_NE(copied_inner, nullptr);
  EXPECT_NE(copied_inner, inner);
  auto* copied_line = dynamic_cast<CPolyLine3D*>(copied_inner->m_members.Object(0));
  ASSERT_NE(copied_line, nullptr);
  // The order matters: first the copy's vertex is changed, then the copy is destroyed, and then
  // the source is read. A shared vertex would show 99, and a shared child would have gone with the
  // copy.
  copied_line->Vertex(0)->x = 99;
  copy.reset();
  ASSERT_EQ(inner->m_members.GetSize(), 1);
  EXPECT_EQ(line->Vertex(0)->x, 1);
}

TEST(ModelAdditions, DuplicateOfADimensionStillMakesADimension) {
  modeltest::Drawing d;
  CDimension3D dim;
  dim.m_type = 1;
  dim.m_second = CVertex3D(100, 0, 0, 0);
  dim.m_third = CVertex3D(50, 20, 0, 0);
  dim.m_text_height = 5;
  std::unique_ptr<CCommonGr> copy(rmstr::Duplicate(dim));
  auto* c = dynamic_cast<CDimension3D*>(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->m_type, 1);
  // The graphic is made from the copy and not from the source, so the duplicate alone must carry
  // what a dimension needs to draw itself.
  GraphicRecord* g = c->CreateGraphic(d.app, d.Root(), d.drawing);
  ASSERT_NE(g, nullptr);
  EXPECT_NE(GraphicGetRegenMethod(g), 0);
}

TEST(ModelAdditions, ConstructorsFromAttributeRecordsAndThePolylineCopy) {
  CFillAttr fill;
  fill.m_pen_color = 0x123456;
  fill.m_line_style = "DASHED";
  fill.m_layer = "L";
  fill.m_brush_style = "SOLID";
  fill.m_brush_color = 0xFF;
  fill.m_winding = 0;
  // The cast picks the constructor that takes the common attributes; the arc and the polyline
  // below take the whole fill record, brush and winding included.
  CGroup3D group(static_cast<const CCommonAttr&>(fill));
  EXPECT_EQ(group.m_pen_color, 0x123456);
  EXPECT_STREQ(group.m_layer, "L");
  EXPECT_EQ(group.m_members.GetSize(), 0);
  CDimension3D dim(static_cast<const CCommonAttr&>(fill));
  EXPECT_STREQ(dim.m_line_style, "DASHED");
  // What the attribute record does not hold starts as zero or empty.
  EXPECT_EQ(dim.m_type, 0);
  EXPECT_EQ(dim.m_text_height, 0);
  EXPECT_TRUE(dim.m_font.IsEmpty());
  CArc3D arc(fill);
  EXPECT_STREQ(arc.m_brush_style, "SOLID");
  EXPECT_EQ(arc.m_brush_color, 0xFF);
  EXPECT_EQ(arc.m_winding, 0);
  EXPECT_EQ(arc.m_major_radius, 0);
  EXPECT_EQ(arc.m_arc_type, CArc3D::kNotSet);

  CPolyLine3D source(fill, 1);
  source.AddVertex(new CVertex3D(1, 2, 3, 1));
  CPolyLine3D copy(source);
  EXPECT_EQ(copy.m_closed, 1);
  EXPECT_STREQ(copy.m_brush_style, "SOLID");
  ASSERT_EQ(copy.VertexCount(), 1);
  // A different address with equal contents shows that the copy has its own vertex and not the
  // source's pointer.
  EXPECT_NE(copy.Vertex(0), source.Vertex(0));
  EXPECT_EQ(copy.Vertex(0)->z, 3);
  EXPECT_EQ(copy.Vertex(0)->flag, 1);
}

}  // namespace
