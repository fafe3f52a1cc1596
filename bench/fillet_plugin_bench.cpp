// The fillet tool's "Multiline" (every corner of a polyline at once) on
// zigzags of 1 000 and 10 000 vertices in the same run: the tool started,
// the first pick, the local-menu command.  Items are corners: the cost per
// corner at 10 000 should be at most 1.5 times that at 1 000.  Beside it the
// bare engine work the command is made of (one arc per corner and the new
// polyline added to the drawing) as the baseline; the chamfer's
// "Multiline" on the same zigzags at the end.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "tool_bench_scene.h"

namespace {

struct Scene : toolbench::ToolScene {
  Scene() : ToolScene("XTRATOOLS40") {}
  // An emptied drawing with a zigzag of n vertices over x 0..50 (right-angled turns).
  double Zigzag(int n) {
    Empty();
    const double step = 50.0 / (n - 1);
    GraphicRecord* g = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (int i = 0; i < n; ++i) {
      VertexSet(v, step * i, (i % 2) * step, 0);
      GraphicVertexAdd(g, v);
    }
    VertexDispose(&v);
    GraphicAdd(host->root, g);
    GraphicSetTreeIDs(g, host->drawing);
    return step;
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void BM_MultilineEveryCorner(benchmark::State& state) {
  Scene& s = TheScene();
  const int n = static_cast<int>(state.range(0));
  int64_t arcs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const double step = s.Zigzag(n);
    s.host->Start(s.plugin, 6, nullptr, s.plugin.first_id);
    const std::string radius = std::to_string(step / 5);
    s.host->Type(500, radius.c_str());
    state.ResumeTiming();
    s.host->Point(step / 2, step / 2);
    s.host->ChooseMenu(0, s.host->LocalMenu()[0].command);
    state.PauseTiming();
    arcs += GraphicCount(s.host->root, 0, 1) - 1;
    state.ResumeTiming();
  }
  if (arcs != static_cast<int64_t>(n - 2) * state.iterations()) state.SkipWithError("not every corner was rounded");
  state.SetItemsProcessed(static_cast<int64_t>(n - 2) * state.iterations());
}
BENCHMARK(BM_MultilineEveryCorner)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The baseline: the same number of arcs and one polyline of the same
// vertices made and added by the engine directly, in one undo record.
void BM_BareArcsAndPolyline(benchmark::State& state) {
  Scene& s = TheScene();
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    const double step = s.Zigzag(n);
    state.ResumeTiming();
    UndoEngineStartRecord(s.host->drawing, "Bare");
    GraphicRecord* line = GraphicNewEx(s.host->app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (int i = 0; i < 2 * (n - 1); ++i) {
      VertexSet(v, step * i / 2, 0, 0);
      GraphicVertexAdd(line, v);
    }
    VertexDispose(&v);
    GraphicAdd(s.host->root, line);
    UndoEngineAddGraphic(s.host->drawing, line);
    for (int i = 1; i + 1 < n; ++i) {
      GraphicRecord* arc = GraphicNewEx(s.host->app, 0, GRAPHIC_KIND_ARC, nullptr, 1);
      ArcSetXYRSE(arc, step * i, 0, 0, step / 5, 0, 1);
      GraphicAdd(s.host->root, arc);
      UndoEngineAddGraphic(s.host->drawing, arc);
      GraphicDrawEx2(arc, nullptr, s.host->view, 1, 1);
    }
    UndoEngineEndRecord(s.host->drawing);
  }
  state.SetItemsProcessed(static_cast<int64_t>(n - 2) * state.iterations());
}
BENCHMARK(BM_BareArcsAndPolyline)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The chamfer's "Multiline" on the same zigzags: every corner cut by two
// distances, one new vertex per corner written into the replacing copy.
void BM_ChamferMultilineEveryCorner(benchmark::State& state) {
  Scene& s = TheScene();
  const int n = static_cast<int>(state.range(0));
  bool every = true;
  for (auto _ : state) {
    state.PauseTiming();
    const double step = s.Zigzag(n);
    s.host->Start(s.plugin, 0, nullptr, s.plugin.first_id);
    const std::string distance = std::to_string(step / 5);
    s.host->Type(500, distance.c_str());
    s.host->Type(501, distance.c_str());
    state.ResumeTiming();
    s.host->Point(step / 2, step / 2);
    s.host->ChooseMenu(0, s.host->LocalMenu()[0].command);
    state.PauseTiming();
    uintptr_t it = 0;
    GraphicRecord* result = GraphicFirst(s.host->root, &it, 0, 1);
    every = every && result && GraphicVertexCount(result, 0, 0xFFFF) == 2 * n - 2;
    state.ResumeTiming();
  }
  if (!every) state.SkipWithError("not every corner was chamfered");
  state.SetItemsProcessed(static_cast<int64_t>(n - 2) * state.iterations());
}
BENCHMARK(BM_ChamferMultilineEveryCorner)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Its baseline: the zigzag copied by the engine, the copy given one more
// vertex per corner, added to the drawing in one undo record and drawn.
void BM_BareChamferedCopy(benchmark::State& state) {
  Scene& s = TheScene();
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    const double step = s.Zigzag(n);
    uintptr_t it = 0;
    GraphicRecord* zigzag = GraphicFirst(s.host->root, &it, 0, 1);
    state.ResumeTiming();
    UndoEngineStartRecord(s.host->drawing, "Bare");
    GraphicRecord* copy = GraphicCopyEx(zigzag, nullptr, 0, 7);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (int i = 0; i < n - 2; ++i) GraphicVertexAdd(copy, v);
    uintptr_t vi = 0;
    int k = 0;
    for (VertexRecord* p = GraphicVertexFirst(copy, &vi, 0, 0xFFFF); p; p = GraphicVertexNext(copy, &vi, 0, 0xFFFF)) {
      VertexSet(p, step * k / 2, (k % 2) * step, 0);
      ++k;
    }
    VertexDispose(&v);
    GraphicSetNormal(zigzag, 0);
    GraphicAdd(s.host->root, copy);
    UndoEngineAddGraphic(s.host->drawing, zigzag);
    UndoEngineAddGraphic(s.host->drawing, copy);
    GraphicDrawEx2(copy, nullptr, s.host->view, 1, 1);
    UndoEngineEndRecord(s.host->drawing);
  }
  state.SetItemsProcessed(static_cast<int64_t>(n - 2) * state.iterations());
}
BENCHMARK(BM_BareChamferedCopy)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
