// The redraw of 20 000 rotated ellipses (about 40 chords each, stroked
// directly without the scratch graphic) into a 2000 by 2000 bitmap, beside
// the same ellipses as ready-made 41-vertex polylines drawn by the engine
// and beside Cairo stroking them (one pixel wide, antialiasing off).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <random>
#include <vector>

#include "gdi/gdi.h"
#include "modlx40.h"

namespace {

constexpr int kSide = 2000;
constexpr int kEllipses = 20000;
// The polyline loop runs from 0 to kChords inclusive, so 40 chords take 41 vertices, the last
// falling on the first to close the outline.
constexpr int kChords = 40;
constexpr double kPi = 3.14159265358979323846;

struct Shape {
  double x, y, a, b, rotation;
};

// Built once on the first call and shared by the benchmarks. The fixed seed gives them the same
// ellipses, so their times can be compared. Centres stay within 60 to 1940 and radii below 50, so
// no ellipse reaches the bitmap's edge.
const std::vector<Shape>& Shapes() {
  static const std::vector<Shape> shapes = [] {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> at(60, kSide - 60), radius(10, 50), turn(0.1, 1.4);
    std::vector<Shape> out;
    for (int i = 0; i < kEllipses; ++i) {
      // Drawn ahead of the braces because both half-axes need it: a = 50 gives b = 20.
      const double a = radius(random);
      out.push_back({at(random), at(random), a, a * 0.4, turn(random)});
    }
    return out;
  }();
  return shapes;
}

// A drawing of the shapes as arcs or as polylines, and a viewport on a
// memory DC with a 2000 by 2000 bitmap (world units = pixels).
struct Scene {
  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  Viewport* view = nullptr;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  explicit Scene(bool arcs) {
    app = AppNewEx(nullptr, nullptr, "", nullptr, "bench", 0, nullptr, nullptr);
    drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    GraphicRecord* root = GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
    DrawingSetGraphic(drawing, root);
    float width = 0, scale = 1;
    int32_t black = 0;
    int16_t style = MODLX_LINESTYLE_BYLAYER;
    uint8_t system = 0;
    const uint16_t pen = PenSetAttributes(0, &scale, &width, &black, &style, &system);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (const Shape& s : Shapes()) {
      GraphicRecord* g;
      if (arcs) {
        g = GraphicNewEx(app, -1, GRAPHIC_KIND_ARC, nullptr, 1);
        ArcSetXYRRSERot(g, s.x, s.y, 0, s.a, s.b, 0, 0, s.rotation);
      } else {
        g = GraphicNewEx(app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
        const double c = std::cos(s.rotation), sn = std::sin(s.rotation);
        for (int i = 0; i <= kChords; ++i) {
          const double t = 2 * kPi * i / kChords;
          const double x = s.a * std::cos(t), y = s.b * std::sin(t);
          // Turns the point by the rotation, then moves it to the centre. At i = 0 the point (a,
          // 0) lands at (s.x + a * c, s.y + a * sn), the end of the long axis.
          VertexSet(v, s.x + c * x - sn * y, s.y + sn * x + c * y, 0);
          GraphicVertexAdd(g, v);
        }
      }
      GraphicSetPen(g, pen);
      GraphicAdd(root, g);
    }
    VertexDispose(&v);
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateCompatibleBitmap(dc, kSide, kSide);
    old = SelectObject(dc, bitmap);
    view = ViewportNewEx();
    RECT r{0, 0, kSide, kSide};
    ViewportSetRect(view, &r);
    ViewportSetExtentsEx(view, 0, 0, 0, kSide, kSide, 0, 0);
    ViewportSetGDIStuff(view, nullptr, dc, MM_TEXT, 1);
    ViewportSetDrawing(view, drawing);
    ViewportSetMultiView(view, 0);
  }
  // The viewport goes before the DC and the drawing it was given. The old bitmap is selected back
  // first, since GDI does not delete a bitmap still selected into a DC.
  ~Scene() {
    ViewportDispose(&view);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DrawingDispose(&drawing);
    AppDispose(&app);
  }
};

void Redraw(benchmark::State& state, bool arcs) {
  Scene s(arcs);
  for (auto _ : state) {
    // The clearing is timed too, as is the white cairo_paint in the Cairo loop.
    PatBlt(s.dc, 0, 0, kSide, kSide, WHITENESS);
    DrawingRedraw(s.drawing, s.view, nullptr, 1);
  }
  state.SetItemsProcessed(state.iterations() * kEllipses);
}

void BM_EngineRedrawArcs(benchmark::State& state) { Redraw(state, true); }
BENCHMARK(BM_EngineRedrawArcs)->Unit(benchmark::kMillisecond);

void BM_EngineRedrawPolylines(benchmark::State& state) { Redraw(state, false); }
BENCHMARK(BM_EngineRedrawPolylines)->Unit(benchmark::kMillisecond);

void BM_CairoStrokeEllipses(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSide, kSide);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, 1);
  for (auto _ : state) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (const Shape& s : Shapes()) {
      cairo_save(cr);
      // Cairo's y runs down, so y is flipped: 1940 becomes row 60.5, the half aiming at the
      // pixel's centre. The flip also reverses the sense of turning, hence the negated rotation
      // below.
      cairo_translate(cr, s.x + 0.5, kSide - s.y + 0.5);
      cairo_rotate(cr, -s.rotation);
      cairo_scale(cr, s.a, s.b);
      cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
      // The path survives the restore, but the pen follows the matrix in force at the stroke.
      // Stroking before this would scale the one-pixel line by a and b. The stroke also clears the
      // path, so the next arc starts with no joining line.
      cairo_restore(cr);
      cairo_stroke(cr);
    }
    cairo_surface_flush(surface);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  state.SetItemsProcessed(state.iterations() * kEllipses);
}
BENCHMARK(BM_CairoStrokeEllipses)->Unit(benchmark::kMillisecond);

}  // namespace
