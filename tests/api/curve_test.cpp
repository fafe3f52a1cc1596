// Curves, point-by-point graphics and double lines: $SPLINETYPE, the
// record holding a curve extended later, the next point and the closing
// (with the host's refresh), and the double lines' paths.
#include <cmath>
#include <functional>

#include "cmdlib_fixture.h"
#include "support/fake_host.h"
#include "win/window.h"

namespace cmdlib_test {
namespace {

// Starts open graphics, adds points to them and closes them, then compares vertices, undo prompt,
// update region and host calls with what each step may change. A start command makes the graphic
// and its undo record; DwgGraphicNextPoint and DwgGraphicClose then work on that same graphic
// through the pointer the start gave back. SplineType takes the drawing as an argument because one
// test works with two drawings, while HasStyleTree looks only in the fixture's own. Double lines
// are judged against the plain line commands rather than against fixed coordinates.
class CurveTest : public CommandTest {
 protected:
  // Begins at -1, a value neither curve command is expected to write, so a variable that was not
  // read cannot pass for 0 or 1.
  int32_t SplineType(DrawingRecord* d) {
    int32_t v = -1;
    TableGetIntVarEx(DrawingGetTable(d, "_DrawingDefaults_"), "$SPLINETYPE", &v);
    return v;
  }
  bool HasStyleTree(const char* style) { return BlocksFindBlock(DrawingGetPropertyTrees(drawing_), style) != 0; }
};

TEST_F(CurveTest, CurvesSetTheSplineTypeAndTakeTheCurveStyle) {
  GraphicRecord* bezier = nullptr;
  // The Bezier curve goes first: it sets the variable to 1, so the 0 found after the spline is a
  // real change and not a value that was there from the start.
  ASSERT_EQ(DwgCurveBezier(nullptr, 1, 2, 3, &bezier, &error_), 0);
  EXPECT_EQ(SplineType(drawing_), 1);
  EXPECT_EQ(UndoName(), "Curve Bezier");
  GraphicRecord* spline = nullptr;
  ASSERT_EQ(DwgCurveSpline(nullptr, 4, 5, 6, &spline, &error_), 0);
  EXPECT_EQ(SplineType(drawing_), 0);
  EXPECT_EQ(UndoName(), "Curve Spline");
  for (GraphicRecord* g : {bezier, spline}) {
    EXPECT_EQ(GraphicGetKind(g), GRAPHIC_KIND_VERTEX);
    // The curve kind when installed, else a plain graphic.
    EXPECT_EQ(GraphicGetRegenMethod(g), RegenMethodFromName(host_->app, "QVW30CURVE"));
    EXPECT_EQ(Vertices(g).size(), 1u);
    EXPECT_EQ(GraphicGetParent(g), root_);
  }
  EXPECT_EQ(Vertices(spline)[0], (Point{4, 5, 6}));
  EXPECT_TRUE(HasStyleTree("Curve Properties"));

  // Written in the context's drawing, not in the active one.
  DrawingRecord* other = AppDrawingNewEx(host_->app, 0, nullptr, nullptr);
  GraphicRecord* other_root = GraphicNewEx(host_->app, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
  // The second drawing gets its root and its undo engine before the command runs, as the command
  // adds a graphic and opens a record there.
  DrawingSetGraphic(other, other_root);
  UndoEngineNew(other);
  const DwgContext there{other, other_root, 0, 0};
  GraphicRecord* g = nullptr;
  ASSERT_EQ(DwgCurveBezier(&there, 0, 0, 0, &g, &error_), 0);
  EXPECT_EQ(SplineType(other), 1);
  // Still the 0 left by the spline above. Had the command written to the active drawing, this
  // would read 1.
  EXPECT_EQ(SplineType(drawing_), 0);
  DrawingDispose(&other);
}

TEST_F(CurveTest, OneUndoRemovesACurveExtendedLater) {
  GraphicRecord* g = nullptr;
  ASSERT_EQ(DwgCurveSpline(nullptr, 0, 0, 0, &g, &error_), 0);
  // Adds (1, 1), (2, 4) and (3, 9) to the start point, which makes the four vertices expected
  // below.
  for (double x : {1.0, 2.0, 3.0}) ASSERT_EQ(DwgGraphicNextPoint(nullptr, g, x, x * x, 0, &error_), 0);
  EXPECT_EQ(Vertices(g).size(), 4u);
  EXPECT_EQ(UndoName(), "Curve Spline");  // the next points open no record
  // A single undo must take the whole curve. If the next points had records of their own, this
  // would remove only the last point and leave the curve in the root.
  ASSERT_EQ(UndoEngineUndo(drawing_), 1);
  EXPECT_TRUE(Children().empty());
  ASSERT_EQ(UndoEngineRedo(drawing_), 1);
  ASSERT_EQ(Children().size(), 1u);
  EXPECT_EQ(Vertices(Children()[0]).size(), 4u);
}

TEST_F(CurveTest, TheStartRedrawsTheNextPointDoesNot) {
  HWND view = host_->view_window;
  // Clears whatever area was already waiting to be painted, so that the update region seen later
  // comes from the commands.
  ValidateRect(view, nullptr);
  GraphicRecord* g = nullptr;
  ASSERT_EQ(DwgCurveSpline(nullptr, 10, 10, 0, &g, &error_), 0);
  ASSERT_EQ(DwgGraphicNextPoint(nullptr, g, 20, 20, 0, &error_), 0);
  RECT r{};
  EXPECT_TRUE(GetUpdateRect(view, &r, FALSE)) << "the start invalidates its area";
  // Cleared again, so that only the third point could set the region tested next.
  ValidateRect(view, nullptr);
  ASSERT_EQ(DwgGraphicNextPoint(nullptr, g, 30, 10, 0, &error_), 0);
  EXPECT_FALSE(GetUpdateRect(view, &r, FALSE)) << "a next point leaves the view alone";
}

TEST_F(CurveTest, NextPointAndCloseOnEveryOpenGraphic) {
  qvtest::FakeHost fake;
  AppSetCustomInterface(host_->app, &fake);
  struct Case {
    const char* what;
    std::function<HRESULT(GraphicRecord**, ApiErrorRecord*)> start;
  };
  const Case cases[] = {
      {"multiline", [](GraphicRecord** g, ApiErrorRecord* e) { return DwgLineMultiline(nullptr, 0, 0, 0, g, e); }},
      {"irregular polygon",
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgLineIrregularPolygon(nullptr, 0, 0, 0, g, e); }},
      {"curve", [](GraphicRecord** g, ApiErrorRecord* e) { return DwgCurveBezier(nullptr, 0, 0, 0, g, e); }},
      {"double-line polygon",
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgDoubleLineIrregularPolygon(nullptr, 0, 0, 0, g, e); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fake is shared by all cases, and the exact comparison with one "Refresh 1" would fail on
    // calls kept from the case before.
    fake.calls.clear();
    GraphicRecord* g = nullptr;
    ASSERT_EQ(c.start(&g, &error_), 0);
    ASSERT_EQ(DwgGraphicNextPoint(nullptr, g, 4, 0, 0, &error_), 0);
    ASSERT_EQ(DwgGraphicNextPoint(nullptr, g, 4, 3, 1, &error_), 0);
    EXPECT_EQ(GraphicGetClosed(g), 0);
    EXPECT_TRUE(fake.calls.empty());
    ASSERT_EQ(DwgGraphicClose(nullptr, g, &error_), 0);
    // Closing appends a vertex at the start position as well as setting the flag: three points
    // become four, and the height goes back from 1 to 0.
    EXPECT_EQ(Vertices(g), (std::vector<Point>{{0, 0, 0}, {4, 0, 0}, {4, 3, 1}, {0, 0, 0}}));
    EXPECT_EQ(GraphicGetClosed(g), 1);
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"Refresh 1"}));
  }
  // The fake is a local of this test while the application lives on until TearDown, so it has to
  // be detached before the test returns.
  AppSetCustomInterface(host_->app, nullptr);
  EXPECT_EQ(fake.refs, 1u);  // every reference released

  // A graphic of another drawing is accepted: the context only decides validity.
  GraphicRecord* loose = GraphicNewEx(host_->app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  EXPECT_EQ(DwgGraphicNextPoint(nullptr, loose, 1, 1, 1, &error_), 0);
  EXPECT_EQ(DwgGraphicClose(nullptr, loose, &error_), 0);
  // One vertex from the next point at (1, 1, 1), and one from closing, which repeats the first.
  EXPECT_EQ(Vertices(loose).size(), 2u);

  struct Failure {
    const char* what;
    std::function<HRESULT(ApiErrorRecord*)> run;
    int32_t category, message;
  };
  GraphicRecord* empty = GraphicNewEx(host_->app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  const Failure failures[] = {
      {"next point of no graphic", [](ApiErrorRecord* e) { return DwgGraphicNextPoint(nullptr, nullptr, 0, 0, 0, e); },
       2, 6},
      {"closing no graphic", [](ApiErrorRecord* e) { return DwgGraphicClose(nullptr, nullptr, e); }, 2, 6},
      {"closing a graphic without vertices", [empty](ApiErrorRecord* e) { return DwgGraphicClose(nullptr, empty, e); },
       2, 5},
      {"a NaN point", [loose](ApiErrorRecord* e) { return DwgGraphicNextPoint(nullptr, loose, NAN, 0, 0, e); }, 10, 6},
      {"no context and no drawing",
       [this, loose](ApiErrorRecord* e) {
         // Takes the active drawing away just for this call, since a null context falls back on
         // it. It is put back before the result is returned, so the checks that follow find the
         // fixture's usual state.
         AppSetActiveDrawing(host_->app, nullptr);
         const HRESULT r = DwgGraphicNextPoint(nullptr, loose, 0, 0, 0, e);
         AppSetActiveDrawing(host_->app, drawing_);
         return r;
       },
       1, 1},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.what);
    // Values left by the previous failure could otherwise satisfy the check; the first two rows
    // expect the same pair, 2 and 6.
    error_ = ApiErrorRecord{};
    ExpectFailure(f.run(&error_), f.category, f.message);
  }
  EXPECT_EQ(Vertices(loose).size(), 2u);  // failures leave the graphic as it was
  // Neither graphic was added to a parent, so the test disposes of them itself.
  GraphicDispose(&loose);
  GraphicDispose(&empty);
}

TEST_F(CurveTest, DoubleLinesFollowTheLinePaths) {
  GraphicRecord* reference = nullptr;
  ASSERT_EQ(DwgLineSingle(nullptr, 0, 0, 0, 10, 0, 0, &reference, &error_), 0);
  using Make = std::function<HRESULT(GraphicRecord**, ApiErrorRecord*)>;
  struct Pair {
    const char* what;
    Make line, dbl;
  };
  const Pair pairs[] = {
      {"single", [](GraphicRecord** g, ApiErrorRecord* e) { return DwgLineSingle(nullptr, 1, 2, 3, 4, 5, 6, g, e); },
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgDblLineSingle(nullptr, 1, 2, 3, 4, 5, 6, g, e); }},
      {"rectangle", [](GraphicRecord** g, ApiErrorRecord* e) { return DwgLineRectangle(nullptr, 0, 0, 5, 2, 1, 7, g, e); },
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgDblLineRectangle(nullptr, 0, 0, 5, 2, 1, 7, g, e); }},
      {"polygon", [](GraphicRecord** g, ApiErrorRecord* e) { return DwgLinePolygon(nullptr, 1, 1, 0, 3, 2, 0, 7, g, e); },
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgDblLinePolygon(nullptr, 1, 1, 0, 3, 2, 0, 7, g, e); }},
      {"rotated rectangle",
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgLineRotatedRectangle(nullptr, 1, 1, 0, 4, 5, 0, -2, g, e); },
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgDblLineRotatedRectangle(nullptr, 1, 1, 0, 4, 5, 0, -2, g, e); }},
      {"perpendicular",
       [reference](GraphicRecord** g, ApiErrorRecord* e) { return DwgLinePerpendicular(nullptr, reference, 3, 2, 1, g, e); },
       [reference](GraphicRecord** g, ApiErrorRecord* e) {
         return DwgDblLinePerpendicular(nullptr, reference, 3, 2, 1, g, e);
       }},
      {"parallel",
       [reference](GraphicRecord** g, ApiErrorRecord* e) { return DwgLineParallel(nullptr, reference, 3, 2, 1, g, e); },
       [reference](GraphicRecord** g, ApiErrorRecord* e) { return DwgDblLineParallel(nullptr, reference, 3, 2, 1, g, e); }},
      {"multiline", [](GraphicRecord** g, ApiErrorRecord* e) { return DwgLineMultiline(nullptr, 7, 8, 9, g, e); },
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgDoubleLineMultiline(nullptr, 7, 8, 9, g, e); }},
  };
  const int32_t method = RegenMethodFromName(host_->app, "QVW25DblLine");
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.what);
    GraphicRecord* line = nullptr;
    GraphicRecord* dbl = nullptr;
    ASSERT_EQ(p.line(&line, &error_), 0);
    ASSERT_EQ(p.dbl(&dbl, &error_), 0);
    // Compared without a tolerance: both commands get the same arguments and must arrive at
    // identical doubles, also for the seven-sided polygon and the rotated rectangle with its
    // negative width.
    EXPECT_EQ(Vertices(dbl), Vertices(line));
    EXPECT_EQ(GraphicGetClosed(dbl), GraphicGetClosed(line));
    EXPECT_EQ(GraphicGetRegenMethod(dbl), method);
  }
  EXPECT_TRUE(HasStyleTree("DoubleLine Properties"));
  // The same failures as the line commands.
  error_ = ApiErrorRecord{};
  GraphicRecord* g = nullptr;
  ExpectFailure(DwgDblLineParallel(nullptr, nullptr, 0, 0, 0, &g, &error_), 10, 6);
  // Both points are (1, 1, 0), which leaves the polygon without a size. error_ still holds 10 and
  // 6 from the call above, but 2 and 8 are expected here, so the old values cannot pass.
  ExpectFailure(DwgDblLinePolygon(nullptr, 1, 1, 0, 1, 1, 0, 5, &g, &error_), 2, 8);
  EXPECT_EQ(g, nullptr);
}

}  // namespace
}  // namespace cmdlib_test
