// The graphic property sheet with its stock pages over 100 000 selected
// lines, arcs and texts: AddGraphicPropertyPage for each, the sheet's
// start-up and layout (the General page loaded), the Pen page activated
// (its properties loaded), one pen colour chosen and OK (the colour
// written to every graphic by name).  Beside it the baseline: the same
// property loads (the layout makes every page, so each page's first
// exchange loads its properties) and the one write by id.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "modlx40.h"
#include "ole/bstr.h"
#include "propsheet/graphic_sheet.h"
#include "propsheet/pickers.h"
#include "propsheet/propsheet.h"
#include "win/dialog.h"
#include "win/ui.h"

namespace {

// QV_BENCH_GRAPHICS sets another count (a quick run).
const int kGraphics = std::getenv("QV_BENCH_GRAPHICS") ? std::atoi(std::getenv("QV_BENCH_GRAPHICS")) : 100000;
constexpr int kPenColours = 32005;

struct Bench {
  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  GraphicRecord* container = nullptr;
  Bench() {
    PropPageInit();
    // No settings file: the width texts use the engine's own units, which
    // the Pen page need not read back while the width is unchanged.
    app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "StockPagesBench", 0, nullptr, nullptr);
    drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    AppSetActiveDrawing(app, drawing);
    container = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
    GraphicAttach(container, drawing);
    const int kinds[] = {GRAPHIC_KIND_VERTEX, GRAPHIC_KIND_ARC, GRAPHIC_KIND_TEXT};
    for (int i = 0; i < kGraphics; ++i) {
      GraphicRecord* g = GraphicNewEx(app, 0, kinds[i % 3], nullptr, 1);
      if (kinds[i % 3] == GRAPHIC_KIND_TEXT) GraphicSetInfoString(g, "Text");
      GraphicAdd(container, g);
      GraphicSetSelected(g, 1);
    }
  }
};

Bench& Shared() {
  static Bench b;
  return b;
}

// The host fills the colour pickers of a page as it starts.
LRESULT CALLBACK FillColours(int code, WPARAM wparam, LPARAM lparam) {
  const auto* call = reinterpret_cast<const CWPSTRUCT*>(lparam);
  if (code == HC_ACTION && call && call->message == WM_INITDIALOG)
    if (HWND picker = GetDlgItem(call->hwnd, kPenColours)) {
      TableFillRequest request{NamedColorsGetHandle(Shared().app), {}, PICKER_COLOR_INDETERMINATE};
      SendMessage(picker, WM_FILLPICKER, 0, reinterpret_cast<LPARAM>(&request));
    }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

void BM_SheetOverTheSelectionOneColourChanged(benchmark::State& state) {
  Bench& b = Shared();
  HHOOK hook = SetWindowsHookEx(WH_CALLWNDPROC, &FillColours, nullptr, 0);
  int turn = 0;
  for (auto _ : state) {
    CGraphicPropertySheet* sheet = InitGraphicPropertySheet(nullptr, b.app, b.drawing, b.container, 4);
    uintptr_t at = 0;
    for (GraphicRecord* g = GraphicFirst(b.container, &at, 0, 0); g; g = GraphicNext(b.container, &at, 0, 0))
      AddGraphicPropertyPage(b.app, g, sheet);
    const int item = turn++ % 2;
    qv::win::SetDialogDriver([&](HWND d) {
      sheet->SetActivePage(1);
      HWND page = sheet->GetActivePage()->m_hWnd;
      SendDlgItemMessage(page, kPenColours, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
      SendMessage(page, WM_COMMAND, MAKEWPARAM(kPenColours, CBN_SELCHANGE),
                  reinterpret_cast<LPARAM>(GetDlgItem(page, kPenColours)));
      SendMessage(d, WM_COMMAND, IDOK, 0);
      if (IsWindowVisible(d)) {
        state.SkipWithError("the sheet refused OK");
        EndDialog(d, IDCANCEL);
      }
    });
    benchmark::DoNotOptimize(sheet->DoModal());
    qv::win::SetDialogDriver(nullptr);
    delete sheet;
  }
  UnhookWindowsHookEx(hook);
}
BENCHMARK(BM_SheetOverTheSelectionOneColourChanged)->Unit(benchmark::kMillisecond);

// The loads of the four pages' first exchanges (every page is made for
// the layout): each property they name once, the pen colour and the text
// style twice; and the one write, by id.
void BM_SameLoadsAndOneWriteById(benchmark::State& state) {
  Bench& b = Shared();
  int turn = 0;
  const int32_t texts[] = {PROPERTY_INFO, PROPERTY_TEXT_FONT};
  const int32_t reals[] = {PROPERTY_PEN_WIDTH,  PROPERTY_PEN_SCALE,   PROPERTY_BRUSH_SCALE,
                           PROPERTY_BRUSH_ANGLE, PROPERTY_TEXT_SIZE,  PROPERTY_HATCH_ORIGIN_OFFSET_X,
                           PROPERTY_HATCH_ORIGIN_OFFSET_Y, PROPERTY_TEXT_OBLIQUITY};
  const int32_t colours[] = {PROPERTY_PEN_COLOR, PROPERTY_BRUSH_COLOR, PROPERTY_PEN_COLOR};
  const int32_t words[] = {PROPERTY_PEN_STYLE,     PROPERTY_BRUSH_STYLE,     PROPERTY_TEXT_STYLE,
                           PROPERTY_TEXT_STYLE,    PROPERTY_SCALE_SYSTEM,    PROPERTY_LAYER,
                           PROPERTY_TEXT_FORMAT,   PROPERTY_HATCH_CROSS,     PROPERTY_BRUSH_DRAW_MODE,
                           PROPERTY_PEN_ALIGNMENT, PROPERTY_STYLE_TREE,      PROPERTY_HATCH_ORIGIN_MODE,
                           PROPERTY_TEXT_MODE};
  for (auto _ : state) {
    uint32_t colour = turn++ % 2 ? 0x0000FFu : 0x00FF00u;
    uintptr_t at = 0;
    for (GraphicRecord* g = GraphicFirst(b.container, &at, 0, 0); g; g = GraphicNext(b.container, &at, 0, 0)) {
      for (int32_t id : texts) {
        BSTR text = nullptr;
        GraphicGetPropertyEx(g, id, 0, VT_BSTR, &text);
        BStringNULL(&text);
      }
      double real = 0;
      for (int32_t id : reals) GraphicGetPropertyEx(g, id, 0, VT_R8, &real);
      uint32_t read = 0;
      for (int32_t id : colours) GraphicGetPropertyEx(g, id, 0, VT_UI4, &read);
      uint16_t word = 0;
      for (int32_t id : words) GraphicGetPropertyEx(g, id, 0, VT_UI2, &word);
      benchmark::DoNotOptimize(read);
      benchmark::DoNotOptimize(real);
    }
    at = 0;
    for (GraphicRecord* g = GraphicFirst(b.container, &at, 0, 0); g; g = GraphicNext(b.container, &at, 0, 0))
      GraphicSetProperty(g, PROPERTY_PEN_COLOR, VT_UI4, &colour);
  }
}
BENCHMARK(BM_SameLoadsAndOneWriteById)->Unit(benchmark::kMillisecond);

}  // namespace
