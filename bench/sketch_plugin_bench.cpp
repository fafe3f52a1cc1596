// The sketch tool sampling pointer moves while the button is held: one
// sketch of 1 000 and one of 100 000 moves in the same run (items are
// moves: the cost per move of the long sketch should stay within 1.5 times
// that of the short one, so no sample walks the vertex ring), beside
// 100 000 bare GraphicVertexAdd calls on one graphic.
#include <benchmark/benchmark.h>

#include <memory>

#include "toolhost.h"

namespace {

struct Scene {
  std::unique_ptr<qv::toolhost::ToolHost> host;
  qv::toolhost::ToolPlugin plugin;
  Scene() {
    host = std::make_unique<qv::toolhost::ToolHost>();
    plugin = host->Load("TWINTOOLS40");
    host->Start(plugin, 10, nullptr, plugin.first_id);
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

// A zigzag inside the view, every position new.
double X(int64_t i) { return 5 + (i % 500) * 0.1; }
double Y(int64_t i) { return 5 + (i / 500) * 0.002 + (i % 2) * 0.05; }

void BM_SketchMoves(benchmark::State& state) {
  Scene& s = TheScene();
  const int64_t n = state.range(0);
  for (auto _ : state) {
    s.host->Point(X(0), Y(0), 1);
    for (int64_t i = 1; i <= n; ++i) s.host->Drag(X(i), Y(i), 1);
    state.PauseTiming();
    s.host->Cancel();
    UndoEngineClear(s.host->drawing);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SketchMoves)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_BareVertexAdd(benchmark::State& state) {
  const int64_t n = state.range(0);
  for (auto _ : state) {
    GraphicRecord* g = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 1);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (int64_t i = 0; i < n; ++i) {
      VertexSet(v, X(i), Y(i), 0);
      benchmark::DoNotOptimize(GraphicVertexAdd(g, v));
    }
    VertexDispose(&v);
    state.PauseTiming();
    GraphicDispose(&g);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BareVertexAdd)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
