// The font-face picker's fill (the screen's TrueType families through the
// GDI layer's enumeration into a sorted combo box) beside listing the same
// families straight from fontconfig.  The fontconfig listing is the
// baseline.
#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>

#include <cstring>
#include <set>
#include <string>

#include "mfc/wnd.h"
#include "modlx40.h"
#include "propsheet/text_pickers.h"

namespace {

struct Bench {
  AppRecord* app = nullptr;
  CWnd parent;
  HWND faces = nullptr;
  Bench() {
    app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "FontPickerBench", 0, nullptr, nullptr);
    parent.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr);
    // CBS_SORT makes the combo place each added string in order, so sorting is part of the
    // measured fill. The control is owner-drawn, and without CBS_HASSTRINGS it would hold bare
    // item data and ask its parent to compare items. Neither window has WS_VISIBLE.
    faces = CreateWindowEx(0, "QVComboBox", "", WS_CHILD | CBS_DROPDOWNLIST | CBS_SORT | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                           0, 0, 200, 24, parent.m_hWnd, reinterpret_cast<HMENU>(static_cast<intptr_t>(32000)), nullptr,
                           nullptr);
  }
};

Bench& Shared() {
  // Held by pointer and not deleted, so the window and the app record are not torn down during
  // static destruction at exit.
  static Bench* b = new Bench;
  return *b;
}

void BM_FacePickerFill(benchmark::State& state) {
  Bench& b = Shared();
  TableFillRequest request{nullptr, {}, 1};
  request.value.face = "Liberation Sans";
  // SendMessage returns after the message is handled, so the request can live on this stack frame.
  // The same combo is filled again on every pass.
  for (auto _ : state) SendMessage(b.faces, WM_FILLPICKER, 0, reinterpret_cast<LPARAM>(&request));
  state.counters["faces"] = static_cast<double>(SendMessage(b.faces, CB_GETCOUNT, 0, 0));
}
BENCHMARK(BM_FacePickerFill)->Unit(benchmark::kMicrosecond);

// The TrueType families fontconfig lists, each once, sorted.
void BM_FontconfigFamilies(benchmark::State& state) {
  // Static, so the font configuration is loaded once, before the timed loop, and reused when the
  // benchmark library calls this function again with another iteration count.
  static FcConfig* config = FcInitLoadConfigAndFonts();
  size_t count = 0;
  for (auto _ : state) {
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, FC_OUTLINE, nullptr);
    FcFontSet* set = FcFontList(config, pattern, objects);
    // The set does what the combo does with CBS_SORT, and it also merges a family that several
    // patterns name.
    std::set<std::string> families;
    for (int i = 0; set && i < set->nfont; ++i) {
      FcChar8* family = nullptr;
      FcChar8* format = nullptr;
      // Both strings belong to the pattern; the insert copies the family, which lets the font set
      // be destroyed before the names are counted.
      if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch &&
          FcPatternGetString(set->fonts[i], FC_FONTFORMAT, 0, &format) == FcResultMatch &&
          std::strcmp(reinterpret_cast<const char*>(format), "TrueType") == 0)
        families.insert(reinterpret_cast<const char*>(family));
    }
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    count = families.size();
    benchmark::DoNotOptimize(families);
  }
  state.counters["faces"] = static_cast<double>(count);
}
BENCHMARK(BM_FontconfigFamilies)->Unit(benchmark::kMicrosecond);

}  // namespace
