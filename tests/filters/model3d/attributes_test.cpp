// Attribute records written into engine graphics: pen, line style by name,
// by pattern (exact, proportional, numbered), visibility, layers made when
// missing, the brush only with a style name; copies owning their arrays.
#include <gtest/gtest.h>

#include "model_test_support.h"

namespace {

using modeltest::Drawing;

// Each test that calls this disposes the record itself with GraphicDispose once its checks are
// done.
GraphicRecord* NewVertexGraphic() { return GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 1); }

TEST(ModelAttributesTest, DefaultRecordApplied) {
  Drawing d;
  GraphicRecord* g = NewVertexGraphic();
  // Visibility bit 0x2 is cleared and the scale set to 5 beforehand, so the later checks of a set
  // bit and a scale of 1.0 can pass only if ApplyTo wrote them.
  prGraphicSetFlags(g, prGraphicGetFlags(g) & ~0x2u);
  GraphicSetPenScale(g, 5.0);
  // With layer "0" removed, its lookup gives 0; a non-zero id after ApplyTo then proves that the
  // default record names this layer and that ApplyTo made it.
  LayerDispose(d.drawing, LayerGetID(d.drawing, "0"));
  ASSERT_EQ(LayerGetID(d.drawing, "0"), 0);
  CCommonAttr a;
  a.ApplyTo(g, d.drawing);
  EXPECT_EQ(GraphicGetPenColor(g), -2);
  EXPECT_EQ(GraphicGetPenStyle(g), LineStyleGetID(d.Styles(), "CONTINUOUS"));
  EXPECT_EQ(GraphicGetPenWidth(g), 0.0);
  EXPECT_EQ(GraphicGetPenScale(g), 1.0);
  EXPECT_EQ(GraphicGetScaleSystem(g), 2);
  EXPECT_EQ(prGraphicGetFlags(g) & 0x2u, 0x2u);
  const uint16_t layer = LayerGetID(d.drawing, "0");
  EXPECT_NE(layer, 0);
  // LayerGetID hands out an unsigned 16-bit id while the graphic's layer is compared as signed,
  // hence the cast before comparing.
  EXPECT_EQ(GraphicGetLayer(g), static_cast<int16_t>(layer));
  EXPECT_EQ(GraphicGetInfoString(g, nullptr, 0, nullptr), 0);
  GraphicDispose(&g);
}

TEST(ModelAttributesTest, FieldsReachTheGraphic) {
  Drawing d;
  const double dash[] = {3.0, -1.0};
  LineStyleNew(d.Styles(), "DASHED", 0, 1, 2, dash);
  const std::string long_layer(255, 'L');
  struct Case {
    const char* what;
    int32_t visible;
    const char* layer;
    const char* style;
    const char* info;
  } cases[] = {{"hidden on new layer", 0, "WALLS", "DASHED", "note"},
               {"empty layer and style", 1, "", "", ""},
               {"unknown style", 1, "DOORS", "NO SUCH STYLE", ""},
               {"long layer", 1, long_layer.c_str(), "DASHED", ""}};
  LayerDispose(d.drawing, LayerGetID(d.drawing, "0"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string layer = c.layer;
    GraphicRecord* g = NewVertexGraphic();
    // Markers 77 and 55 tell "left alone" from "written": an empty style or layer name must keep
    // them, while an unknown style name must replace 77 with whatever LineStyleGetID returns for
    // it.
    GraphicSetPenStyle(g, 77);
    GraphicSetLayer(g, 55);
    CCommonAttr a(7, c.style, 0.5, layer.c_str(), 1, c.visible, 1, 2);
    a.m_info = c.info;
    // The exception code is captured rather than left to escape, because the 255-character layer
    // name may either be refused or be accepted. The other cases must give 0.
    int32_t code = modeltest::RaisedCode([&] { a.ApplyTo(g, d.drawing); });
    if (layer.size() == 255 && code != 0) {
      EXPECT_EQ(code, -32760);  // the engine refused the name
    } else {
      EXPECT_EQ(code, 0);
      EXPECT_EQ(GraphicGetPenColor(g), 7);
      EXPECT_EQ(GraphicGetPenWidth(g), 0.5);
      EXPECT_EQ(GraphicGetScaleSystem(g), 1);
      EXPECT_EQ((prGraphicGetFlags(g) & 0x2u) != 0, c.visible != 0);
      const int16_t style = *c.style ? LineStyleGetID(d.Styles(), c.style) : 77;
      EXPECT_EQ(GraphicGetPenStyle(g), style);
      const int16_t lid = layer.empty() ? 55 : static_cast<int16_t>(LayerGetID(d.drawing, layer.c_str()));
      EXPECT_EQ(GraphicGetLayer(g), lid);
      if (!layer.empty()) {
        EXPECT_NE(lid, 0);
        // A layer that ApplyTo has to make takes its visibility from the record: WALLS comes with
        // visible 0 and ends up hidden, DOORS with 1 and is shown.
        EXPECT_EQ(LayerGetVisible(d.drawing, static_cast<uint16_t>(lid)) != 0, c.visible != 0) << "made as the record says";
      }
      // Zero-filled so that a graphic without an info string compares equal to the empty text.
      char info[16] = {};
      GraphicGetInfoString(g, info, sizeof info, nullptr);
      EXPECT_STREQ(info, c.info);
    }
    GraphicDispose(&g);
  }
  EXPECT_EQ(LayerGetID(d.drawing, "0"), 0) << "an empty layer name never makes a layer";
}

// A stored pattern is matched by proportion. Against HALF (1, -0.5), the pattern (2, -1) is the
// same shape twice as large, so HALF is reused with scale 2; (4, 1) matches nothing and gets a new
// numbered style with scale 1.
TEST(ModelAttributesTest, DashPatternWinsAndFindsOrMakesAStyle) {
  Drawing d;
  const double stored[] = {1.0, -0.5};
  const int16_t half = LineStyleNew(d.Styles(), "HALF", 0, 1, 2, stored);
  struct Case {
    const char* what;
    double p0, p1;
    bool numbered;
    double scale;
  } cases[] = {{"exact", 1.0, -0.5, false, 1.0}, {"proportional", 2.0, -1.0, false, 2.0},
               {"new numbered", 4.0, 1.0, true, 1.0}};
  // The counter outlives the drawing, so it is set to 0 to make the new style's name predictable
  // (QVAD_LTYPE_0) and put back at the end for other tests.
  const uint32_t saved = NumberedLineStyleCounter();
  SetNumberedLineStyleCounter(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GraphicRecord* g = NewVertexGraphic();
    // The style name matches nothing in the drawing; reaching HALF or the numbered style therefore
    // shows that the dash pattern takes precedence over the name.
    CCommonAttr a(1, "HALF-NOT-LOOKED-UP", 0.0, "", 2, 1, 0, 0);
    const double pattern[] = {c.p0, c.p1};
    // The scale 9.0 is only a start value: ApplyTo replaces it in the record with the scale it
    // worked out, and gives the graphic the same one.
    a.SetDashPattern(pattern, 2, 9.0);
    a.ApplyTo(g, d.drawing);
    // The numbered style can be looked up only after ApplyTo, which is what creates it.
    const int16_t expected = c.numbered ? LineStyleGetID(d.Styles(), "QVAD_LTYPE_0") : half;
    EXPECT_NE(expected, 0);
    EXPECT_EQ(GraphicGetPenStyle(g), expected);
    EXPECT_EQ(a.m_dash_scale, c.scale);
    EXPECT_EQ(GraphicGetPenScale(g), c.scale);
    GraphicDispose(&g);
  }
  SetNumberedLineStyleCounter(saved);
}

TEST(ModelAttributesTest, BrushOnlyWithAStyleName) {
  Drawing d;
  for (const char* name : {"", "NO SUCH BRUSH"}) {
    SCOPED_TRACE(name);
    GraphicRecord* g = NewVertexGraphic();
    // Preset brush values show which fields were touched. An empty name must leave all three as
    // they are; an unknown name still writes colour 5 and winding 1, with style 0.
    GraphicSetBrushColor(g, 33);
    GraphicSetBrushWinding(g, 0);
    GraphicSetBrushStyle(g, 12);
    CFillAttr f(CCommonAttr(), name, 5, 1);
    f.m_layer = "";
    f.ApplyTo(g, d.drawing);
    if (*name) {
      EXPECT_EQ(GraphicGetBrushStyle(g), 0);
      EXPECT_EQ(GraphicGetBrushColor(g), 5);
      EXPECT_EQ(GraphicGetBrushWinding(g), 1);
    } else {
      EXPECT_EQ(GraphicGetBrushStyle(g), 12);
      EXPECT_EQ(GraphicGetBrushColor(g), 33);
      EXPECT_EQ(GraphicGetBrushWinding(g), 0);
    }
    GraphicDispose(&g);
  }
}

TEST(ModelAttributesTest, CopiesOwnTheirDashArrayAndMatrix) {
  const double dash[] = {1.0, 2.0, 3.0};
  auto* a = new CFillAttr;
  a->SetDashPattern(dash, 3, 2.0);
  CMatrixHolder m(CVertex3D(), CVertex3D(4, 5, 0), CVertex3D(1, 1, 1), 0.0);
  a->SetMatrix(m.Get());
  CFillAttr b(*a);
  CFillAttr c;
  c = *a;
  // Self-assignment must not release the dash array or matrix before reading them, since source
  // and target are the same object.
  c = c;
  EXPECT_NE(b.m_dash, a->m_dash);
  EXPECT_NE(b.GetMatrix(), a->GetMatrix());
  EXPECT_NE(a->GetMatrix(), m.Get());
  // The source goes before the copies are read, so a copy that merely shared its dash array or
  // matrix would be reading released memory here.
  delete a;
  for (const CFillAttr* r : {&b, &c}) {
    ASSERT_EQ(r->m_dash_count, 3);
    EXPECT_EQ(r->m_dash[2], 3.0);
    EXPECT_EQ(r->m_dash_scale, 2.0);
    EXPECT_EQ(MatrixGetElement(r->GetMatrix(), 3, 1), 5.0);
  }
}

TEST(ModelAttributesTest, SetDashPatternBelowOneStoresNone) {
  const double dash[] = {1.0};
  // The last count is the smallest 32-bit integer, written as a subtraction because 2147483648
  // does not fit in an int.
  for (int32_t count : {0, -1, -2147483647 - 1}) {
    CCommonAttr a;
    // A real pattern is stored first, so the second call has to drop an existing array and not
    // just leave an empty one; the scale is still taken over.
    a.SetDashPattern(dash, 1, 1.0);
    a.SetDashPattern(dash, count, 3.0);
    EXPECT_EQ(a.m_dash, nullptr) << count;
    EXPECT_EQ(a.m_dash_count, 0);
    EXPECT_EQ(a.m_dash_scale, 3.0);
  }
}

}  // namespace
