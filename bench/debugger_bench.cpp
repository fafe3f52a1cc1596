// The debugger's Go through 100 000 steps of a loop with 1 000 breakpoints
// on other lines, beside the same steps taken by enaDebugStepInto alone in
// the same run (the engine bound by the same window).
#include <benchmark/benchmark.h>

#include <string>

#include "debugger.h"
#include "debugger/stepper40.h"

namespace {

// 50 000 turns of two lines each: 100 000 steps, and a few around them.
const char kLoop[] =
    "dim i as long, s as long\n"
    "for i = 1 to 50000\n"
    "  s = s + i\n"
    "next i\n";

std::string Host() {
  char path[4096] = "";
  const DWORD n = GetModuleFileName(nullptr, path, sizeof path);
  std::string p(path, n);
  return p.substr(0, p.find_last_of('/') + 1);
}

stepper::CDebuggerDlg* Window() {
  static stepper::CDebuggerDlg* window = [] {
    RunDebugger(kLoop, "");
    stepper::CDebuggerDlg* w = stepper::LibraryWindow();
    for (int line = 1000; line < 2000; ++line) w->Margin().Toggle(line);
    return w;
  }();
  return window;
}

void BM_DebuggerGo(benchmark::State& state) {
  stepper::CDebuggerDlg* w = Window();
  for (auto _ : state) {
    state.PauseTiming();
    w->OnCompile();
    state.ResumeTiming();
    w->OnGo();
    if (w->State() != stepper::kEnded) state.SkipWithError("the program did not end");
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_DebuggerGo)->Unit(benchmark::kMillisecond);

void BM_EngineStepIntoAlone(benchmark::State& state) {
  const stepper::EngineApi& e = Window()->Engine();
  const std::string host = Host();
  const std::string text = stepper::EditorTextFromStatements(kLoop);
  int64_t steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    void* context = nullptr;
    e.CreateContext("bench", nullptr, 0, &context);
    e.AddFile(context, (host + "qvwapi40.h").c_str());
    e.AppendText(context, text.c_str());
    e.AddFile(context, (host + "qvwapi40.app").c_str());
    if (e.Compile(context) != 0) state.SkipWithError("no compile");
    state.ResumeTiming();
    int32_t position = 0, line = 0;
    steps = 0;
    while (e.DebugStepInto(context, &position, &line) == 0 && line != -1) ++steps;
    state.PauseTiming();
    e.FreeContext(context);
    state.ResumeTiming();
  }
  state.counters["steps"] = static_cast<double>(steps);
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_EngineStepIntoAlone)->Unit(benchmark::kMillisecond);

}  // namespace
