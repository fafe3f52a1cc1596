// One drag step of the single line tool (erase the rubber band, move the
// end, draw it again, mark the fields) with 100 000 lines in the drawing,
// beside XOR-drawing one line twice into the same view in the same run:
// the drag step should cost at most 2 times the two XOR draws.
#include <benchmark/benchmark.h>

#include <memory>

#include "line_grid.h"
#include "toolhost.h"

namespace {

constexpr int kGraphics = 100000;

struct Scene {
  std::unique_ptr<qv::toolhost::ToolHost> host;
  qv::toolhost::ToolPlugin plugin;
  GraphicRecord* line = nullptr;
  Scene() {
    host = std::make_unique<qv::toolhost::ToolHost>();
    bench::AddLineGrid(*host, kGraphics);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    // The baseline's line, outside the tree as a rubber band is.
    line = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexSet(v, 10, 10, 0);
    GraphicVertexAdd(line, v);
    VertexSet(v, 40, 30, 0);
    GraphicVertexAdd(line, v);
    GraphicAttach(line, host->drawing);
    VertexDispose(&v);
    plugin = host->Load("STROKETOOLS40");
    ViewportAttachDC(host->view);
  }
  ~Scene() {
    ViewportDetachDC(host->view);
    GraphicDispose(&line);
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void BM_XorLineTwice(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    GraphicDrawEx2(s.line, nullptr, s.host->view, 4, 1);
    GraphicDrawEx2(s.line, nullptr, s.host->view, 4, 1);
  }
}
BENCHMARK(BM_XorLineTwice);

void BM_LineDragStep(benchmark::State& state) {
  Scene& s = TheScene();
  if (!s.plugin.handle || !s.host->Start(s.plugin, 0)) {
    state.SkipWithError("STROKETOOLS40 not loaded");
    return;
  }
  s.host->Point(10, 10);
  int k = 0;
  for (auto _ : state) {
    ++k;
    benchmark::DoNotOptimize(s.host->Drag(40 + (k & 1), 30));
  }
  s.host->End();
}
BENCHMARK(BM_LineDragStep);

}  // namespace
