// Filling a list box of 2000 items with its Qt peer attached, beside the
// same fill headless: the peer mirrors a control of many items once per
// turn of the loop, not once per item.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>

#include "qtpeer/backend.h"
#include "win/controls.h"
#include "win/window.h"

namespace {

void App() {
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "qt_peer_bench";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  (void)app;
}

void Fill(benchmark::State& state, bool peers) {
  App();
  if (peers) qv::qt::AttachBackEnd();
  for (auto _ : state) {
    HWND frame = CreateWindowEx(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 300, nullptr, nullptr, nullptr,
                                nullptr);
    HWND list = CreateWindowEx(0, "ListBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 200, 300, frame, nullptr,
                               nullptr, nullptr);
    for (int i = 0; i < 2000; ++i) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Layer"));
    if (peers) qv::qt::PumpMessages();
    DestroyWindow(frame);
  }
  if (peers) qv::qt::DetachBackEnd();
}

void BM_ListFillHeadless(benchmark::State& state) { Fill(state, false); }
void BM_ListFillWithPeer(benchmark::State& state) { Fill(state, true); }
BENCHMARK(BM_ListFillHeadless)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListFillWithPeer)->Unit(benchmark::kMillisecond);

}  // namespace
