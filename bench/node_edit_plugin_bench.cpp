// The node edit tool moving one node of a polyline of 10 000 and of 100 000
// vertices in the same run: the tool started on the selected polyline (its
// handles built), the press on the last node, a drag and the second click
// that replaces the polyline.  Items are vertices: the cost per vertex at
// 100 000 should be at most 1.5 times that at 10 000.
#include <benchmark/benchmark.h>

#include "tool_bench_scene.h"

namespace {

struct Scene : toolbench::ToolScene {
  Scene() : ToolScene("KNOTTOOLS40") {}
  // A fresh selected zigzag of n vertices over x 0..50 in an emptied drawing.
  void Polyline(int n) {
    Empty();
    GraphicRecord* g = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (int i = 0; i < n; ++i) {
      VertexSet(v, 50.0 * i / (n - 1), (i % 2) * 5.0, 0);
      GraphicVertexAdd(g, v);
    }
    VertexDispose(&v);
    GraphicAdd(host->root, g);
    GraphicSetTreeIDs(g, host->drawing);
    GraphicSetSelected(g, 1);
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void BM_MoveOneNode(benchmark::State& state) {
  Scene& s = TheScene();
  const int n = static_cast<int>(state.range(0));
  const double last_y = ((n - 1) % 2) * 5.0;
  int64_t moved = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.Polyline(n);
    state.ResumeTiming();
    s.host->Start(s.plugin, 0, nullptr, s.plugin.first_id);
    s.host->Point(50, last_y, 0);
    s.host->Drag(55, last_y + 5);
    moved += s.host->Point(60, last_y + 10, 0) == 0x61;
  }
  if (moved != state.iterations()) state.SkipWithError("a move did not commit");
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MoveOneNode)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
