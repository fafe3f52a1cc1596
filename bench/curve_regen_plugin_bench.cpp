// Regenerating 10 000 curves of 20 control points at 20 segments per span
// (half of them B-splines, half Bezier curves with fitting handles), beside
// a full redraw of the same curves, already regenerated, into a 2000 by
// 2000 bitmap in the same run: the regeneration should cost at most 1.5
// times the redraw.  The scene regenerates every curve once when it is
// made, so the loop measures regenerations of curves that have their
// polylines already (as after an edit); the first regeneration, which
// allocates every point, is timed once in BM_CurveFirstRegen.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

#include "gdi/gdi.h"
#include "bitmap_view.h"
#include "modlx40.h"

namespace {

constexpr int kSide = 2000;
constexpr int kCurves = 10000;
constexpr int kPoints = 20;

struct Scene : qvbench::BitmapView {
  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  int32_t method = 0;
  std::vector<GraphicRecord*> curves;
  double first_regen = 0;  // seconds
  Scene() {
    app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "bench", 0, nullptr, nullptr);
    drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    GraphicRecord* root = GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
    DrawingSetGraphic(drawing, root);
    method = RegenMethodFromName(app, "QVW30CURVE");
    const int32_t base = RegenMethodGetBaseID(app, method);
    std::mt19937 random(17);
    std::uniform_real_distribution<double> at(50, kSide - 50), step(-15, 15);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (int i = 0; i < kCurves; ++i) {
      GraphicRecord* g = GraphicNewEx(app, method, GRAPHIC_KIND_VERTEX, nullptr, 0);
      const bool bezier = i % 2 == 1;
      double x = at(random), y = at(random);
      // A Bezier curve of knot, handle, handle, knot ... has 3k - 2 points:
      // 19 of them (7 knots).
      const int points = bezier ? kPoints - 1 : kPoints;
      for (int k = 0; k < points; ++k) {
        x += 2 + std::abs(step(random));
        y += step(random);
        VertexSet(v, x, y, 0);
        prVertexSetFlags(v, bezier && k % 3 != 0 ? 0x10F3 : 0xF3);
        GraphicVertexAdd(g, v);
      }
      uint16_t segments = 20, type = bezier ? 1 : 0, smooth = 0;
      GraphicSetProperty(g, base + 1, VT_UI2, &segments);
      GraphicSetProperty(g, base + 3, VT_UI2, &type);
      GraphicSetProperty(g, base + 5, VT_UI2, &smooth);
      GraphicAdd(root, g);
      curves.push_back(g);
    }
    VertexDispose(&v);
    const auto started = std::chrono::steady_clock::now();
    for (GraphicRecord* g : curves) RegenMethodRegen(app, method, g);
    first_regen = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    Open(drawing, kSide);
  }
  ~Scene() {
    Close();
    DrawingDispose(&drawing);
    AppDispose(&app);
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void BM_CurveRegen(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state)
    for (GraphicRecord* g : s.curves) RegenMethodRegen(s.app, s.method, g);
  state.SetItemsProcessed(state.iterations() * kCurves);
}
BENCHMARK(BM_CurveRegen)->Unit(benchmark::kMillisecond);

// The first regeneration of the scene's curves, timed when the scene was
// made.
void BM_CurveFirstRegen(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) state.SetIterationTime(s.first_regen);
  state.SetItemsProcessed(state.iterations() * kCurves);
}
BENCHMARK(BM_CurveFirstRegen)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The baseline: the same curves drawn, none of them needing a
// regeneration.
void BM_CurveRedraw(benchmark::State& state) {
  Scene& s = TheScene();
  for (GraphicRecord* g : s.curves) RegenMethodRegen(s.app, s.method, g);
  for (auto _ : state) {
    PatBlt(s.dc, 0, 0, kSide, kSide, WHITENESS);
    DrawingRedraw(s.drawing, s.view, nullptr, 1);
  }
  state.SetItemsProcessed(state.iterations() * kCurves);
}
BENCHMARK(BM_CurveRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
