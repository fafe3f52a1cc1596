// The text regen kind "QVW40TEXT" (LETTERGEN40) bound into a real application: layouts
// give texts the kind, GraphicRegen lays out and then runs it, and an
// oblique text is shown through generated outline children, which
// TextOutLine copies and TextDraw leaves to the redraw.
#include <gtest/gtest.h>

#include <string>

#include "gdi/headless.h"
#include "modlx40.h"
#include "win/win.h"

namespace {

class TextRegenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = AppNewEx(nullptr, nullptr, nullptr, nullptr, "Text", 0, nullptr, nullptr);
    ASSERT_NE(app_, nullptr);
    // The regen scan of lib/Regens binds the kind.
    id_ = RegenMethodFromName(app_, "QVW40TEXT");
    ASSERT_NE(id_, 0);
    // Regen methods run on graphics in a drawing.
    drawing_ = AppDrawingNewEx(app_, 0, nullptr, nullptr);
    ASSERT_NE(drawing_, nullptr);
    root_ = GraphicNewEx(app_, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
    DrawingSetGraphic(drawing_, root_);
  }
  void TearDown() override {
    DrawingDispose(&drawing_);
    AppDispose(&app_);
  }
  // A text whose frame is sheared (oblique) or a plain rectangle, mode 0.
  GraphicRecord* NewText(const char* text, bool sheared) {
    GraphicRecord* g = GraphicNewEx(app_, -1, GRAPHIC_KIND_TEXT, nullptr, 1);
    EXPECT_NE(g, nullptr);
    GraphicAdd(root_, g);
    GraphicSetTextFont(g, "Arial");
    GraphicSetTextHeight(g, 2.0);
    VertexRecord* ref = VertexNewEx(0, 0, 0);
    TextSetVWHAEx(g, ref, 0, 2.0, 0, text, 0);
    VertexDispose(&ref);
    GraphicSetTextMode(g, 1);
    TextUpdate(g);
    double w = TextGetW(g, nullptr);
    const double shear = sheared ? 1.0 : 0.0;
    const double xs[5] = {0, shear, 0, w, w + shear}, ys[5] = {0, 0, -2, -2, 0};
    for (int i = 0; i < 5; ++i) VertexSet(GraphicVertexAt(g, i), xs[i], ys[i], 0);
    VertexSet(GraphicVertexAt(g, 5), shear, 0, 0);
    GraphicSetTextMode(g, 0);
    GraphicSetTextFlags(g, 0);
    GraphicSetDirty(g, 1);
    return g;
  }
  static int Generated(GraphicRecord* g) {
    int n = 0;
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicFirst(g, &it, 0, 0x80); c; c = GraphicNext(g, &it, 0, 0x80)) ++n;
    return n;
  }
  AppRecord* app_ = nullptr;
  int32_t id_ = 0;
  DrawingRecord* drawing_ = nullptr;
  GraphicRecord* root_ = nullptr;
};

TEST_F(TextRegenTest, LayoutDerivesTheModeAndGivesTheKind) {
  GraphicRecord* plain = NewText("Plain", false);
  GraphicRegen(plain);
  EXPECT_EQ(GraphicGetTextMode(plain), TEXT_MODE_NATURAL);
  EXPECT_EQ(GraphicGetRegenMethod(plain), id_);
  EXPECT_EQ(Generated(plain), 0);
  EXPECT_EQ(prGraphicGetFlags(plain) & GRAPHIC_NEEDS_REGEN, 0u);
  EXPECT_EQ(GraphicGetPenStyle(plain), 1);
}

TEST_F(TextRegenTest, ObliqueTextIsShownThroughGeneratedOutlines) {
  GraphicRecord* g = NewText("Lean", true);
  GraphicRegen(g);
  EXPECT_EQ(GraphicGetTextMode(g), TEXT_MODE_OBLIQUE);
  EXPECT_EQ(GraphicGetRegenMethod(g), id_);
  EXPECT_EQ(Generated(g), 4);  // one polygon per letter
  EXPECT_EQ(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN, 0u);
  EXPECT_EQ(GraphicGetTextFlags(g) & 0x7001, 0);
  // Again: the old outlines go first.
  GraphicSetDirty(g, 1);
  GraphicRegen(g);
  EXPECT_EQ(Generated(g), 4);
  // TextOutLine copies the outline children without building glyphs.
  GraphicRecord* copy = TextOutLine(g, nullptr);
  ASSERT_NE(copy, nullptr);
  int n = 0;
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(copy, &it, 0, 1); c; c = GraphicNext(copy, &it, 0, 1)) ++n;
  EXPECT_EQ(n, 4);
  EXPECT_EQ(GraphicGetRegenMethod(copy), 0);
  GraphicDispose(&copy);
  // TextDraw never writes a mode-3 text.
  Viewport* v = ViewportNewEx();
  HDC dc = qv::gdi::CreateRecordingDC(200, 200);
  RECT r{0, 0, 200, 200};
  ViewportSetRect(v, &r);
  ViewportSetExtentsEx(v, -5, -5, 0, 15, 15, 0, 0);
  ViewportSetGDIStuff(v, nullptr, dc, MM_TEXT, 1);
  ViewportAttachDC(v);
  TextDraw(g, nullptr, v, nullptr);
  ViewportDetachDC(v);
  for (const std::string& l : qv::gdi::RecordedCalls(dc)) EXPECT_EQ(l.rfind("TextOut", 0), std::string::npos) << l;
  ViewportDispose(&v);
  DeleteDC(dc);
}

}  // namespace
