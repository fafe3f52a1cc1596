// The model's linear dimension: the vertices in the kind's order with their
// flag words, the properties written, the drawn dimension regenerated at
// once; other types and a missing kind.
#include <gtest/gtest.h>

#include <string>

#include "model_test_support.h"

namespace {

using modeltest::Drawing;

void Sample(CDimension3D& dim) {
  dim.m_first = CVertex3D(0, 0, 0);
  dim.m_second = CVertex3D(40, 0, 0);
  dim.m_third = CVertex3D(20, -8, 0);
  dim.m_font = "Arial";
  dim.m_text_style = 0x100;
  dim.m_text_height = 2.5;
  dim.m_arrow_block = 3;
  dim.m_pen_color = 0x00FF8040;
  dim.m_layer = "DIMS";
}

std::string Flags(GraphicRecord* g) {
  std::string out;
  uintptr_t it = 0;
  char buf[16];
  for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0xFFFF); v; v = GraphicVertexNext(g, &it, 0, 0xFFFF)) {
    std::snprintf(buf, sizeof buf, "%s%X", out.empty() ? "" : " ", VertexGetFlags(v));
    out += buf;
  }
  return out;
}

TEST(ModelDimensionTest, LinearDimensionOfTheKind) {
  Drawing d;
  CDimension3D dim;
  Sample(dim);
  dim.m_angular_units = 5;
  GraphicRecord* g = dim.CreateGraphic(d.app, d.Root(), d.drawing);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(GraphicGetParent(g), d.Root());
  EXPECT_EQ(GraphicGetKind(g), GRAPHIC_KIND_VERTEX);
  // The kind has already placed its drawn dimension from these (the
  // written order and flags are checked without the kind below).
  EXPECT_EQ(GraphicVertexCount(g, 0, 0xFFFF), 6);
  const int32_t regen = RegenMethodFromName(d.app, "QVW25DimLin");
  ASSERT_NE(regen, 0) << "the dimension kinds are installed";
  EXPECT_EQ(GraphicGetRegenMethod(g), regen);
  const int32_t base = RegenMethodGetBaseID(d.app, regen);
  struct Real {
    int32_t id;
    double value;
  };
  for (const Real& r : {Real{31, 2.5}, Real{2, 1.25}}) {
    double v = 0;
    RegenMethodGetPropertyEx(d.app, regen, g, base + r.id, 0, VT_R8, &v);
    EXPECT_EQ(v, r.value) << r.id;
  }
  struct Word {
    int32_t id;
    uint32_t value;
  };
  // ($DIMTIH, 22, is written 0 but the kind reports it together with $DIMTOH.)
  for (const Word& w : {Word{20, 0}, Word{39, 1}, Word{4, 3}, Word{5, 3}, Word{6, 0x00FF8040},
                        Word{7, 0x00FF8040}, Word{8, 0x00FF8040}}) {
    uint32_t v = 77;
    RegenMethodGetPropertyEx(d.app, regen, g, base + w.id, 0, VT_UI4, &v);
    EXPECT_EQ(v, w.value) << w.id;
  }
  char font[32] = {};
  GraphicGetTextFont(g, font, sizeof font);
  EXPECT_STREQ(font, "Arial");
  EXPECT_EQ(GraphicGetTextStyle(g), 0x100);
  EXPECT_GT(GraphicCount(g, 0, -1), 0) << "the drawn dimension exists when the operation returns";
  EXPECT_NE(LayerGetID(d.drawing, "DIMS"), 0);

  // The angular units flag off gives $DIMAUN 0.
  dim.m_angular_units = 0;
  GraphicRecord* plain = dim.CreateGraphic(d.app, d.Root(), d.drawing);
  uint32_t aun = 7;
  RegenMethodGetPropertyEx(d.app, regen, plain, base + 39, 0, VT_UI4, &aun);
  EXPECT_EQ(aun, 0u);
}

TEST(ModelDimensionTest, OtherTypesAndAMissingKindGetNoMethodAndNoProperty) {
  Drawing d;
  struct Case {
    const char* what;
    int32_t type;
    bool with_app;
    const char* vertices;
  };
  for (const Case& c : {Case{"type 2", 2, true, ""}, Case{"type 0", 0, true, ""},
                        Case{"no kind to find", 1, false, "40,0,0- 0,0,0- 40,0,0- 40,0,0- 20,-8,0- 20,-8,0-"}}) {
    SCOPED_TRACE(c.what);
    CDimension3D dim;
  Sample(dim);
    dim.m_type = c.type;
    GraphicRecord* g = dim.CreateGraphic(c.with_app ? d.app : nullptr, d.Root(), d.drawing);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(GraphicGetParent(g), d.Root());
    EXPECT_EQ(GraphicGetRegenMethod(g), 0);
    EXPECT_EQ(modeltest::DumpVertices(g), c.vertices);
    if (*c.vertices) {
      EXPECT_EQ(Flags(g), "32 F2 F2 F2 F2 F2") << "only the first vertex written carries 0x32";
    }
    EXPECT_EQ(GraphicCount(g, 0, -1), 0);
    EXPECT_EQ(GraphicGetTextStyle(g), 0x100);
    EXPECT_EQ(GraphicGetPenColor(g), 0x00FF8040);
    // No property write reached the graphic's own pen.
    EXPECT_EQ(GraphicGetPenWidth(g), 0.0);
  }
}

}  // namespace
