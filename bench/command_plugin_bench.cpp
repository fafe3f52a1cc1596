// The command library's cost per command: 10 000 DwgLineSingle into a
// drawing of N graphics, beside the same lines made with GraphicNewEx, two
// GraphicVertexAdd and GraphicAdd in the same run.  The command adds its
// context, undo record, style tree and redraw; its cost per line must stay
// flat in the drawing's size.
//
// Figures (callgrind, one command): 128 000 -> 108 000 instructions, of
// which 78 000 are the window's InvalidateRect of the redraw (the update
// region kept as a list of rectangles grows with every line never painted,
// and each call is logged); the command frame and the engine (default tree,
// variables read and written by name) 50 000 -> 29 000.  Wall clock at load
// 10: 130-180 ms for 10 000 commands beside 0.6-1.2 ms, the same at 1000
// and 100 000 graphics.
#include <benchmark/benchmark.h>

#include <vector>

#include "cmdlib/cmdlib40.h"
#include "toolhost.h"

namespace {

constexpr int kLines = 10000;

// The tool host's drawing filled with n plain lines.
struct Filled {
  qv::toolhost::ToolHost host;
  explicit Filled(int n) {
    for (int i = 0; i < n; ++i) Add(i % 80, i % 60);
    UndoEngineClear(host.drawing);
  }
  GraphicRecord* Add(double x, double y) {
    GraphicRecord* g = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 1);
    VertexRecord* v = VertexNewEx(x, y, 0);
    GraphicVertexAdd(g, v);
    VertexSet(v, x + 1, y + 1, 0);
    GraphicVertexAdd(g, v);
    VertexDispose(&v);
    GraphicAdd(host.root, g);
    return g;
  }
  // Takes the lines of a round out again (untimed).
  void Drop(std::vector<GraphicRecord*>& made) {
    UndoEngineClear(host.drawing);
    for (GraphicRecord*& g : made) GraphicDispose(&g);
    made.clear();
  }
};

void BM_DwgLineSingle(benchmark::State& state) {
  Filled d(static_cast<int>(state.range(0)));
  std::vector<GraphicRecord*> made;
  made.reserve(kLines);
  ApiErrorRecord error{};
  for (auto _ : state) {
    for (int i = 0; i < kLines; ++i) {
      GraphicRecord* g = nullptr;
      const double x = i % 80, y = i % 60;
      DwgLineSingle(nullptr, x, y, 0, x + 1, y + 1, 0, &g, &error);
      made.push_back(g);
    }
    state.PauseTiming();
    d.Drop(made);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_EngineLine(benchmark::State& state) {
  Filled d(static_cast<int>(state.range(0)));
  std::vector<GraphicRecord*> made;
  made.reserve(kLines);
  for (auto _ : state) {
    for (int i = 0; i < kLines; ++i) made.push_back(d.Add(i % 80, i % 60));
    state.PauseTiming();
    d.Drop(made);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}

BENCHMARK(BM_DwgLineSingle)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_EngineLine)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
