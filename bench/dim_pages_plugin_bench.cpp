// The dimension pages over 10 000 selected linear dimensions: the sheet's
// start-up (AddGraphicPropertyPage for each: the stock pages and the three
// dimension pages, merged per dimension; the layout loads every page), the
// "Format" page activated, the arrow size typed and OK (written to every
// dimension by name).  Beside it the baseline: the 33 properties the pages
// edit read by id from every dimension, and the one write by id.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "mfc/app.h"
#include "modlx40.h"
#include "ole/bstr.h"
#include "propsheet/graphic_sheet.h"
#include "propsheet/propsheet.h"
#include "win/dialog.h"
#include "win/ui.h"

namespace {

// The pages need an application object before the plug-ins start.
CWinApp g_application("DimPagesBench");

// QV_BENCH_GRAPHICS sets another count (a quick run).
const int kGraphics = std::getenv("QV_BENCH_GRAPHICS") ? std::atoi(std::getenv("QV_BENCH_GRAPHICS")) : 10000;
constexpr UINT kFormatPage = 10000;
constexpr int kArrowSize = 118;

// The page properties by number: reals, 16-bit flags and colours.
constexpr int32_t kReals[] = {31, 30, 2, 9, 34, 10, 11, 13, 12, 36, 35, 21, 25, 24};
constexpr int32_t kWords[] = {22, 27, 20, 23, 4, 5, 1, 26, 14, 15, 18, 16, 17, 39, 32, 28};
constexpr int32_t kColours[] = {6, 7, 8};

struct Bench {
  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  GraphicRecord* container = nullptr;
  int32_t base = 0;
  Bench() {
    PropPageInit();
    // A settings file with a unit table, so that typed lengths read.
    char folder[] = "/tmp/dimpagesbenchXXXXXX";
    const std::string ini = std::string(mkdtemp(folder)) + "/bench.ini";
    if (FILE* f = std::fopen(ini.c_str(), "w")) {
      std::fputs("[LUnit_Table]\nmm=1\ncm=10\nin=25.4\n", f);
      std::fclose(f);
    }
    app = AppNewEx(nullptr, nullptr, ini.c_str(), nullptr, "DimPagesBench", 0, nullptr, nullptr);
    drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    TableRecord* vars = DrawingGetTable(drawing, "_DrawingDefaults_");
    for (uint16_t unit : {20531, 20532, 20533, 20534}) TableSetStringVar(vars, unit, "mm");
    AppSetActiveDrawing(app, drawing);
    container = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
    GraphicAttach(container, drawing);
    const int32_t method = RegenMethodFromName(app, "QVW25DimLin");
    base = RegenMethodGetBaseID(app, method);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    const double points[4][2] = {{1, 0}, {0, 0}, {4, 0}, {2, 1}};
    for (int i = 0; i < kGraphics; ++i) {
      GraphicRecord* g = GraphicNewEx(app, method, GRAPHIC_KIND_VERTEX, nullptr, 0);
      for (const auto& p : points) {
        VertexSet(v, p[0] + i, p[1], 0);
        GraphicVertexAdd(g, v);
      }
      GraphicAdd(container, g);
      GraphicSetSelected(g, 1);
      double size = 0;
      GraphicGetPropertyEx(g, base + 2, 0, VT_R8, &size);  // the block made now, not in the runs
    }
    VertexDispose(&v);
  }
};

Bench& Shared() {
  static Bench b;
  return b;
}

void BM_DimensionPagesOverTheSelectionOneSizeChanged(benchmark::State& state) {
  Bench& b = Shared();
  int turn = 0;
  for (auto _ : state) {
    CGraphicPropertySheet* sheet = InitGraphicPropertySheet(nullptr, b.app, b.drawing, b.container, 4);
    uintptr_t at = 0;
    for (GraphicRecord* g = GraphicFirst(b.container, &at, 0, 0); g; g = GraphicNext(b.container, &at, 0, 0))
      AddGraphicPropertyPage(b.app, g, sheet);
    const std::string size = turn++ % 2 ? "0.2" : "0.25";
    qv::win::SetDialogDriver([&](HWND d) {
      CPropertyPage* format = sheet->FindPage(kFormatPage);
      if (!format || !sheet->SetActivePage(format)) {
        state.SkipWithError("no Format page");
        EndDialog(d, IDCANCEL);
        return;
      }
      SetDlgItemText(format->m_hWnd, kArrowSize, size.c_str());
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
}
BENCHMARK(BM_DimensionPagesOverTheSelectionOneSizeChanged)->Unit(benchmark::kMillisecond);

// The 33 edited properties of every dimension read by id, and the one write.
void BM_SameReadsAndOneWriteById(benchmark::State& state) {
  Bench& b = Shared();
  int turn = 0;
  for (auto _ : state) {
    double size = turn++ % 2 ? 0.2 : 0.25;
    uintptr_t at = 0;
    for (GraphicRecord* g = GraphicFirst(b.container, &at, 0, 0); g; g = GraphicNext(b.container, &at, 0, 0)) {
      double real = 0;
      for (int32_t n : kReals) GraphicGetPropertyEx(g, b.base + n, 0, VT_R8, &real);
      uint16_t word = 0;
      for (int32_t n : kWords) GraphicGetPropertyEx(g, b.base + n, 0, VT_UI2, &word);
      uint32_t colour = 0;
      for (int32_t n : kColours) GraphicGetPropertyEx(g, b.base + n, 0, VT_UI4, &colour);
      BSTR face = nullptr;
      GraphicGetPropertyEx(g, PROPERTY_TEXT_FONT, 0, VT_BSTR, &face);
      BStringNULL(&face);
      benchmark::DoNotOptimize(real);
      benchmark::DoNotOptimize(colour);
    }
    at = 0;
    for (GraphicRecord* g = GraphicFirst(b.container, &at, 0, 0); g; g = GraphicNext(b.container, &at, 0, 0))
      GraphicSetProperty(g, b.base + 2, VT_R8, &size);
  }
}
BENCHMARK(BM_SameReadsAndOneWriteById)->Unit(benchmark::kMillisecond);

}  // namespace
