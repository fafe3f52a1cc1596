// The Object Trim tool trimming a line crossed by 10 000 selected cutting
// edges (the click on the line between two of them, undone untimed after
// each round), beside the bare loop of GetIntersections of that line with
// every edge in the same run.  The trim should take at most 1.5 times the
// bare loop.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "toolhost.h"

namespace {

constexpr int kEdges = 10000;

GraphicRecord* NewLine(double x1, double y1, double x2, double y2) {
  GraphicRecord* g = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  VertexRecord* v = VertexNewEx(x1, y1, 0);
  GraphicVertexAdd(g, v);
  VertexSet(v, x2, y2, 0);
  GraphicVertexAdd(g, v);
  VertexDispose(&v);
  return g;
}

void Clear(GraphicRecord* g) {
  uintptr_t it = 0;
  while (GraphicRecord* c = GraphicFirst(g, &it, 0, -1)) GraphicDispose(&c);
  while (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0xFFFF)) VertexDispose(&v);
}

struct Scene {
  std::unique_ptr<qv::toolhost::ToolHost> host;
  qv::toolhost::ToolPlugin plugin;
  GraphicRecord* line = nullptr;
  std::vector<GraphicRecord*> edges;
  Scene() {
    host = std::make_unique<qv::toolhost::ToolHost>();
    plugin = host->Load("EDITTOOLS40");
    for (int i = 0; i < kEdges; ++i) {
      const double x = 50.0 * (i + 0.5) / kEdges;
      edges.push_back(GraphicAdd(host->root, NewLine(x, -5, x, 5)));
    }
    line = GraphicAdd(host->root, NewLine(0, 0, 50, 0));
    GraphicSetTreeIDs(host->root, host->drawing);
    host->UpdateWindow();
    // The first edge by a click, the others selected as the Shift clicks would.
    host->Start(plugin, 2, nullptr, plugin.first_id);
    host->Point(50.0 * 0.5 / kEdges, 4);
    for (GraphicRecord* e : edges) GraphicSetSelected(e, 4);
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

// Between edges 5000 and 5001.
constexpr double kClickX = 50.0 * 5001 / kEdges;

void BM_TrimLineAcrossEdges(benchmark::State& state) {
  Scene& s = TheScene();
  int64_t trimmed = 0;
  for (auto _ : state) {
    s.host->Point(kClickX, 0);
    state.PauseTiming();
    trimmed += (prGraphicGetFlags(s.line) & GRAPHIC_NORMAL) == 0;
    UndoEngineUndo(s.host->drawing);
    state.ResumeTiming();
  }
  if (trimmed != state.iterations()) state.SkipWithError("a trim did not happen");
  state.SetItemsProcessed(state.iterations() * kEdges);
}
BENCHMARK(BM_TrimLineAcrossEdges)->Unit(benchmark::kMillisecond);

void BM_BareIntersectionLoop(benchmark::State& state) {
  Scene& s = TheScene();
  GraphicRecord* found = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  VertexRecord* near = VertexNewEx(kClickX, 0, 0);
  int64_t crossings = 0;
  for (auto _ : state) {
    for (GraphicRecord* e : s.edges) {
      GetIntersections(s.line, e, near, nullptr, nullptr, found, 1e38);
      crossings += GraphicVertexCount(found, 0, 0xFFFF);
      Clear(found);
    }
  }
  if (crossings != state.iterations() * kEdges) state.SkipWithError("a crossing was missed");
  VertexDispose(&near);
  GraphicDispose(&found);
  state.SetItemsProcessed(state.iterations() * kEdges);
}
BENCHMARK(BM_BareIntersectionLoop)->Unit(benchmark::kMillisecond);

}  // namespace
