// The BASIC machine's speed: a For loop of 1 000 000 Long additions, run
// only (compiled once), beside the same loop in C++.  The target is at
// most 100 times the C++ loop.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "enable/enable.h"

namespace {

constexpr int32_t kCount = 1000000;

const char* kLoop =
    "Sub Main()\n"
    "Dim s As Long, k As Long, i As Long\n"
    "k = 3\n"
    "For i = 1 To 1000000\n"
    "s = s + k\n"
    "Next\n"
    "End Sub\n";

void BM_BasicForLoopOfLongAdditions(benchmark::State& state) {
  void* ctx = nullptr;
  enaCreateContext("bench", nullptr, 0, &ctx);
  enaAppendText(ctx, kLoop);
  if (enaCompile(ctx) != 0) {
    state.SkipWithError("the loop does not compile");
    return;
  }
  for (auto _ : state) {
    if (enaExecute(ctx) != 0) state.SkipWithError("the loop fails");
  }
  state.SetItemsProcessed(state.iterations() * kCount);
  enaFreeContext(ctx);
}
BENCHMARK(BM_BasicForLoopOfLongAdditions)->Unit(benchmark::kMillisecond);

// The baseline: the same additions in C++, the sum kept from folding away.
void BM_CppForLoopOfLongAdditions(benchmark::State& state) {
  int32_t k = 3;
  benchmark::DoNotOptimize(k);
  for (auto _ : state) {
    int32_t s = 0;
    for (int32_t i = 1; i <= kCount; ++i) {
      s += k;
      benchmark::DoNotOptimize(s);
    }
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_CppForLoopOfLongAdditions)->Unit(benchmark::kMillisecond);

}  // namespace
