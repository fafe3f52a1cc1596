// The command library's cost per command: 10 000 DwgLineSingle into a
// drawing of N graphics, beside the same lines made with GraphicNewEx, two
// GraphicVertexAdd and GraphicAdd in the same run.  The command adds its
// context, undo record, style tree and redraw; its cost per line must stay
// flat in the drawing's size.
//
// Figures (callgrind, one command): 30 000 -> 8 300 instructions (the
// engine line about 790) once the default tree writes no defaults already
// in place (only an empty text is stored again, as before), a plain graphic
// like the last one takes the last result of the variables, and the
// style's tree is found again while its tables are unchanged; the same at
// 1000 and 100 000 graphics.  Medians of 7 repetitions on a loaded 8-core
// machine: 8-17 ms for 10 000 commands beside 0.6-1.1 ms (13-25 times,
// mostly 13-17); before those changes 30 ms beside 0.6 ms (about 50 times).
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
  // Takes the lines of a round out again (untimed), with the tool host's
  // log of the callbacks (two notes of the default tree per command) that
  // only the test host keeps.
  void Drop(std::vector<GraphicRecord*>& made) {
    host.notes.clear();
    UndoEngineClear(host.drawing);
    for (GraphicRecord*& g : made) GraphicDispose(&g);
    made.clear();
  }
};

// Runs rounds of kLines made by `line` and dropped again, the first one
// untimed: the timed rounds find the heap already grown to a round's size
// (else the first one in a fresh process clears new pages for it).
template <class Line>
void Rounds(benchmark::State& state, Filled& d, Line line) {
  std::vector<GraphicRecord*> made;
  made.reserve(kLines);
  for (int i = 0; i < kLines; ++i) made.push_back(line(i));
  d.Drop(made);
  for (auto _ : state) {
    for (int i = 0; i < kLines; ++i) made.push_back(line(i));
    state.PauseTiming();
    d.Drop(made);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_DwgLineSingle(benchmark::State& state) {
  Filled d(static_cast<int>(state.range(0)));
  ApiErrorRecord error{};
  Rounds(state, d, [&](int i) {
    GraphicRecord* g = nullptr;
    const double x = i % 80, y = i % 60;
    DwgLineSingle(nullptr, x, y, 0, x + 1, y + 1, 0, &g, &error);
    return g;
  });
}

void BM_EngineLine(benchmark::State& state) {
  Filled d(static_cast<int>(state.range(0)));
  Rounds(state, d, [&](int i) { return d.Add(i % 80, i % 60); });
}

BENCHMARK(BM_DwgLineSingle)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_EngineLine)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
