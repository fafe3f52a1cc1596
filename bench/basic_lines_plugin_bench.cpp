// A BASIC script drawing 10 000 lines through QVWLineSingle (run by
// QVWBasicRun, the library loaded by the script's Declare) beside 10 000
// DwgLineSingle calls from C++ into the same tool host drawing, in the same
// run.  The script's cost over the direct calls (compile, the calls through
// the engine and the library's wrapper) should stay within twice.
#include <benchmark/benchmark.h>

#include "cmdlib/cmdlib40.h"
#include "ole/bstr.h"
#include "toolhost.h"

namespace {

constexpr int kLines = 10000;

void Clear(qv::toolhost::ToolHost& host) {
  UndoEngineClear(host.drawing);
  uintptr_t it = 0;
  while (GraphicRecord* g = GraphicFirst(host.root, &it, 0, -1)) {
    GraphicDispose(&g);
    it = 0;
  }
}

void BM_DwgLineSingleFromCpp(benchmark::State& state) {
  qv::toolhost::ToolHost host;
  ApiErrorRecord error{};
  for (auto _ : state) {
    for (int i = 0; i < kLines; ++i) {
      GraphicRecord* g = nullptr;
      const double x = i % 80, y = i % 60;
      DwgLineSingle(nullptr, x, y, 0, x + 1, y + 1, 0, &g, &error);
    }
    state.PauseTiming();
    Clear(host);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_DwgLineSingleFromCpp)->Unit(benchmark::kMillisecond);

void BM_QVWLineSingleFromBasic(benchmark::State& state) {
  qv::toolhost::ToolHost host;
  BSTR script = qv::ole::AnsiBstr(
      "Dim i As Long\n"
      "For i = 0 To 9999\n"
      "  QVWLineSingle i Mod 80, i Mod 60, 0, (i Mod 80) + 1, (i Mod 60) + 1, 0\n"
      "Next i");
  for (auto _ : state) {
    if (QVWBasicRun(script) != 0) state.SkipWithError("the script failed");
    state.PauseTiming();
    Clear(host);
    state.ResumeTiming();
  }
  SysFreeString(script);
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_QVWLineSingleFromBasic)->Unit(benchmark::kMillisecond);

}  // namespace
