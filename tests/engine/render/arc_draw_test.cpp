// Arc drawing on the recording DC: the chord counts, the choice between
// GDI Ellipse and Arc and chords, rotated ellipses, huge circles cut to the
// window with pen-up pieces on its edges, flat arcs, ellipse and chord
// fills, and the brush kind's arcs under the two regen details.
#include "draw_fixture.h"

#include <cmath>

#include "core/brushstyle.h"
#include "core/vertex.h"
#include "geometry/arc.h"
#include "render/arc_draw.h"

namespace qv::test {
namespace {

using engine::DrawContext;
constexpr double kPi = 3.14159265358979323846;

class ArcDrawTest : public DrawTest {
 protected:
  GraphicRecord* Circle(double x, double y, double r, double s = 0, double e = 0, uint16_t pen = 0) {
    GraphicRecord* g = GraphicNewEx(app_, -1, GRAPHIC_KIND_ARC, nullptr, 1);
    if (s == e)
      ArcSetXYR(g, x, y, 0, r);
    else
      ArcSetXYRSE(g, x, y, 0, r, s, e);
    GraphicSetPen(g, pen ? pen : Pen(0));
    GraphicAdd(root_, g);
    return g;
  }
  // An arc of four given points (centre, start, end, axis).
  GraphicRecord* Points(const std::vector<Pt>& pts) {
    GraphicRecord* g = GraphicNewEx(app_, -1, GRAPHIC_KIND_ARC, nullptr, 0);
    for (const Pt& p : pts) {
      VertexRecord* v = VertexNewEx(p.first, p.second, 0);
      GraphicVertexAdd(g, v);
      VertexDispose(&v);
    }
    g->header.flags |= GRAPHIC_NEEDS_REGEN;
    GraphicSetPen(g, Pen(0));
    GraphicAdd(root_, g);
    return g;
  }
  void Brush(GraphicRecord* g, int16_t style) {
    GraphicSetBrush(g, BrushSetAttributes(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &style));
  }
  // Draws the graphic as the redraw does and answers the output calls.
  Lines Draw(GraphicRecord* g, Viewport* v = nullptr, uint16_t detail = 0, uint16_t brush_kind = 0,
             int32_t mode = 1, std::vector<std::string>* objects = nullptr) {
    if (!v) v = NewView();
    DrawContext ctx;
    engine::DrawContextBuild(&ctx, drawing_, v, nullptr, nullptr);
    ctx.detail = detail;
    ctx.brush_kind = brush_kind;
    gdi::ClearRecordedCalls(v->dc);
    if (objects) gdi::SetObjectLog(objects);
    engine::DrawGraphic(&ctx, g, nullptr, v, mode);
    gdi::SetObjectLog(nullptr);
    Lines calls = Matching(gdi::RecordedCalls(v->dc), {"MoveToEx", "LineTo", "Polyline", "Polygon",
                                                       "Ellipse", "Arc", "Chord", "SetPixel"});
    engine::DrawContextRelease(&ctx);
    return calls;
  }
  // Only the arc drawing itself, everything inside the view.
  Lines DrawArc(GraphicRecord* g) {
    Viewport* v = NewView();
    DrawContext ctx;
    engine::DrawContextBuild(&ctx, drawing_, v, nullptr, nullptr);
    EXPECT_TRUE(engine::SelectGraphicPen(&ctx, v, g, 1));
    v->pen.all_inside = 1;
    gdi::ClearRecordedCalls(v->dc);
    engine::DrawContextDrawArc(&ctx, g, nullptr, v);
    Lines calls = Matching(gdi::RecordedCalls(v->dc), {"MoveToEx", "LineTo", "Polyline", "Ellipse", "Arc", "SetPixel"});
    engine::DrawContextRelease(&ctx);
    return calls;
  }
  static size_t Count(const Lines& calls, const std::string& prefix) {
    return Matching(calls, {prefix}).size();
  }
};

TEST_F(ArcDrawTest, ChordCountsGrowWithTheDeviceDiameter) {
  Viewport* v = NewView();
  struct Case {
    double radius;  // world units, 10 pixels each
    double sweep;   // 0: complete
    int32_t density, chords;
  } cases[] = {
      {5, 0, 40, 40},          // 100 device units across
      {5, kPi / 2, 40, 11},    // a quarter of it
      {0.01, 0, 20, 20},       // tiny
      {500, 0, 240, 240},      // 10 000 device units
  };
  for (const Case& c : cases) {
    GraphicRecord* g = Circle(10, 10, c.radius, 0, c.sweep);
    ArcGeometryRecord r;
    ASSERT_TRUE(ArcGetCRRSERotF(g, nullptr, &r));
    EXPECT_EQ(engine::ArcChordDensity(r, v), c.density) << c.radius;
    EXPECT_EQ(engine::ArcChordCount(r, c.density), c.chords) << c.radius;
  }
}

TEST_F(ArcDrawTest, UnrotatedAndCircularArcsUseTheGdiPrimitives) {
  const double c = std::cos(0.5), s = std::sin(0.5);
  struct Case {
    const char* name;
    GraphicRecord* g;
    std::string primitive;  // empty: chords
  } cases[] = {
      {"circle", Circle(10, 10, 5), "Ellipse 50 50 151 151"},
      {"half", Circle(10, 10, 5, 0, kPi), "Arc 50 50 151 151 150 100 50 100"},
      {"rotated circle", Points({{10, 10}, {10 + 5 * c, 10 + 5 * s}, {10 + 5 * c, 10 + 5 * s}, {10 - 5 * s, 10 + 5 * c}}),
       "Ellipse 50 50 151 151"},
      {"rotated ellipse", Points({{10, 10}, {10 + 5 * c, 10 + 5 * s}, {10 + 5 * c, 10 + 5 * s}, {10 - 2 * s, 10 + 2 * c}}),
       ""},
      {"small rotated ellipse",
       Points({{10, 10}, {10 + 0.5 * c, 10 + 0.5 * s}, {10 + 0.5 * c, 10 + 0.5 * s}, {10 - 0.2 * s, 10 + 0.2 * c}}), ""},
      {"upright ellipse", Points({{10, 10}, {15, 10}, {15, 10}, {10, 12}}), "Ellipse 50 80 151 121"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const Lines calls = Draw(k.g);
    if (k.primitive.empty()) {
      EXPECT_EQ(Count(calls, "Ellipse") + Count(calls, "Arc"), 0u);
      EXPECT_GT(Count(calls, "LineTo"), 10u);
    } else {
      EXPECT_EQ(calls, Lines{k.primitive});
    }
  }
}

TEST_F(ArcDrawTest, ADashedPenOrASegmentsOnlyArcIsCutIntoChords) {
  const int16_t dash = Style("DASH1", {1, -1});
  GraphicRecord* dashed = Circle(10, 10, 5, 0, 0, Pen(0, 0, 0, dash));
  Lines calls = Draw(dashed);
  EXPECT_EQ(Count(calls, "Ellipse"), 0u);
  EXPECT_GT(Count(calls, "LineTo"), 10u);
  GraphicRecord* segments = Circle(10, 10, 5);
  segments->header.flags |= GRAPHIC_SEGMENTS_ONLY;
  calls = Draw(segments);
  EXPECT_EQ(Count(calls, "Ellipse"), 0u);
  // 40 chords from the first pixel, back to it at the end.
  EXPECT_EQ(calls.front(), "MoveToEx 150 100");
  EXPECT_EQ(calls.back(), "LineTo 150 100");
  EXPECT_LE(Count(calls, "LineTo"), 40u);
  EXPECT_GE(Count(calls, "LineTo"), 35u);
}

// An unlimited arc (a construction circle) is drawn whatever the view, but
// its chords are the limited arc's: none of them is extended into a line
// across the window.
TEST_F(ArcDrawTest, AnUnlimitedArcDrawsTheChordsOfALimitedOne) {
  struct Case {
    const char* name;
    double x, sweep;
    bool segments;
  } cases[] = {
      {"circle across the window's edge", 19, 0, false},
      {"arc across the window's edge", 19, kPi, false},
      {"segments-only circle inside", 10, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GraphicRecord* limited = Circle(c.x, 10, 5, 0, c.sweep);
    GraphicRecord* unlimited = Circle(c.x, 10, 5, 0, c.sweep);
    for (GraphicRecord* g : {limited, unlimited})
      if (c.segments) g->header.flags |= GRAPHIC_SEGMENTS_ONLY;
    GraphicSetUnlimited(unlimited, 1);
    const Lines expected = Draw(limited);
    ASSERT_GT(Count(expected, "LineTo"), 5u);
    EXPECT_EQ(Draw(unlimited), expected);
  }
}

TEST_F(ArcDrawTest, ArcsWhoseEndsShareAPixel) {
  // Both ends on one pixel: a short sweep is not drawn, a near-full one is.
  EXPECT_EQ(DrawArc(Circle(10, 10, 5, 0, 0.005)), Lines{});
  EXPECT_EQ(DrawArc(Circle(10, 10, 5, 0, 0.5)), (Lines{"Arc 50 50 151 151 150 100 144 76"}));
  EXPECT_EQ(DrawArc(Circle(10, 10, 5, 0.002, 2 * kPi - 0.002)),
            (Lines{"Arc 50 50 151 151 150 100 150 100"}));
}

TEST_F(ArcDrawTest, AFlatEllipseIsOneStraightStretch) {
  GraphicRecord* g = Points({{10, 10}, {15, 10}, {15, 10}, {10, 10 + 5e-7}});
  EXPECT_EQ(Draw(g), (Lines{"Polyline 2 (50,100) (150,100)"}));
  // A flat half from the start at parameter 0 reaches the far axis end.
  GraphicRecord* half = Points({{10, 10}, {15, 10}, {5, 10}, {10, 10 + 5e-7}});
  EXPECT_EQ(Draw(half), (Lines{"Polyline 2 (150,100) (50,100)"}));
  // From parameter 0.3 to 3.5 the stretch passes the axis end at pi,
  // centre - a, which the nearer end (the end point) moves to.
  const double t0 = 0.3, t1 = 3.5, b = 5e-7;
  GraphicRecord* bent = Points({{10, 10},
                                {10 + 5 * std::cos(t0), 10 + b * std::sin(t0)},
                                {10 + 5 * std::cos(t1), 10 + b * std::sin(t1)},
                                {10 - 5 * std::sin(t0), 10 + b * std::cos(t0)}});
  EXPECT_EQ(Draw(bent), (Lines{"Polyline 2 (148,100) (50,100)"}));
}

TEST_F(ArcDrawTest, AHugeCircleIsCutToTheWindowBeforeItIsCutIntoChords) {
  Viewport* v = NewView();
  // 10 000 device units across; the window shows the right-hand rim.
  GraphicRecord* g = Circle(-490, 10, 500);
  ArcGeometryRecord r;
  ASSERT_TRUE(ArcGetCRRSERotF(g, nullptr, &r));
  int32_t count = 0;
  ASSERT_EQ(engine::ArcTessellateClipped(r, engine::ArcChordDensity(r, v), v, &count), 1);
  ASSERT_GT(count, 3);
  GraphicRecord* scratch = engine::ScratchGraphic();
  VertexRecord* vx = scratch->first_vertex;
  int pen_up = 0;
  for (int32_t i = 0; i < count; ++i, vx = vx->next) {
    EXPECT_GE(vx->x, -1e-9);
    EXPECT_LE(vx->x, 20 + 1e-9);
    EXPECT_GE(vx->y, -1e-9);
    EXPECT_LE(vx->y, 20 + 1e-9);
    if (i > 0 && !(vx->flags & 1)) {
      ++pen_up;
      // Straight pieces run along the window's edges.
      const bool on_edge = std::fabs(vx->x) < 1e-9 || std::fabs(vx->y) < 1e-9 ||
                           std::fabs(vx->y - 20) < 1e-9;
      EXPECT_TRUE(on_edge) << vx->x << "," << vx->y;
    } else {
      EXPECT_NEAR(std::hypot(vx->x + 490, vx->y - 10), 500, 1e-6);
    }
  }
  EXPECT_GE(pen_up, 3);
  // Drawn: only device points within the window reach GDI.
  const Lines calls = Draw(g, v);
  EXPECT_FALSE(calls.empty());
  for (const std::string& call : calls) EXPECT_EQ(call.find('-'), std::string::npos) << call;
}

TEST_F(ArcDrawTest, AVisibleArcOfManyChordsGetsAboutAHundredAndTen) {
  Viewport* v = NewView();
  GraphicRecord* g = Circle(10, 10, 8);
  ArcGeometryRecord r;
  ASSERT_TRUE(ArcGetCRRSERotF(g, nullptr, &r));
  int32_t count = 0;
  ASSERT_EQ(engine::ArcTessellateClipped(r, 2000, v, &count), 1);
  EXPECT_EQ(count, 111);
  // Cut by the top and bottom of a lower window into two pieces, which
  // share the hundred and ten chords.
  Viewport* low = NewView(200, 120);
  ViewportSetExtentsEx(low, 0, 4, 0, 20, 16, 0, 0);
  ASSERT_EQ(engine::ArcTessellateClipped(r, 2000, low, &count), 1);
  EXPECT_GE(count, 105);
  EXPECT_LE(count, 120);
  // A window of no width shows nothing.
  v->world->header.x2 = v->world->header.x1;
  EXPECT_EQ(engine::ArcTessellateClipped(r, 2000, v, &count), 0);
  EXPECT_EQ(count, 0);
}

TEST_F(ArcDrawTest, EllipseFillsUseTheDeviceBoxAndSwapTheChordEndsOfAReversedArc) {
  Viewport* v = NewView();
  GraphicRecord* g = Circle(10, 10, 5);
  Brush(g, 1);
  ArcGeometryRecord r{};
  r.center_x = 10, r.center_y = 10, r.major = 5, r.minor = 3;
  r.start_x = 15, r.start_y = 10, r.end_x = 10, r.end_y = 13;
  ASSERT_EQ(ViewportAttachDC(v), 1);
  gdi::ClearRecordedCalls(v->dc);
  engine::ViewportFillEllipse(v, g, &r);
  r.flipped = 1;
  engine::ViewportFillEllipse(v, g, &r);
  r.complete = 1;
  engine::ViewportFillEllipse(v, g, &r);
  EXPECT_EQ(Matching(gdi::RecordedCalls(v->dc), {"Chord", "Ellipse"}),
            (Lines{"Chord 50 70 151 131 150 100 100 70", "Chord 50 70 151 131 100 70 150 100",
                   "Ellipse 50 70 151 131"}));
  ViewportDetachDC(v);
}

TEST_F(ArcDrawTest, ACompleteArcWithABrushIsFilledFirst) {
  GraphicRecord* g = Circle(10, 10, 5);
  Brush(g, 1);
  EXPECT_EQ(Draw(g), (Lines{"Ellipse 50 50 151 151", "Ellipse 50 50 151 151"}));
  // Not in the exclusive-or modes, and not for an open arc.
  EXPECT_EQ(Draw(g, nullptr, 0, 0, engine::kDrawXor), (Lines{"Ellipse 50 50 151 151"}));
  GraphicRecord* open = Circle(10, 10, 5, 0, kPi);
  Brush(open, 1);
  EXPECT_EQ(Count(Draw(open), "Chord"), 0u);
  // A rotated ellipse is filled through its tessellation, before its outline.
  const double c = std::cos(0.5), s = std::sin(0.5);
  GraphicRecord* rotated =
      Points({{10, 10}, {10 + 5 * c, 10 + 5 * s}, {10 + 5 * c, 10 + 5 * s}, {10 - 2 * s, 10 + 2 * c}});
  Brush(rotated, 1);
  const Lines calls = Draw(rotated);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front().rfind("Polygon", 0), 0u);
}

TEST_F(ArcDrawTest, TheBrushKindFillsWithTheHatchUnderSimpleHatchingOnly) {
  TableRecord* brushes = engine::DrawingTable(drawing_, engine::kBrushStylesSuffix);
  ASSERT_NE(brushes, nullptr);
  const int16_t style = BrushStyleNew(brushes, "ARCHATCH", 3);
  BrushStyleAddPattern(brushes, style, BrushPatternNew(0, 0, 0, 0, 0.5, 0, nullptr));
  GraphicRecord* g = Circle(10, 10, 5);
  Brush(g, style);
  g->regen_id = 7;  // the hatch brush kind
  // A hatch line as the kind would make it.
  GraphicRecord* line = NewPolyline({{6, 9}, {14, 9}}, Pen(0), {}, false);
  GraphicAdd(g, line);
  std::vector<std::string> objects;
  Lines calls = Draw(g, nullptr, engine::kDetailSimpleHatch, 7, 1, &objects);
  EXPECT_EQ(calls, (Lines{"Ellipse 50 50 151 151", "Ellipse 50 50 151 151"}));
  EXPECT_EQ(Matching(objects, {"CreateHatchBrush"}).size(), 1u);
  objects.clear();
  calls = Draw(g, nullptr, 0, 7, 1, &objects);
  EXPECT_EQ(Count(calls, "Ellipse"), 1u);
  EXPECT_EQ(Matching(objects, {"CreateHatchBrush"}).size(), 0u);
  EXPECT_EQ(Count(calls, "Polyline 2 (60,110) (140,110)"), 1u);
  g->regen_id = 0;
}

TEST_F(ArcDrawTest, AnArcThatCannotBeReadDrawsNothing) {
  GraphicRecord* g = GraphicNewEx(app_, -1, GRAPHIC_KIND_ARC, nullptr, 0);
  for (int i = 0; i < 3; ++i) {
    VertexRecord* v = VertexNewEx(5 + i, 5, 0);
    GraphicVertexAdd(g, v);
    VertexDispose(&v);
  }
  GraphicAdd(root_, g);
  Viewport* v = NewView();
  ASSERT_EQ(ViewportAttachDC(v), 1);
  gdi::ClearRecordedCalls(v->dc);
  engine::DrawContextDrawArc(nullptr, g, nullptr, v);
  EXPECT_TRUE(gdi::RecordedCalls(v->dc).empty());
  ViewportDetachDC(v);
}

}  // namespace
}  // namespace qv::test
