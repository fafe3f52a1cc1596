// The redraw pipeline: progress callbacks around large redraws and a step
// that stops one, layer-order passes with the selected graphics last,
// greeking, the invalidation of mode 3, and region-grid culling drawing the
// same pixels as a redraw without it.
#include "draw_fixture.h"

#include <cstdio>

#include "modlx/matrix.h"
#include "modlx/undo.h"

namespace qv::test {
namespace {

// The callbacks are plain functions without a context argument, so they share their log and the
// stopping position through these globals. SetUp resets both, or one test's calls would show up in
// the next.
std::vector<std::string> g_progress;
int32_t g_stop_at = -1;

void Begin(int32_t total, const char* text) {
  g_progress.push_back("begin " + std::to_string(total) + " " + text);
}
int16_t Step(int32_t position, const char* text) {
  // The call is logged before the answer is chosen, so the step that stops the redraw is in the
  // log as well. The value -1 for g_stop_at matches no reported position and lets the redraw
  // finish.
  g_progress.push_back("step " + std::to_string(position) + " " + text);
  return position == g_stop_at ? 0 : 1;
}
void End() { g_progress.push_back("end"); }

class RedrawTest : public DrawTest {
 protected:
  void SetUp() override {
    // The base class must run first, because it provides the app_ whose callbacks are replaced
    // here.
    DrawTest::SetUp();
    g_progress.clear();
    g_stop_at = -1;
    app_->callbacks.progress_begin = Begin;
    app_->callbacks.progress_step = Step;
    app_->callbacks.progress_end = End;
  }

  // n short lines inside the view.
  void AddLines(int n, uint16_t pen) {
    for (int i = 0; i < n; ++i) {
      // Rows are 0.1 apart, one pixel at 10 pixels per unit, and start over after 180 lines. y
      // stays between 1 and 18.9, inside the 20 units of the view, however many lines are asked
      // for.
      const double y = 1 + (i % 180) * 0.1;
      NewPolyline({{1, y}, {5, y}}, pen);
    }
  }

  // The colours of the pens created while the function ran, in order.
  static std::vector<std::string> PenColours(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    for (const std::string& s : Matching(log, {"CreatePen"})) {
      // Cuts the text from "RGB(" up to and including the closing bracket, so "CreatePen 0 0
      // RGB(3,0,0)" yields "RGB(3,0,0)".
      const size_t a = s.find("RGB(");
      out.push_back(s.substr(a, s.find(')', a) - a + 1));
    }
    return out;
  }
};

TEST_F(RedrawTest, LargeRedrawsReportProgress) {
  struct Case {
    int children;
    int technology;
    const char* text;
  };
  // The limit lies between 500 and 501 graphics: 500 are redrawn without a single callback. The
  // device technology chooses between the two texts.
  const Case cases[] = {{501, DT_RASDISPLAY, "Redrawing .."},
                        {501, DT_RASPRINTER, "Printing..."},
                        {500, DT_RASDISPLAY, nullptr}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.children);
    g_progress.clear();
    AddLines(k.children, Pen(0));
    Viewport* v = NewView();
    gdi::SetDeviceCaps(v->dc, TECHNOLOGY, k.technology);
    DrawingRedraw(drawing_, v, nullptr, 1);
    std::vector<std::string> expected;
    if (k.text) {
      expected.push_back("begin 501 " + std::string(k.text));
      // A step is due after every 50 graphics, so 501 of them give ten steps, from 50 to 500, and
      // none for the last one.
      for (int s = 50; s <= 500; s += 50) expected.push_back("step " + std::to_string(s) + " " + k.text);
      expected.push_back("end");
    }
    EXPECT_EQ(g_progress, expected);
    uintptr_t it = 0;
    while (GraphicRecord* c = GraphicFirst(root_, &it, 0, 1)) {
      GraphicDispose(&c);
      // The iterator must not go on from a disposed graphic, so the search restarts at the first
      // one until none is left. Emptying the root keeps the next case's count exact.
      it = 0;
    }
  }
}

TEST_F(RedrawTest, AStepAnsweringZeroStopsTheRedraw) {
  AddLines(501, Pen(0));
  Viewport* v = NewView();
  g_stop_at = 50;
  DrawingRedraw(drawing_, v, nullptr, 1);
  // The zero answer takes effect at once: the 50 graphics before the step are drawn and the 51st
  // is not.
  EXPECT_EQ(Matching(gdi::RecordedCalls(v->dc), {"Polyline"}).size(), 50u);
  // The three calls are begin, the step at 50 and end. The end callback comes even when the redraw
  // was stopped, so a progress display can close.
  ASSERT_EQ(g_progress.size(), 3u);
  EXPECT_EQ(g_progress.back(), "end");
}

TEST_F(RedrawTest, LayersAreDrawnByOrderAndTheSelectedGraphicsLast) {
  const uint16_t by_layer = Pen(MODLX_COLOR_BYLAYER);
  struct L {
    const char* name;
    COLORREF colour;
    uint16_t order;
    bool visible, frozen;
    bool always;
  };
  // The table is out of order on purpose, so that drawing in order of creation would fail. Each
  // graphic has a colour of its own, because the cache makes a pen only on a change and the log of
  // created pens then shows the drawing order.
  const L layers[] = {
      {"Three", RGB(3, 0, 0), 3, true, false, false},
      {"One", RGB(1, 0, 0), 1, true, false, false},
      {"Last", RGB(9, 0, 0), 65535, true, false, false},
      {"Two", RGB(2, 0, 0), 2, true, false, false},
      {"Hidden", RGB(4, 0, 0), 1, false, false, false},
      {"Frozen", RGB(5, 0, 0), 1, true, true, false},
      {"Shown", RGB(6, 0, 0), 0, false, false, true},  // invisible, graphic always visible
  };
  for (const L& l : layers) {
    GraphicRecord* g = NewPolyline({{1, 1}, {5, 2}}, by_layer);
    g->layer = Layer(l.name, static_cast<int32_t>(l.colour), l.order, l.visible, l.frozen);
    // The flag on the graphic overrides its invisible layer. That layer has order 0, so this
    // graphic comes before those of order 1.
    if (l.always) prGraphicSetFlags(g, prGraphicGetFlags(g) | GRAPHIC_ALWAYS_VISIBLE);
  }
  GraphicRecord* selected = NewPolyline({{1, 3}, {5, 4}}, Pen(RGB(7, 0, 0)));
  GraphicSetSelected(selected, 1);
  struct Run {
    int32_t mode;
    std::vector<std::string> colours;
  };
  // The colours of "Hidden" and "Frozen" are in neither list. The selected graphic comes last in
  // both, in the highlight colour in mode 1 and in its own RGB(7,0,0) in mode 3. A redraw of the
  // drawing in mode 3 thus draws, while a single graphic in mode 3 only invalidates.
  const Run runs[] = {
      {1, {"RGB(6,0,0)", "RGB(1,0,0)", "RGB(2,0,0)", "RGB(3,0,0)", "RGB(9,0,0)", "RGB(255,0,255)"}},
      {3, {"RGB(6,0,0)", "RGB(1,0,0)", "RGB(2,0,0)", "RGB(3,0,0)", "RGB(9,0,0)", "RGB(7,0,0)"}},
  };
  for (const Run& r : runs) {
    SCOPED_TRACE(r.mode);
    Viewport* v = NewView();
    std::vector<std::string> log;
    gdi::SetObjectLog(&log);
    DrawingRedraw(drawing_, v, nullptr, r.mode);
    gdi::SetObjectLog(nullptr);
    EXPECT_EQ(PenColours(log), r.colours);
  }
}

TEST_F(RedrawTest, GraphicsTooSmallToReadAreGreeked) {
  // The size is in inches on the device. The graphic's 0.096 units are 0.96 pixels, or 0.01 inch
  // at 96 dpi, which is below the limit of 0.025.
  TableSetNumericVarEx(drawing_->variables, "$GREEKINGSIZE", 0.025);
  struct Case {
    double x;  // left edge of a square 0.096 wide (0.01 inch on screen)
    bool greeking;
    Lines expected;
  };
  // A greeked graphic is replaced by the outline of its rectangle, from pixel 50 to 51 and from
  // 150 up to 149. One that crosses the view's edge is left out, and with greeking switched off
  // the line itself is drawn.
  const Case cases[] = {
      {5, true,
       {"MoveToEx 50 150", "LineTo 51 150", "LineTo 51 149", "LineTo 50 149", "LineTo 50 150"}},
      {-0.05, true, {}},  // crosses the view's edge
      {5, false, {"Polyline 2 (50,150) (51,149)"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.x);
    GraphicRecord* g = NewPolyline({{k.x, 5}, {k.x + 0.096, 5.096}}, Pen(0));
    if (!k.greeking) app_->options |= engine::kAppNoGraphicGreeking;
    Viewport* v = NewView();
    DrawingRedraw(drawing_, v, nullptr, 1);
    EXPECT_EQ(Matching(gdi::RecordedCalls(v->dc), {"MoveToEx", "LineTo", "Polyline"}), k.expected);
    // The option belongs to the application and would otherwise outlive the case that sets it.
    app_->options &= ~engine::kAppNoGraphicGreeking;
    GraphicDispose(&g);
  }
}

TEST_F(RedrawTest, ModeThreeInvalidatesTheGraphicsRectangleAndDrawsNothing) {
  GraphicRecord* g = NewPolyline({{2, 2}, {4, 3}}, Pen(0));
  Viewport* v = NewView(200, 200, 96, true);
  // A new window may already have an update region, so it is emptied first and GetUpdateRect then
  // answers only for this draw.
  ValidateRect(v->window, nullptr);
  gdi::ClearWindowRecordedCalls(v->window);
  GraphicDrawEx2(g, nullptr, v, 3, 1);
  RECT r{};
  ASSERT_TRUE(GetUpdateRect(v->window, &r, FALSE));
  // The line covers pixels 20 to 40 across and 170 to 180 down; the invalid rectangle is one pixel
  // larger on each side.
  EXPECT_EQ(r.left, 19);
  EXPECT_EQ(r.top, 169);
  EXPECT_EQ(r.right, 41);
  EXPECT_EQ(r.bottom, 181);
  EXPECT_TRUE(gdi::WindowUpdateErase(v->window));
  EXPECT_TRUE(Matching(gdi::WindowRecordedCalls(v->window), {"Polyline", "LineTo"}).empty());
}

TEST_F(RedrawTest, UndoAndRedoInvalidateWhatTheyChangeInTheActiveView) {
  Viewport* v = NewView(200, 200, 96, true);
  DrawingViewportAdd(drawing_, v);
  // Undo and redo are called with the drawing alone, so the window to invalidate is found through
  // the active viewport.
  ASSERT_TRUE(DrawingSetActiveViewport(drawing_, v));
  ASSERT_NE(UndoEngineStartRecord(drawing_, "Line"), 0);
  GraphicRecord* g = NewPolyline({{2, 2}, {4, 3}}, Pen(0));
  ASSERT_NE(UndoEngineAddGraphic(drawing_, g), nullptr);
  UndoEngineEndRecord(drawing_);
  // Undo takes the line away and redo brings it back, and both must invalidate the same rectangle.
  // It is validated before each step so that redo cannot pass on what undo left behind.
  for (auto step : {UndoEngineUndo, UndoEngineRedo}) {
    ValidateRect(v->window, nullptr);
    ASSERT_TRUE(step(drawing_));
    RECT r{};
    ASSERT_TRUE(GetUpdateRect(v->window, &r, FALSE));
    EXPECT_EQ(r.left, 19);
    EXPECT_EQ(r.top, 169);
    EXPECT_EQ(r.right, 41);
    EXPECT_EQ(r.bottom, 181);
  }
}

TEST_F(RedrawTest, EachSpaceShowsOnlyItsOwnGraphics) {
  GraphicRecord* model = NewPolyline({{1, 1}, {5, 1}}, Pen(0));
  // Each graphic loses the flag of the other space and keeps its own. The lines differ in height,
  // y = 1 at pixel 190 and y = 3 at 170, so the recorded call tells which one was drawn.
  prGraphicSetFlags(model, prGraphicGetFlags(model) & ~GRAPHIC_PAPER_SPACE);
  GraphicRecord* paper = NewPolyline({{1, 3}, {5, 3}}, Pen(0));
  prGraphicSetFlags(paper, prGraphicGetFlags(paper) & ~GRAPHIC_MODEL_SPACE);
  struct Case {
    bool model_space, paper_space;
    Lines expected;
  };
  const Case cases[] = {{true, false, {"Polyline 2 (10,190) (50,190)"}},
                        {false, true, {"Polyline 2 (10,170) (50,170)"}}};
  for (const Case& k : cases) {
    Viewport* v = NewView();
    ViewportSetModelSpace(v, k.model_space);
    ViewportSetPaperSpace(v, k.paper_space);
    DrawingRedraw(drawing_, v, nullptr, 1);
    EXPECT_EQ(Matching(gdi::RecordedCalls(v->dc), {"Polyline"}), k.expected);
  }
}

TEST_F(RedrawTest, RegionCullingDrawsTheSamePixelsAsNoCulling) {
  // Lines wholly inside the view, and lines wholly outside it on every
  // side; the drawing reaches far beyond the view.
  for (int i = 0; i < 40; ++i) {
    const double t = i * 0.45;
    // t runs from 0 to 17.55, so these lines stay between x = 0.5 and 18.55. They are parallel and
    // 4.5 pixels apart and do not cover one another. The three lines that follow lie to the left,
    // to the right and above.
    NewPolyline({{0.5 + t, 1}, {1 + t, 19}}, Pen(static_cast<int32_t>(RGB(i * 6, 0, 255 - i * 6))));
    NewPolyline({{-60 + t, -50}, {-55 + t, 70}}, Pen(0));
    NewPolyline({{30 + t, 5}, {80 + t, 6}}, Pen(0));
    NewPolyline({{2, 25 + t}, {15, 26 + t}}, Pen(0));
    // Beyond a corner of the view: in no row and no column of it.
    NewPolyline({{60 + t, 50}, {61 + t, 52}}, Pen(0));
  }
  Viewport* culled = NewView();
  DrawingRedraw(drawing_, culled, nullptr, 1);
  // The same view with an identity view matrix draws without region tests.
  Viewport* plain = NewView();
  VertexRecord* one = VertexNewEx(1, 1, 1);
  ViewportSetMatrix(plain, MatrixScaleEx(nullptr, one, nullptr));
  VertexDispose(&one);
  DrawingRedraw(drawing_, plain, nullptr, 1);
  // Only the 40 lines inside the view reach the DC: a line beyond its
  // corner that passed the region test would count as wholly inside the
  // view and be drawn with a Polyline call of its own.
  EXPECT_EQ(Matching(gdi::RecordedCalls(culled->dc), {"Polyline"}).size(), 40u);
  const std::vector<uint32_t> a = gdi::CopyPixels(culled->dc), b = gdi::CopyPixels(plain->dc);
  ASSERT_EQ(a.size(), b.size());
  size_t differ = 0, inked = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    differ += a[i] != b[i];
    inked += a[i] != 0xFFFFFF;
  }
  EXPECT_EQ(differ, 0u);
  // Each visible line spans 18 units, about 180 pixels, so 40 of them ink well over 6000. This
  // keeps two empty pictures from passing as equal.
  EXPECT_GT(inked, 40u * 150u);
}

}  // namespace
}  // namespace qv::test
