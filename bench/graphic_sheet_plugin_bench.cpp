// The graphic property page over 100 000 selected lines: loading and
// applying three properties by name (PenWidth, PenColor, Info) beside
// reading and writing them by id; and AddGraphicPropertyPage for each line
// beside the engine's stock page query with a one-element name array made
// and freed per call.  The by-id loops are the baselines.
#include <benchmark/benchmark.h>

#include <memory>

#include "modlx40.h"
#include "ole/bstr.h"
#include "ole/safearray.h"
#include "propsheet/graphic_sheet.h"

namespace {

constexpr int kLines = 100000;

// UpdateData runs DoDataExchange in both directions: FALSE loads the three members from the
// properties, TRUE applies them. The numbers 10 to 12 are control ids and must match the keys put
// into m_controlStatus.
class BenchPage : public CGraphicPropertyPage {
 public:
  BenchPage() : CGraphicPropertyPage(29900, 0) {}
  double width = 0;
  UINT color = 0;
  CString info;

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    DDP_Text(dx, 10, width, "PenWidth");
    DDP_Text(dx, 11, color, "PenColor");
    DDP_Text(dx, 12, info, "Info");
    // Has to stay last: when saving, the DDP calls before it register their values and this call
    // completes the transfer.
    DDP_PostProcessing(dx);
  }
};

struct Bench {
  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  GraphicRecord* container = nullptr;
  std::unique_ptr<CGraphicPropertySheet> sheet;
  BenchPage* page = nullptr;
  Bench() {
    app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "SheetBench", 0, nullptr, nullptr);
    drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    container = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
    GraphicAttach(container, drawing);
    // The lines get no vertices, since the benchmarks here work on properties and page queries,
    // not on geometry.
    for (int i = 0; i < kLines; ++i) GraphicAdd(container, GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 1));
    sheet = std::make_unique<CGraphicPropertySheet>(2000, nullptr, 0, GraphicSheetContext{app, drawing, container, 0});
    page = new BenchPage;
    sheet->SheetAddPage(page);
    page->m_controlStatus = {{10, 1}, {11, 1}, {12, 1}};
  }
};

// Shared by all four benchmarks, so property values written by one are what the next one reads.
// The by-name and by-id runs write the same three values.
Bench& Shared() {
  static Bench b;
  return b;
}

void BM_PageLoadAndApplyByName(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    b.page->UpdateData(FALSE);
    // Set again before the apply, so that it starts from the same statuses on every pass, whatever
    // the load left in the map. The values below must also follow the load, which would overwrite
    // them.
    b.page->m_controlStatus = {{10, 1}, {11, 1}, {12, 1}};
    b.page->width = 0.5;
    b.page->color = 0x123456;
    b.page->info = "bench";
    b.page->UpdateData(TRUE);
    benchmark::DoNotOptimize(b.page->width);
  }
}
BENCHMARK(BM_PageLoadAndApplyByName)->Unit(benchmark::kMillisecond);

// Reads all lines first and writes them in a second walk, the order in which the page loads and
// then applies.
void BM_ReadAndWriteById(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    uintptr_t at = 0;
    double width = 0;
    uint32_t color = 0;
    for (GraphicRecord* g = GraphicFirst(b.container, &at, 0, 0); g; g = GraphicNext(b.container, &at, 0, 0)) {
      BSTR text = nullptr;
      GraphicGetPropertyEx(g, PROPERTY_PEN_WIDTH, 0, VT_R8, &width);
      GraphicGetPropertyEx(g, PROPERTY_PEN_COLOR, 0, VT_UI4, &color);
      GraphicGetPropertyEx(g, PROPERTY_INFO, 0, VT_BSTR, &text);
      // The text received for this line is released before the next one is read; otherwise a pass
      // would leak up to 100000 strings.
      BStringNULL(&text);
    }
    // The cursor is reset so that the second walk starts again at the first child.
    at = 0;
    for (GraphicRecord* g = GraphicFirst(b.container, &at, 0, 0); g; g = GraphicNext(b.container, &at, 0, 0)) {
      double w = 0.5;
      uint32_t c = 0x123456;
      // Made and freed per line, so the string's allocation counts toward the baseline's time.
      BSTR text = qv::ole::AnsiBstr("bench");
      GraphicSetProperty(g, PROPERTY_PEN_WIDTH, VT_R8, &w);
      GraphicSetProperty(g, PROPERTY_PEN_COLOR, VT_UI4, &c);
      GraphicSetProperty(g, PROPERTY_INFO, VT_BSTR, &text);
      BStringNULL(&text);
    }
    benchmark::DoNotOptimize(width);
  }
}
BENCHMARK(BM_ReadAndWriteById)->Unit(benchmark::kMillisecond);

// Queries one line at a time against the same sheet, so the time covers 100000 separate calls per
// pass.
void BM_AddGraphicPropertyPageEach(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    uintptr_t at = 0;
    for (GraphicRecord* g = GraphicFirst(b.container, &at, 0, 0); g; g = GraphicNext(b.container, &at, 0, 0))
      benchmark::DoNotOptimize(AddGraphicPropertyPage(b.app, g, b.sheet.get()));
  }
}
BENCHMARK(BM_AddGraphicPropertyPageEach)->Unit(benchmark::kMillisecond);

void BM_StockPagesWithArrayEach(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    uintptr_t at = 0;
    for (GraphicRecord* g = GraphicFirst(b.container, &at, 0, 0); g; g = GraphicNext(b.container, &at, 0, 0)) {
      SAFEARRAY* made = SafeArrayCreateVector(VT_BSTR, 0, 1);
      // The query gets the address of names and may replace the array, so made keeps the original
      // pointer for the clean-up.
      SAFEARRAY* names = made;
      int32_t bits = 0;
      benchmark::DoNotOptimize(GraphicGetStockPropPages(b.app, g, &bits, &names));
      // If names still equals made, the array is destroyed once, by the next line. If it was
      // replaced, both arrays are destroyed, and if it was set to null, just the original is.
      if (names != made) SafeArrayDestroy(made);
      if (names) SafeArrayDestroy(names);
    }
  }
}
BENCHMARK(BM_StockPagesWithArrayEach)->Unit(benchmark::kMillisecond);

}  // namespace
