// The stroke engine on the recording DC: dash phases that continue across
// segments and across a part hidden outside the view, centred patterns,
// unusable patterns drawn solid, polyline batches, pen-up pieces, repeated
// device points, and hatches too fine to show filled solid.
#include "draw_fixture.h"

#include <cmath>
#include <limits>

#include "core/brushstyle.h"

namespace qv::test {
namespace {

using engine::DrawContext;

// Most tests compare exact device coordinates. The default view shows 20 units on 200 pixels with
// y turned over, so the world point (x, y) falls on pixel (10x, 200 - 10y).
class StrokeTest : public DrawTest {
 protected:
  // Draws the graphic as the redraw would (pen selected, clipping on or
  // off) and answers the output calls.
  Lines Draw(GraphicRecord* g, bool clip, int32_t* result = nullptr, Viewport* v = nullptr,
             DrawContext* ctx_out = nullptr) {
    if (!v) v = NewView();
    DrawContext ctx;
    engine::DrawContextBuild(&ctx, drawing_, v, nullptr, nullptr);
    if (ctx_out) {
      // Despite its name the parameter is only read: the caller passes a brush kind in through it,
      // and it must be set after the build has filled the context.
      ctx.brush_kind = ctx_out->brush_kind;
    }
    EXPECT_TRUE(engine::SelectGraphicPen(&ctx, v, g, 1));
    // Clearing after the pen selection leaves only the calls of the stroke engine in the result.
    gdi::ClearRecordedCalls(v->dc);
    const int32_t r = engine::ViewportDrawVertexGraphic(&ctx, g, nullptr, v, clip ? 1 : 0, 0);
    if (result) *result = r;
    // The calls are collected before the release, and those that only change the DC's state are
    // filtered out.
    Lines calls = Matching(gdi::RecordedCalls(v->dc),
                           {"MoveToEx", "LineTo", "Polyline", "Polygon", "Ellipse", "SetPixel"});
    engine::DrawContextRelease(&ctx);
    return calls;
  }
};

TEST_F(StrokeTest, ThePhaseContinuesIntoTheNextSegment) {
  const int16_t dash = Style("DASH1", {1, -1});
  // Two segments of 1.5 along y = 10: the gap begun at 1.0 runs on to 2.0.
  GraphicRecord* g = NewPolyline({{1, 10}, {2.5, 10}, {4, 10}}, Pen(0, 0, 0, dash));
  // The second dash starts 2.0 from the beginning, at x = 3, which is pixel 30. If the pattern
  // started afresh at the corner, it would run from 25 to 35.
  EXPECT_EQ(Draw(g, true),
            (Lines{"MoveToEx 10 100", "LineTo 20 100", "MoveToEx 30 100", "LineTo 40 100"}));
}

TEST_F(StrokeTest, ThePhaseRunsOnThroughAPartOutsideTheView) {
  const int16_t dash = Style("DASH1", {1, -1});
  // Up out of the view (top at y = 20), across above it, and back down:
  // 7 + 2 units lie before the last segment, whose dash at 14..15 from the
  // start shows from y = 20 to 19.
  GraphicRecord* g = NewPolyline({{1, 18}, {1, 25}, {3, 25}, {3, 18}}, Pen(0, 0, 0, dash));
  // The last segment begins at distance 9, so distance 14 is y = 20, the top edge. A pattern
  // restarted at that segment would instead show a dash from y = 19 down to 18, pixels 10 to 20.
  EXPECT_EQ(Draw(g, true),
            (Lines{"MoveToEx 10 20", "LineTo 10 10", "MoveToEx 30 0", "LineTo 30 10"}));
}

TEST_F(StrokeTest, ACentredPatternIsSymmetricOnItsSegment) {
  // (3, -1) on a segment of 16 units: centred, the runs are 1.5, 3, 3, 3
  // and 1.5 units; continuous, four dashes of 3 from the start.
  const int16_t centred = Style("CENTRED", {3, -1}, 1);
  // The last argument of Style sets the style's own centring. The two styles share one pattern, so
  // any difference in the output comes from the centring alone.
  const int16_t plain = Style("PLAIN", {3, -1}, 0);
  const Lines symmetric = {"MoveToEx 10 100",  "LineTo 25 100",  "MoveToEx 35 100", "LineTo 65 100",
                           "MoveToEx 75 100",  "LineTo 105 100", "MoveToEx 115 100", "LineTo 145 100",
                           "MoveToEx 155 100", "LineTo 170 100"};
  const Lines continuous = {"MoveToEx 10 100", "LineTo 40 100",  "MoveToEx 50 100",  "LineTo 80 100",
                            "MoveToEx 90 100", "LineTo 120 100", "MoveToEx 130 100", "LineTo 160 100"};
  struct Case {
    const char* what;
    int16_t style;
    int32_t alignment;  // the graphic's: 2 keeps the line style's
    const Lines& expected;
  } cases[] = {
      {"the style's centring", centred, 2, symmetric},
      {"centring cleared by the graphic", centred, 0, continuous},
      {"centring set by the graphic", plain, 1, symmetric},
      {"the style's continuous pattern", plain, 2, continuous},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GraphicRecord* g = NewPolyline({{1, 10}, {17, 10}}, Pen(0, 0, 0, c.style));
    // An alignment of 0 or 1 on the graphic overrides the style, to continuous or centred, and 2
    // leaves the choice to the style.
    GraphicSetPenAlignment(g, c.alignment);
    EXPECT_EQ(Draw(g, true), c.expected);
  }
}

TEST_F(StrokeTest, ACentredPatternLongerThanItsSegmentIsDrawnSolid) {
  // Continuous, (0.5, -2) on 2 units draws only its first dash.
  const int16_t centred = Style("LONG", {0.5, -2}, 1);
  GraphicRecord* g = NewPolyline({{1, 10}, {3, 10}}, Pen(0, 0, 0, centred));
  GraphicSetPenAlignment(g, 2);
  // The period is 0.5 + 2 = 2.5 units and does not fit once into the 2 units of the segment, so
  // the centred pattern gives way to an unbroken line.
  EXPECT_EQ(Draw(g, true), (Lines{"MoveToEx 10 100", "LineTo 30 100"}));
  GraphicSetPenAlignment(g, 0);
  EXPECT_EQ(Draw(g, true), (Lines{"MoveToEx 10 100", "LineTo 15 100"}));
}

TEST_F(StrokeTest, PatternsOfLengthZeroOrNotFiniteAreDrawnSolid) {
  const double huge = std::numeric_limits<double>::max();
  // A pattern of length zero would never move the stroke forward, and the second pattern's length
  // overflows to infinity when the two sizes are added. Neither can be stepped through.
  const std::vector<std::vector<double>> patterns = {{0, 0}, {huge, -huge}};
  int n = 0;
  for (const auto& pattern : patterns) {
    SCOPED_TRACE(n);
    // Each pattern needs a name of its own, since the styles of earlier passes stay in the
    // drawing.
    const std::string name = "ODD" + std::to_string(n++);
    const int16_t style = Style(name.c_str(), pattern);
    // Device units keep the dashes from the dotted fallback.
    GraphicRecord* g = NewPolyline({{1, 10}, {3, 10}}, Pen(0, 0, 2, style, 1.0f));
    EXPECT_EQ(Draw(g, true), (Lines{"MoveToEx 10 100", "LineTo 30 100"}));
  }
}

TEST_F(StrokeTest, APatternEntryOfZeroDrawsAPointMarker) {
  const int16_t dots = Style("DOTS", {0, -1});
  GraphicRecord* g = NewPolyline({{1, 10}, {3.5, 10}}, Pen(0, 0, 0, dots));
  const Lines calls = Draw(g, true);
  // The points come at distances 0, 1 and 2 from the start, hence at pixels 10, 20 and 30. The
  // next would be at x = 4, beyond the line's end at 3.5.
  EXPECT_EQ(Matching(calls, {"SetPixel"}),
            (Lines{"SetPixel 10 100 RGB(0,0,0)", "SetPixel 20 100 RGB(0,0,0)",
                   "SetPixel 30 100 RGB(0,0,0)"}));
}

TEST_F(StrokeTest, ALongPolylineGoesOutInBatchesOfAThousandPoints) {
  std::vector<Pt> pts;
  // Neighbouring points are 0.1 units, one pixel, apart and each hundred starts a new row. No two
  // successive points share a pixel, so none is dropped as repeated and the counts below are
  // exact.
  for (int i = 0; i < 2500; ++i) pts.push_back({1 + (i % 100) * 0.1, 1 + (i / 100) * 0.5});
  GraphicRecord* g = NewPolyline(pts, Pen(0));
  const Lines calls = Draw(g, false);
  ASSERT_EQ(calls.size(), 3u);
  std::vector<int> counts;
  // The count follows the 9 characters of "Polyline ", and stoi stops at the space after it.
  for (const std::string& s : calls) counts.push_back(std::stoi(s.substr(9)));
  // The counts add up to 2502 and not 2500, because the second and the third batch each repeat the
  // point where the previous one ended. Without that repetition the line would have gaps.
  EXPECT_EQ(counts, (std::vector<int>{1000, 1000, 502}));
  // Each batch begins where the one before ended.
  auto last_point = [](const std::string& s) { return s.substr(s.rfind(' ') + 1); };
  // Skips the count: the first space from position 9 on is the one before the first point.
  auto first_point = [](const std::string& s) {
    const size_t a = s.find(' ', 9) + 1;
    return s.substr(a, s.find(' ', a) - a);
  };
  EXPECT_EQ(first_point(calls[1]), last_point(calls[0]));
  EXPECT_EQ(first_point(calls[2]), last_point(calls[1]));
}

TEST_F(StrokeTest, PenUpStartsANewPolylineAndRepeatedPointsAreDropped) {
  struct Case {
    std::vector<Pt> pts;
    std::vector<int> pen_up;
    Lines expected;
  };
  // A pen-up at index 2 means that the stroke to the third point is not drawn, which leaves two
  // separate pieces. In the second case (1.01, 1.02) falls on the same device point as (1, 1).
  const Case cases[] = {
      {{{1, 1}, {2, 1}, {3, 1}, {4, 1}}, {2}, {"Polyline 2 (10,190) (20,190)", "Polyline 2 (30,190) (40,190)"}},
      {{{1, 1}, {1.01, 1.02}, {2, 1}}, {}, {"Polyline 2 (10,190) (20,190)"}},
  };
  for (const Case& k : cases) {
    GraphicRecord* g = NewPolyline(k.pts, Pen(0), k.pen_up);
    EXPECT_EQ(Draw(g, false), k.expected);
  }
}

TEST_F(StrokeTest, AHatchTooFineToShowIsFilledSolidAndItsLinesAreNotDrawn) {
  TableRecord* brushes = engine::DrawingTable(drawing_, engine::kBrushStylesSuffix);
  ASSERT_NE(brushes, nullptr);
  struct Case {
    double spacing;  // world units; 10 pixels each
    int32_t result;
    size_t polygons;
  };
  // The spacings are 1.5 and 3 pixels. The finer one is replaced by one filled polygon and the
  // result 0; the wider one gives the result 1 and no polygon, so its hatch lines are still to be
  // drawn.
  const Case cases[] = {{0.15, 0, 1}, {0.3, 1, 0}};
  int n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.spacing);
    const std::string name = "HATCH" + std::to_string(n++);
    const int16_t style = BrushStyleNew(brushes, name.c_str(), 3);
    BrushStyleAddPattern(brushes, style, BrushPatternNew(0, 0, 0, 0, k.spacing, 0, nullptr));
    GraphicRecord* g = NewPolyline({{1, 1}, {5, 1}, {5, 5}, {1, 1}}, Pen(0));
    const int16_t s = style;
    GraphicSetBrush(g, BrushSetAttributes(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &s));
    g->text_flags |= 1;  // closed
    g->regen_id = 7;     // the hatch brush kind
    // The graphic's regen_id and the context's brush_kind must carry the same value. Draw builds
    // its own context, so the value is handed over in this one.
    DrawContext kinds{};
    kinds.brush_kind = 7;
    int32_t result = -1;
    std::vector<std::string> log;
    gdi::SetObjectLog(&log);
    const Lines calls = Draw(g, false, &result, nullptr, &kinds);
    gdi::SetObjectLog(nullptr);
    EXPECT_EQ(result, k.result);
    EXPECT_EQ(Matching(calls, {"Polygon"}).size(), k.polygons);
    // The solid brush is created only for the replaced hatch, so its count follows that of the
    // polygons.
    EXPECT_EQ(Matching(log, {"CreateSolidBrush"}).size(), k.polygons);
    g->regen_id = 0;
  }
}

TEST_F(StrokeTest, AnUnlimitedGraphicRunsFromEdgeToEdge) {
  GraphicRecord* g = NewPolyline({{5, 5}, {6, 5}}, Pen(0));
  GraphicSetUnlimited(g, 1);
  // The two points only give the direction: the line at y = 5 is extended to both edges of the 200
  // pixel wide view, although clipping is off.
  EXPECT_EQ(Draw(g, false), (Lines{"MoveToEx 0 150", "LineTo 200 150"}));
}

TEST_F(StrokeTest, AMeshClosedBothWaysDrawsClosedRowsAndColumns) {
  GraphicRecord* g = GraphicNewEx(app_, -1, GRAPHIC_KIND_MESH, nullptr, 0);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) {
      // The vertices are added row by row, with x at 2, 5, 8 and 11 and y at 2, 6 and 10. That
      // order has to agree with the counts set below, which tell where a row ends.
      VertexRecord* v = VertexNewEx(2 + c * 3, 2 + r * 4, 0);
      GraphicVertexAdd(g, v);
      VertexDispose(&v);
    }
  g->words.mesh.horizontal = 4;  // points per row
  g->words.mesh.vertical = 3;    // rows
  g->text_flags |= 3;            // rows and columns closed
  GraphicSetPen(g, Pen(0));
  GraphicAdd(root_, g);
  // The steps of Draw are repeated here because a mesh goes through ViewportDrawMesh and not
  // through the function that Draw calls.
  Viewport* v = NewView();
  DrawContext ctx;
  engine::DrawContextBuild(&ctx, drawing_, v, nullptr, nullptr);
  ASSERT_TRUE(engine::SelectGraphicPen(&ctx, v, g, 1));
  gdi::ClearRecordedCalls(v->dc);
  engine::ViewportDrawMesh(&ctx, g, nullptr, v, 0);
  const Lines calls = Matching(gdi::RecordedCalls(v->dc), {"Polyline"});
  engine::DrawContextRelease(&ctx);
  // Three rows come first and then four columns. Closing repeats the first point, so a row of 4
  // points has 5 in its call and a column of 3 points has 4.
  ASSERT_EQ(calls.size(), 7u);
  EXPECT_EQ(calls[0], "Polyline 5 (20,180) (50,180) (80,180) (110,180) (20,180)");
  for (int i = 1; i < 3; ++i) EXPECT_EQ(calls[i].rfind("Polyline 5 ", 0), 0u) << calls[i];
  EXPECT_EQ(calls[3], "Polyline 4 (20,180) (20,140) (20,100) (20,180)");
  for (int i = 4; i < 7; ++i) EXPECT_EQ(calls[i].rfind("Polyline 4 ", 0), 0u) << calls[i];
}

TEST_F(StrokeTest, AZeroWidthPointMarkerIsAPixelOnScreenAndADiscOnAPrinter) {
  struct Case {
    int dpi;
    Lines expected;
  };
  // Both views map (5, 5) to pixel (50, 150) and only the dpi differs. GDI leaves out the right
  // and bottom edge of an ellipse's box, so 46 to 55 is a disc 9 pixels wide centred on 50.
  const Case cases[] = {{96, {"SetPixel 50 150 RGB(0,0,0)"}}, {600, {"Ellipse 46 146 55 155"}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.dpi);
    Viewport* v = NewView(200, 200, k.dpi);
    GraphicRecord* g = NewPolyline({{5, 5}}, Pen(0));
    DrawContext ctx;
    engine::DrawContextBuild(&ctx, drawing_, v, nullptr, nullptr);
    ASSERT_TRUE(engine::SelectGraphicPen(&ctx, v, g, 1));
    // Forced to zero after the selection, which sets the width itself, so that the marker's size
    // depends on the device alone.
    v->pen.device_width = 0;
    gdi::ClearRecordedCalls(v->dc);
    engine::ViewportDrawPoint(v, 5, 5);
    EXPECT_EQ(Matching(gdi::RecordedCalls(v->dc), {"SetPixel", "Ellipse"}), k.expected);
    engine::DrawContextRelease(&ctx);
  }
}

}  // namespace
}  // namespace qv::test
