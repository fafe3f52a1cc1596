// The redraw of 100 000 line graphics into a 2000 by 2000 bitmap, beside
// two baselines measured in the same run: a bare integer line walker that
// writes the same pixels straight into a plain buffer of that size, and
// Cairo stroking the same lines one cairo_stroke per line (one pixel wide,
// black, antialiasing off).  Also the redraw of a drawing of 1 000 000 such
// lines, and an exclusive-or rubber band of one graphic.
//
// Figures (medians of 5, interleaved rounds, an 8-core machine at load
// 20-25): the full redraw 1.6-2.0 times the bare walker in CPU time (3.3-3.4
// for the build before runs of plain lines, 3.0-3.2 on a quieter machine;
// target 2).  Plain lines of one pen keep their pen selection and go to the
// device in one PolylinePairs call per run: about 560 instructions per line
// graphic under callgrind (1500 before), of them ~256 the pixels, ~45 the
// clip cut and walk set-up, ~300 the engine's walk (child ring, layer
// visibility, the run's key, culling, device points).  1 000 000 lines
// 7-8 times 100 000 (target 10); the rubber band 2-4 us (target 10 us).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "gdi/gdi.h"
#include "gdi/headless.h"
#include "modlx40.h"

namespace {

constexpr int kSide = 2000;
constexpr int kLines = 100000;
constexpr int kManyLines = 1000000;

struct Line {
  double x1, y1, x2, y2;
};

// Lines of up to 40 units each way at random places; the first 100 000 of
// the million are the 100 000.
std::vector<Line> MakeLines(int count) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> at(1, kSide - 1), step(-40, 40);
  std::vector<Line> out;
  out.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const double x = at(random), y = at(random);
    out.push_back({x, y, std::clamp(x + step(random), 1.0, kSide - 1.0),
                   std::clamp(y + step(random), 1.0, kSide - 1.0)});
  }
  return out;
}

const std::vector<Line>& Lines() {
  static const std::vector<Line> lines = MakeLines(kLines);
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
  explicit Scene(const std::vector<Line>& lines) {
    app = AppNewEx(nullptr, nullptr, "", nullptr, "bench", 0, nullptr, nullptr);
    drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    GraphicRecord* root = GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
    DrawingSetGraphic(drawing, root);
    // No greeking: every line is drawn as a line, as the bare walker draws it.
    if (TableSetNumericVarEx(DrawingGetTable(drawing, "_DrawingDefaults_"), "$GREEKINGSIZE", 0) == 0)
      std::abort();
    float width = 0, scale = 1;
    int32_t black = 0;
    int16_t style = MODLX_LINESTYLE_BYLAYER;
    uint8_t system = 0;
    const uint16_t pen = PenSetAttributes(0, &scale, &width, &black, &style, &system);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (const Line& l : lines) {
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
  static Scene scene(Lines());
  return scene;
}

// The device pixel of a world point, as the redraw maps it.
POINT Device(const Scene& s, double x, double y) {
  VertexRecord* in = VertexNewEx(x, y, 0);
  VertexRecord* out = VertexNewEx(0, 0, 0);
  ViewportEVtoWV(s.view, in, out, 0);
  const double dx = VertexGetX(out), dy = VertexGetY(out);
  VertexDispose(&in);
  VertexDispose(&out);
  return POINT{static_cast<LONG>(std::trunc(dx + 0.5)), static_cast<LONG>(std::trunc(dy + 0.5))};
}

// The bare walker: device end points worked out beforehand, then for each
// line n = max(|dx|, |dy|) pixels, the last left out, the minor coordinate
// rounded halves away from the start, by an error term.
struct BareWalker {
  std::vector<POINT> ends;
  std::vector<uint32_t> px;
  explicit BareWalker(const Scene& s) : px(static_cast<size_t>(kSide) * kSide) {
    for (const Line& l : Lines()) {
      ends.push_back(Device(s, l.x1, l.y1));
      ends.push_back(Device(s, l.x2, l.y2));
    }
  }
  void Draw() {
    std::fill(px.begin(), px.end(), 0xFFFFFFu);
    uint32_t* buffer = px.data();
    for (size_t i = 0; i < ends.size(); i += 2) {
      const POINT a = ends[i], b = ends[i + 1];
      const int dx = b.x - a.x, dy = b.y - a.y;
      const int adx = std::abs(dx), ady = std::abs(dy);
      const int n = std::max(adx, ady), minor = std::min(adx, ady);
      const ptrdiff_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -kSide : kSide;
      const ptrdiff_t major_step = adx >= ady ? sx : sy, minor_step = adx >= ady ? sy : sx;
      ptrdiff_t at = static_cast<ptrdiff_t>(a.y) * kSide + a.x;
      int error = n;
      for (int k = 0; k < n; ++k) {
        buffer[at] = 0;
        at += major_step;
        error += 2 * minor;
        if (error >= 2 * n) {
          error -= 2 * n;
          at += minor_step;
        }
      }
    }
    benchmark::DoNotOptimize(buffer);
  }
};

void BM_EngineRedraw(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    PatBlt(s.dc, 0, 0, kSide, kSide, WHITENESS);
    DrawingRedraw(s.drawing, s.view, nullptr, 1);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_EngineRedraw)->Unit(benchmark::kMillisecond);

void BM_BareWalker(benchmark::State& state) {
  Scene& s = TheScene();
  BareWalker walker(s);
  // The baseline is only fair if it writes the engine's pixels.
  PatBlt(s.dc, 0, 0, kSide, kSide, WHITENESS);
  DrawingRedraw(s.drawing, s.view, nullptr, 1);
  walker.Draw();
  const std::vector<uint32_t> engine = qv::gdi::CopyPixels(s.dc);
  size_t differing = 0;
  for (size_t i = 0; i < engine.size(); ++i) differing += (engine[i] & 0xFFFFFF) != (walker.px[i] & 0xFFFFFF);
  if (std::getenv("QV_BENCH_DEBUG")) {
    for (size_t i = 0, shown = 0; i < engine.size() && shown < 10; ++i)
      if ((engine[i] & 0xFFFFFF) != (walker.px[i] & 0xFFFFFF)) {
        std::fprintf(stderr, "%zu,%zu engine %06x walker %06x\n", i % kSide, i / kSide, engine[i] & 0xFFFFFF, walker.px[i] & 0xFFFFFF);
        ++shown;
      }
    std::fprintf(stderr, "differing %zu; first line %d,%d %d,%d\n", differing, walker.ends[0].x, walker.ends[0].y, walker.ends[1].x, walker.ends[1].y);
  }
  if (differing) state.SkipWithError("the bare walker's pixels differ from the engine's");
  for (auto _ : state) walker.Draw();
  state.counters["differing_pixels"] = static_cast<double>(differing);
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_BareWalker)->Unit(benchmark::kMillisecond);

void BM_EngineRedrawMillion(benchmark::State& state) {
  static Scene* scene = new Scene(MakeLines(kManyLines));
  for (auto _ : state) {
    PatBlt(scene->dc, 0, 0, kSide, kSide, WHITENESS);
    DrawingRedraw(scene->drawing, scene->view, nullptr, 1);
  }
  state.SetItemsProcessed(state.iterations() * kManyLines);
}
BENCHMARK(BM_EngineRedrawMillion)->Unit(benchmark::kMillisecond);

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
