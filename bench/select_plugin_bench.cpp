// The Select tool in a drawing of 100 000 lines, each beside its bare engine
// work in the same run: a click pick (press and release on a line) beside
// the continued GraphicGetDistanceEx walk over the root, and a window over
// half of the lines beside GraphicInPolyline and GraphicSetSelected on each.
// Each tool operation should cost at most 1.5 times its baseline.
#include <benchmark/benchmark.h>

#include <memory>

#include "line_grid.h"
#include "toolhost.h"
#include "win/window.h"

namespace {

constexpr int kGraphics = 100000;

struct Scene {
  std::unique_ptr<qv::toolhost::ToolHost> host;
  qv::toolhost::ToolPlugin plugin;
  GraphicRecord* window = nullptr;
  Scene() {
    host = std::make_unique<qv::toolhost::ToolHost>();
    bench::AddLineGrid(*host, kGraphics);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    // The left half of the lines (x below 40), as the tool's window would be.
    window = GraphicNewEx(nullptr, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
    const double corners[5][2] = {{-1, -1}, {39.95, -1}, {39.95, 61}, {-1, 61}, {-1, -1}};
    for (const auto& c : corners) {
      VertexSet(v, c[0], c[1], 0);
      GraphicVertexAdd(window, v);
    }
    GraphicSetClosed(window, 1);
    VertexDispose(&v);
    plugin = host->Load("PICKTOOLS40");
    if (plugin.handle) host->Start(plugin, 0, nullptr, plugin.first_id);
    host->UpdateWindow();
  }
  ~Scene() { GraphicDispose(&window); }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void BM_BareDistanceWalk(benchmark::State& state) {
  Scene& s = TheScene();
  VertexRecord* point = VertexNewEx(40.05, 30.05, 0);
  VertexRecord* nearest = VertexNewEx(0, 0, 0);
  GraphicRecord* scratch = GraphicNewEx(nullptr, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  const double aperture = ViewportDistanceWtoE(s.host->view, 10, 'X');
  for (auto _ : state) {
    GraphicRecord* continuation = nullptr;
    GraphicRecord* hit = nullptr;
    int hits = 0;
    while (GraphicGetDistanceEx(s.host->root, &continuation, point, nullptr, nearest, scratch, &hit, aperture, 0x8FF,
                                0, 1) >= 0)
      ++hits;
    benchmark::DoNotOptimize(hits);
  }
  VertexDispose(&point);
  VertexDispose(&nearest);
  GraphicDispose(&scratch);
}
BENCHMARK(BM_BareDistanceWalk);

void BM_SelectClick(benchmark::State& state) {
  Scene& s = TheScene();
  if (!s.host->dragger) {
    state.SkipWithError("PICKTOOLS40 not loaded");
    return;
  }
  // Two lines far apart in turn: each click deselects one and selects the other.
  const double at[2][2] = {{40.05, 30.05}, {20.05, 10.13}};
  int k = 0;
  for (auto _ : state) {
    const double* p = at[++k & 1];
    s.host->Point(p[0], p[1], 1);
    benchmark::DoNotOptimize(s.host->Point(p[0], p[1], 0));
    ValidateRect(s.host->view_window, nullptr);  // the host's paint
  }
}
BENCHMARK(BM_SelectClick);

void BM_BareInPolylineAndSelect(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    uintptr_t it = 0;
    for (GraphicRecord* g = GraphicFirst(s.host->root, &it, 0, 1); g; g = GraphicNext(s.host->root, &it, 0, 1))
      GraphicSetSelected(g, GraphicInPolyline(g, s.window, 1));
  }
}
BENCHMARK(BM_BareInPolylineAndSelect);

void BM_SelectWindowOverHalf(benchmark::State& state) {
  Scene& s = TheScene();
  if (!s.host->dragger) {
    state.SkipWithError("PICKTOOLS40 not loaded");
    return;
  }
  // The same window again and again: the graphics inside are selected (and
  // drawn) the first time, the others stay as they are.
  for (auto _ : state) {
    s.host->Point(-1, -1, 1);
    s.host->Drag(39.95, 61, 1);
    benchmark::DoNotOptimize(s.host->Point(39.95, 61, 0));
    ValidateRect(s.host->view_window, nullptr);
  }
}
BENCHMARK(BM_SelectWindowOverHalf);

}  // namespace
