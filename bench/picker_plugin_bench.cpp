// The pickers' fills beside a plain combo box given the same texts: a layer
// picker with 10 000 layers and a colour picker with 2 000 named colours
// (colour order found by halving).  The plain combo's time is the baseline.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "mfc/wnd.h"
#include "modlx40.h"
#include "propsheet/pickers.h"

namespace {

// Times filling a picker control from a table against adding the same strings to an ordinary combo
// box. One lazily built fixture holds the layers, the colour table and the popup window that
// parents each combo. The picker runs send a fill request per iteration. The plain runs first fill
// a picker untimed, read its texts back, and time only the reset and the string adds.
struct Bench {
  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  CWnd parent;
  TableRecord* colours = nullptr;
  std::vector<uint32_t> values;
  Bench() {
    app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "PickerBench", 0, nullptr, nullptr);
    drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    parent.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr);
    char name[32];
    for (int i = 0; i < 10000; ++i) {
      std::snprintf(name, sizeof name, "Layer %05d", i);
      LayerNew(drawing, name, 1, 0, 0, 0, 0, 0);
    }
    colours = TableNew("_BenchColours_", 0, 0);
    // Sized in full before the loop, because each table entry is given the address of its element
    // and a later reallocation would leave those addresses dangling.
    values.resize(2000);
    uint32_t seed = 12345;
    for (int i = 0; i < 2000; ++i) {
      // The fixed seed gives the same colours on each run. Unsigned arithmetic wraps at 2^32, so
      // 12345 becomes 3554416254, and dropping the low 8 bits gives 0xD3DC16.
      seed = seed * 1103515245u + 12345u;
      values[static_cast<size_t>(i)] = (seed >> 8) & 0xFFFFFF;
      std::snprintf(name, sizeof name, "Colour %04d", i);
      TableEntryNew(colours, name, reinterpret_cast<intptr_t>(&values[static_cast<size_t>(i)]));
    }
  }
  HWND Combo(const char* window_class, int id) {
    // CBS_HASSTRINGS makes an owner-drawn combo keep its texts, which CB_GETLBTEXT needs to return
    // strings instead of item data.
    return CreateWindowEx(0, window_class, "", WS_CHILD | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                          0, 0, 200, 24, parent.m_hWnd, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr,
                          nullptr);
  }
};

Bench& Shared() {
  // Never deleted, so no teardown of windows or records runs at exit.
  static Bench* b = new Bench;
  return *b;
}

std::vector<std::string> TextsOf(HWND w) {
  std::vector<std::string> out;
  const int n = static_cast<int>(SendMessage(w, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char buffer[256] = "";
    // The message takes no buffer size, so a text must fit in 255 characters; the names made above
    // have 11.
    SendMessage(w, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
    out.emplace_back(buffer);
  }
  return out;
}

void Picker(benchmark::State& state, TableRecord* table, int id) {
  Bench& b = Shared();
  HWND w = b.Combo("QVComboBox", id);
  TableFillRequest request{table, {}, 0xFFFF};
  for (auto _ : state) SendMessage(w, WM_FILLPICKER, 0, reinterpret_cast<LPARAM>(&request));
  // Read after the last fill, with no reset sent in between, so it would also reveal items piling
  // up.
  state.counters["items"] = static_cast<double>(SendMessage(w, CB_GETCOUNT, 0, 0));
  DestroyWindow(w);
}

void Plain(benchmark::State& state, TableRecord* table, int id) {
  Bench& b = Shared();
  HWND picker = b.Combo("QVComboBox", id);
  TableFillRequest request{table, {}, 0xFFFF};
  SendMessage(picker, WM_FILLPICKER, 0, reinterpret_cast<LPARAM>(&request));
  const std::vector<std::string> texts = TextsOf(picker);
  DestroyWindow(picker);
  HWND w = b.Combo("ComboBox", 100);
  for (auto _ : state) {
    // Timed too: each pass has to start from an empty list.
    SendMessage(w, CB_RESETCONTENT, 0, 0);
    for (const std::string& t : texts) SendMessage(w, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
  }
  DestroyWindow(w);
}

// The argument builds the fixture before the timed loop starts.
void BM_LayerPickerFill10000(benchmark::State& s) { Picker(s, LayerGetHandle(Shared().drawing), 32008); }
void BM_PlainComboLayerTexts10000(benchmark::State& s) { Plain(s, LayerGetHandle(Shared().drawing), 32008); }
void BM_ColourPickerFill2000(benchmark::State& s) { Picker(s, Shared().colours, 32005); }
void BM_PlainComboColourTexts2000(benchmark::State& s) { Plain(s, Shared().colours, 32005); }

BENCHMARK(BM_LayerPickerFill10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainComboLayerTexts10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourPickerFill2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainComboColourTexts2000)->Unit(benchmark::kMillisecond);

}  // namespace
