// The Select tool's copies and moves through the tool host, each beside the
// bare engine loop in the same run: an array copy of 1 000 selected lines to
// 100 positions beside GraphicCopyEx, GraphicAdd and UndoEngineAddGraphic for
// the same copies, and a move of 100 000 selected lines by the reference
// grip beside GraphicCopyEx, GraphicInsert and UndoEngineAddGraphic of every
// line (and beside that loop with the one repaint of the view the commit
// asks for).  Each tool operation should cost at most 1.5 times its baseline.
#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <vector>

#include "pick_scene.h"
#include "toolhost.h"
#include "win/window.h"

namespace {

using Scene = bench::PickScene;

void BM_BareArrayCopy(benchmark::State& state) {
  Scene s(1000);
  std::vector<GraphicRecord*> sources;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(s.host->root, &it, 0, 1); g; g = GraphicNext(s.host->root, &it, 0, 1))
    sources.push_back(g);
  VertexRecord* by = VertexNewEx(0, 0, 0);
  for (auto _ : state) {
    UndoEngineStartRecord(s.host->drawing, "Array Copy");
    for (int k = 1; k < 100; ++k) {
      VertexSet(by, (k % 10) * 42.0, (k / 10) * 32.0, 0);
      Matrix* m = MatrixOffsetEx(nullptr, by);
      for (GraphicRecord* g : sources) {
        GraphicRecord* c = GraphicCopyEx(g, m, 0, 5);
        GraphicAdd(s.host->root, c);
        UndoEngineAddGraphic(s.host->drawing, c);
      }
      MatrixDispose(&m);
    }
    UndoEngineEndRecord(s.host->drawing);
    state.PauseTiming();
    s.Clear(1000);
    state.ResumeTiming();
  }
  VertexDispose(&by);
}
BENCHMARK(BM_BareArrayCopy)->Unit(benchmark::kMillisecond);

void BM_ArrayCopyTool(benchmark::State& state) {
  Scene s(1000);
  s.SelectAll();
  for (auto _ : state) {
    s.host->StartTool(s.plugin, 3);
    const int32_t first = s.plugin.Get<int32_t (*)(void*)>("EDDmyfirstIDis")(s.host->dragger);
    s.host->Type(first + 2, "10");
    s.host->Type(first + 3, "10");
    s.host->Drag(82, 62, 0);
    benchmark::DoNotOptimize(s.host->Point(82, 62, 1));
    state.PauseTiming();
    s.host->ApplyAnswer(0x4000);
    s.Clear(1000);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ArrayCopyTool)->Unit(benchmark::kMillisecond);

// The bare move of every line by (1, 0): the lines are gathered first, as
// the tool gathers its selection (the walk reads ahead, so a copy inserted
// behind the graphic it is at would shift it by one).
size_t MoveAll(Scene& s, const Matrix* m, std::vector<GraphicRecord*>& lines) {
  UndoEngineStartRecord(s.host->drawing, "Move");
  lines.clear();
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(s.host->root, &it, 0, 1); g; g = GraphicNext(s.host->root, &it, 0, 1))
    lines.push_back(g);
  for (GraphicRecord* g : lines) {
    GraphicRecord* c = GraphicCopyEx(g, m, 0, 7);
    GraphicAttach(c, s.host->drawing);
    GraphicInsert(s.host->root, g, c);
    GraphicSetNormal(g, 0);
    UndoEngineAddGraphic(s.host->drawing, g);
    UndoEngineAddGraphic(s.host->drawing, c);
  }
  UndoEngineEndRecord(s.host->drawing);
  return lines.size();
}

// With the one repaint of the view a committed move asks for when `repaint`.
// Each run starts with one untimed round, as the tool's does: the first
// copies of a run fault their pages in.
void BareMove(benchmark::State& state, bool repaint) {
  Scene s(100000);
  VertexRecord* by = VertexNewEx(1, 0, 0);
  Matrix* m = MatrixOffsetEx(nullptr, by);
  std::vector<GraphicRecord*> lines;
  MoveAll(s, m, lines);
  s.Forget();
  for (auto _ : state) {
    if (MoveAll(s, m, lines) != 100000) state.SkipWithError("not every line moved");
    if (repaint) {
      InvalidateRect(s.host->view_window, nullptr, TRUE);
      UpdateWindow(s.host->view_window);
    }
    state.PauseTiming();
    s.Forget();
    state.ResumeTiming();
  }
  MatrixDispose(&m);
  VertexDispose(&by);
}

void BM_BareMove(benchmark::State& state) { BareMove(state, false); }
BENCHMARK(BM_BareMove)->Unit(benchmark::kMillisecond)->Iterations(8);
void BM_BareMoveAndRepaint(benchmark::State& state) { BareMove(state, true); }
BENCHMARK(BM_BareMoveAndRepaint)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_MoveByReferenceGrip(benchmark::State& state) {
  Scene s(100000);
  VertexRecord* v = VertexNewEx(0, 0, 0);
  s.SelectAll();
  const auto move = [&] {
    s.plugin.Get<int32_t (*)(void*, VertexRecord*)>("EDDGetRefPoint")(s.host->dragger, v);
    const double rx = VertexGetX(v), ry = VertexGetY(v);
    s.host->Drag(rx, ry, 0);
    return std::pair{rx, ry};
  };
  const auto [wx, wy] = move();
  s.host->Point(wx, wy, 1);
  s.host->Drag(wx + 1, wy, 1);
  s.host->Point(wx + 1, wy, 0);
  s.Forget();
  for (auto _ : state) {
    state.PauseTiming();
    const auto [rx, ry] = move();
    state.ResumeTiming();
    s.host->Point(rx, ry, 1);
    s.host->Drag(rx + 1, ry, 1);
    benchmark::DoNotOptimize(s.host->Point(rx + 1, ry, 0));
    state.PauseTiming();
    s.Forget();
    state.ResumeTiming();
  }
  VertexDispose(&v);
}
BENCHMARK(BM_MoveByReferenceGrip)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace

BENCHMARK_MAIN();
