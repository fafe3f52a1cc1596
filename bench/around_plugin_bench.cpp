// Mirror Copy, Select by Fence and Align Line through the tool host, each
// beside its baseline in the same run: the mirror copy of 100 000 selected
// lines beside the bare loop of GraphicCopyEx, GraphicAdd,
// GraphicSetSelected, GraphicDrawEx2 and UndoEngineAddGraphic (at most 1.3
// times); the fence finish over 100 000 lines, half of them inside, beside
// bare GraphicInPolyline calls with the same selection changes and draws (at
// most 1.5 times); the align of 10 000 selected lines beside that of 1 000
// (the time per line within 1.5 times).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "pick_scene.h"

namespace {

constexpr int kLines = 100000;  // the grid runs over x 0..80, y 0..60

using Scene = bench::PickScene;

// The normal graphics of the root.
std::vector<GraphicRecord*> Normal(Scene& s) {
  std::vector<GraphicRecord*> all;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(s.host->root, &it, 0, 1); g; g = GraphicNext(s.host->root, &it, 0, 1)) all.push_back(g);
  return all;
}

// The mirror in the vertical x = 100.
Matrix* MirrorMatrix() {
  VertexRecord* centre = VertexNewEx(100, 0, 0);
  VertexRecord* factors = VertexNewEx(-1, 1, 1);
  Matrix* m = MatrixScaleEx(nullptr, factors, centre);
  VertexDispose(&centre);
  VertexDispose(&factors);
  return m;
}

void BM_BareMirrorCopy(benchmark::State& state) {
  Scene s(kLines);
  const std::vector<GraphicRecord*> sources = Normal(s);
  Matrix* m = MirrorMatrix();
  Viewport* view = s.host->ActiveView();
  for (auto _ : state) {
    UndoEngineStartRecord(s.host->drawing, "Mirror Copy");
    for (GraphicRecord* g : sources) {
      GraphicRecord* c = GraphicCopyEx(g, m, 0, 5);
      GraphicAdd(s.host->root, c);
      GraphicSetSelected(c, 0);
      GraphicDrawEx2(c, nullptr, view, 1, 1);
      UndoEngineAddGraphic(s.host->drawing, c);
    }
    UndoEngineEndRecord(s.host->drawing);
    state.PauseTiming();
    s.Clear(kLines);
    state.ResumeTiming();
  }
  MatrixDispose(&m);
}
BENCHMARK(BM_BareMirrorCopy)->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_MirrorCopyTool(benchmark::State& state) {
  Scene s(kLines);
  s.SelectAll();
  for (auto _ : state) {
    state.PauseTiming();
    s.host->StartTool(s.plugin, 8);
    s.host->Point(100, 0, 1);
    s.host->Drag(100, 10, 0);
    state.ResumeTiming();
    benchmark::DoNotOptimize(s.host->Point(100, 10, 1));
    state.PauseTiming();
    s.host->ApplyAnswer(0x4000);
    s.Clear(kLines);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MirrorCopyTool)->Unit(benchmark::kMillisecond)->Iterations(6);

// The fence: the left half of the grid, every line wholly inside or outside.
constexpr double kFence[4][2] = {{-1, -1}, {39.95, -1}, {39.95, 61}, {-1, 61}};

void Deselect(Scene& s) {
  for (GraphicRecord* g : Normal(s)) GraphicSetSelected(g, 0);
}

void BM_BareFenceTest(benchmark::State& state) {
  Scene s(kLines);
  GraphicRecord* fence = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  VertexRecord* v = VertexNewEx(0, 0, 0);
  for (const auto& p : kFence) {
    VertexSet(v, p[0], p[1], 0);
    GraphicVertexAdd(fence, v);
  }
  VertexSet(v, kFence[0][0], kFence[0][1], 0);
  GraphicVertexAdd(fence, v);
  GraphicSetClosed(fence, 1);
  VertexDispose(&v);
  Viewport* view = s.host->ActiveView();
  const std::vector<GraphicRecord*> lines = Normal(s);
  for (auto _ : state) {
    int64_t changed = 0;
    for (GraphicRecord* g : lines) {
      const bool inside = GraphicInPolyline(g, fence, 1) != 0;
      if (inside == (GraphicGetSelected(g) != 0)) continue;
      GraphicSetSelected(g, inside);
      GraphicDrawEx2(g, nullptr, view, 0, 1);
      ++changed;
    }
    if (changed != kLines / 2) state.SkipWithError("not half of the lines inside");
    state.PauseTiming();
    Deselect(s);
    state.ResumeTiming();
  }
  GraphicDispose(&fence);
}
BENCHMARK(BM_BareFenceTest)->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_FenceTool(benchmark::State& state) {
  Scene s(kLines);
  for (auto _ : state) {
    state.PauseTiming();
    s.host->StartTool(s.plugin, 11);
    for (const auto& p : kFence) s.host->Point(p[0], p[1], 1);
    state.ResumeTiming();
    benchmark::DoNotOptimize(s.host->DoubleClick());
    state.PauseTiming();
    if (GraphicCount(s.host->root, 0, 5) != kLines / 2) state.SkipWithError("not half of the lines selected");
    s.host->ApplyAnswer(0x6030);
    Deselect(s);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FenceTool)->Unit(benchmark::kMillisecond)->Iterations(6);

// Align of `n` selected lines onto the line y = -5; reported per line.
void BM_AlignTool(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Scene s(n);
  s.SelectAll();
  for (auto _ : state) {
    state.PauseTiming();
    s.host->StartTool(s.plugin, 10);
    s.host->Point(-10, -5, 1);
    s.host->Drag(10, -5, 0);
    state.ResumeTiming();
    benchmark::DoNotOptimize(s.host->Point(10, -5, 1));
    state.PauseTiming();
    s.host->ApplyAnswer(0x4000);
    UndoEngineClear(s.host->drawing);
    state.ResumeTiming();
  }
  state.counters["per_line_us"] =
      benchmark::Counter(static_cast<double>(n) * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
}
BENCHMARK(BM_AlignTool)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

BENCHMARK_MAIN();
