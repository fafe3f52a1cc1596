// An application with 1, 10 and 100 drawings open: a regen-method
// forwarder costs the same however many drawings (and so tables) there
// are, and a walk over the global table chain costs the same per table.
// The one-drawing case is the baseline of each pair.
#include <benchmark/benchmark.h>

#include <vector>

#include "modlx40.h"

namespace {

struct OpenDrawings {
  AppRecord* app = nullptr;
  std::vector<DrawingRecord*> drawings;
  explicit OpenDrawings(int64_t n) {
    app = AppNewEx(nullptr, nullptr, "", nullptr, "bench", 0, nullptr, nullptr);
    for (int64_t i = 0; i < n; ++i) drawings.push_back(AppDrawingNewEx(app, 0, nullptr, nullptr));
  }
  ~OpenDrawings() {
    for (DrawingRecord*& d : drawings) DrawingDispose(&d);
    AppDispose(&app);
  }
};

void BM_RegenForwarder(benchmark::State& state) {
  OpenDrawings open(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(RegenMethodCount(open.app));
    benchmark::DoNotOptimize(RegenMethodFromName(open.app, "NoSuchKind"));
  }
}

void BM_WalkTableChain(benchmark::State& state) {
  OpenDrawings open(state.range(0));
  int64_t tables = 0;
  for (auto _ : state) {
    uintptr_t it = 0;
    int64_t n = 0;
    for (TableRecord* t = TableFirst(&it); t; t = TableNext(&it)) ++n;
    benchmark::DoNotOptimize(n);
    tables = n;
  }
  // Items read as tables visited.
  state.SetItemsProcessed(state.iterations() * tables);
}

BENCHMARK(BM_RegenForwarder)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_WalkTableChain)->Arg(1)->Arg(10)->Arg(100)->Arg(300);

}  // namespace
