// The redraw of 100 000 line graphics into a 2000 by 2000 bitmap, beside
// Cairo stroking the same lines one cairo_stroke per line (one pixel wide,
// black, antialiasing off), and an exclusive-or rubber band of one graphic.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <random>
#include <vector>

#include "gdi/gdi.h"
#include "modlx40.h"

namespace {

constexpr int kSide = 2000;
constexpr int kLines = 100000;

struct Line {
  double x1, y1, x2, y2;
};

const std::vector<Line>& Lines() {
  static const std::vector<Line> lines = [] {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> at(1, kSide - 1), step(-40, 40);
    std::vector<Line> out;
    for (int i = 0; i < kLines; ++i) {
      const double x = at(random), y = at(random);
      out.push_back({x, y, std::clamp(x + step(random), 1.0, kSide - 1.0),
                     std::clamp(y + step(random), 1.0, kSide - 1.0)});
    }
    return out;
  }();
  return lines;
}

// An application, a drawing of the lines (world units = pixels) and a
// viewport on a memory DC with a 2000 by 2000 bitmap.
struct Scene {
  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  Viewport* view = nullptr;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  GraphicRecord* first = nullptr;
  Scene() {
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
    for (const Line& l : Lines()) {
      GraphicRecord* g = GraphicNewEx(app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
      VertexSet(v, l.x1, l.y1, 0);
      GraphicVertexAdd(g, v);
      VertexSet(v, l.x2, l.y2, 0);
      GraphicVertexAdd(g, v);
      GraphicSetPen(g, pen);
      GraphicAdd(root, g);
      if (!first) first = g;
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
  ~Scene() {
    ViewportDispose(&view);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DrawingDispose(&drawing);
    AppDispose(&app);
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void BM_EngineRedraw(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    PatBlt(s.dc, 0, 0, kSide, kSide, WHITENESS);
    DrawingRedraw(s.drawing, s.view, nullptr, 1);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_EngineRedraw)->Unit(benchmark::kMillisecond);

void BM_CairoStrokePerLine(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSide, kSide);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, 1);
  for (auto _ : state) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (const Line& l : Lines()) {
      cairo_move_to(cr, l.x1 + 0.5, kSide - l.y1 + 0.5);
      cairo_line_to(cr, l.x2 + 0.5, kSide - l.y2 + 0.5);
      cairo_stroke(cr);
    }
    cairo_surface_flush(surface);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_CairoStrokePerLine)->Unit(benchmark::kMillisecond);

void BM_XorRubberBand(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) GraphicDrawEx2(s.first, nullptr, s.view, 4, 1);
}
BENCHMARK(BM_XorRubberBand)->Unit(benchmark::kMicrosecond);

}  // namespace
