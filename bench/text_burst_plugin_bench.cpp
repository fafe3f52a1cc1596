// The text tool taking a burst of 1 000 typed characters (the keys queued
// behind each one, so only the last lays the text out and draws it) beside
// one layout and draw of the same final text as the baseline: the burst
// should cost at most 1.5 times the baseline.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "toolhost.h"
#include "win/win.h"

namespace {

constexpr int kChars = 1000;

struct Scene {
  std::unique_ptr<qv::toolhost::ToolHost> host;
  qv::toolhost::ToolPlugin plugin;
  Scene() {
    host = std::make_unique<qv::toolhost::ToolHost>();
    plugin = host->Load("LETTERTOOLS40");
    host->UpdateWindow();
  }
  void Key(int code) {
    auto take = plugin.Get<void* (*)(void*, void*, void*, void*)>("EDDTakeThisChar");
    take(host->dragger, reinterpret_cast<void*>(static_cast<intptr_t>(code)), nullptr, nullptr);
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

char Nth(int i) { return static_cast<char>('a' + i % 26); }

void BM_BurstOfTypedCharacters(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    state.PauseTiming();
    s.host->End();
    s.host->Start(s.plugin, 0);
    s.host->Type(500, "2");
    s.host->Drag(5, 30);
    s.host->Point(5, 30);
    SetActiveWindow(s.host->main_frame);
    PostMessage(s.host->main_frame, WM_KEYDOWN, 'A', 0);
    state.ResumeTiming();
    for (int i = 0; i + 1 < kChars; ++i) s.Key(Nth(i));
    state.PauseTiming();
    MSG m;
    while (PeekMessage(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) {
    }
    state.ResumeTiming();
    s.Key(Nth(kChars - 1));
  }
  state.SetItemsProcessed(static_cast<int64_t>(kChars) * state.iterations());
}
BENCHMARK(BM_BurstOfTypedCharacters)->Unit(benchmark::kMillisecond);

// The baseline: the final text laid out and drawn once.
void BM_OneLayoutAndDraw(benchmark::State& state) {
  Scene& s = TheScene();
  std::string text;
  for (int i = 0; i < kChars; ++i) text += Nth(i);
  s.host->End();
  GraphicRecord* g = GraphicNewEx(s.host->app, -1, GRAPHIC_KIND_TEXT, nullptr, 1);
  GraphicAttach(g, s.host->drawing);
  VertexRecord* at = VertexNewEx(5, 30, 0);
  for (auto _ : state) {
    GraphicSetTextHeight(g, 2);
    TextSetVWHAEx(g, at, 0, 2, 0, text.c_str(), 0);
    TextUpdate(g);
    GraphicDrawEx2(g, nullptr, s.host->view, 1, -1);
  }
  VertexDispose(&at);
  GraphicDispose(&g);
  state.SetItemsProcessed(static_cast<int64_t>(kChars) * state.iterations());
}
BENCHMARK(BM_OneLayoutAndDraw)->Unit(benchmark::kMillisecond);

}  // namespace
