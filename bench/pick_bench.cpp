// Picking in a drawing of 100 000 short lines spread over a 1000 by 1000
// area: one pick near a line with the region-grid culling of the main
// tree's children, beside the same pick with the culling off (every
// child's extents tested).  Both walks visit the root's children once;
// the culled one skips most of them by their cell masks.  The counters
// give nanoseconds per root child and, in the paired benchmark, the ratio
// of the culled pick's time to the full walk's, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>

#include "geometry/pick.h"
#include "modlx40.h"

namespace {

constexpr int kLines = 100000;

struct Scene {
  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  GraphicRecord* root = nullptr;
  GraphicRecord* result = nullptr;
  VertexRecord* point = nullptr;
  VertexRecord* out = nullptr;
  Scene() {
    app = AppNewEx(nullptr, nullptr, "", nullptr, "bench", 0, nullptr, nullptr);
    drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    root = GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
    DrawingSetGraphic(drawing, root);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (int i = 0; i < kLines; ++i) {
      // A 316 by 317 lattice with a step of about 3.16 units.
      const double x = (i % 316) * 3.1623, y = (i / 316) * 3.1623;
      GraphicRecord* g = GraphicNewEx(app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
      VertexSet(v, x, y, 0);
      GraphicVertexAdd(g, v);
      VertexSet(v, x + 1, y + 1, 0);
      GraphicVertexAdd(g, v);
      GraphicAdd(root, g);
    }
    VertexDispose(&v);
    result = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    // Near the middle of line 158 + 316 * 158.
    point = VertexNewEx(158 * 3.1623 + 0.5, 158 * 3.1623 + 0.55, 0);
    out = VertexNewEx(0, 0, 0);
  }
  ~Scene() {
    VertexDispose(&point);
    VertexDispose(&out);
    GraphicDispose(&result);
    DrawingDispose(&drawing);
    AppDispose(&app);
  }
  double Pick() {
    GraphicRecord* hit = nullptr;
    return GraphicGetDistanceEx2(root, point, nullptr, out, result, &hit, 0.2, PICK_ALL_KINDS | PICK_ALL_GRAPHICS,
                                 0, 0);
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void Run(benchmark::State& state, bool culled) {
  Scene& s = TheScene();
  qv::engine::SetPickRegionCulling(culled);
  for (auto _ : state) benchmark::DoNotOptimize(s.Pick());
  qv::engine::SetPickRegionCulling(true);
  state.counters["ns_per_child"] =
      benchmark::Counter(static_cast<double>(kLines), benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_PickCulled(benchmark::State& state) { Run(state, true); }
void BM_PickFullWalk(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_PickCulled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PickFullWalk)->Unit(benchmark::kMicrosecond);

// Both picks alternately in one loop: the ratio culled / full.
void BM_PickCulledToFullRatio(benchmark::State& state) {
  Scene& s = TheScene();
  double culled = 0, full = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    qv::engine::SetPickRegionCulling(true);
    benchmark::DoNotOptimize(s.Pick());
    auto t1 = std::chrono::steady_clock::now();
    qv::engine::SetPickRegionCulling(false);
    benchmark::DoNotOptimize(s.Pick());
    auto t2 = std::chrono::steady_clock::now();
    culled += std::chrono::duration<double, std::nano>(t1 - t0).count();
    full += std::chrono::duration<double, std::nano>(t2 - t1).count();
  }
  qv::engine::SetPickRegionCulling(true);
  const double n = static_cast<double>(state.iterations());
  state.counters["culled_ns_per_child"] = culled / n / kLines;
  state.counters["full_ns_per_child"] = full / n / kLines;
  state.counters["ratio"] = full > 0 ? culled / full : 0;
}
BENCHMARK(BM_PickCulledToFullRatio)->Unit(benchmark::kMicrosecond);

}  // namespace
