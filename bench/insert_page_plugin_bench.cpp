// The Block Insertion page over 100 000 selected block insertions: the
// sheet made with its pages, the page activated (every insertion's
// placement read), a turn about z typed and OK (every insertion's reference
// vertices written).  Beside it the baseline: for each insertion the same
// matrix calls (scale, turn about z, offset) and InsertSetData on a fresh
// insertion.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "modlx40.h"
#include "propsheet/graphic_sheet.h"
#include "propsheet/propsheet.h"
#include "win/dialog.h"
#include "win/ui.h"

namespace {

// QV_BENCH_GRAPHICS sets another count (a quick run).
const int kGraphics = std::getenv("QV_BENCH_GRAPHICS") ? std::atoi(std::getenv("QV_BENCH_GRAPHICS")) : 100000;
// Dialog item on the insertion page that takes the angle; the driver below types into it.
constexpr int kTurnZ = 106;

struct Bench {
  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  GraphicRecord* container = nullptr;
  TableRecord* blocks = nullptr;
  uint16_t block = 0;
  Bench() {
    PropPageInit();
    app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "InsertPageBench", 0, nullptr, nullptr);
    drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    AppSetActiveDrawing(app, drawing);
    blocks = BlocksFromDrawing(drawing);
    block = BlocksAddBlock(blocks, "Box", GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 1));
    container = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
    GraphicAttach(container, drawing);
    VertexRecord* at = VertexNewEx(0, 0, 0);
    for (int i = 0; i < kGraphics; ++i) {
      GraphicRecord* g = GraphicNewEx(app, 0, GRAPHIC_KIND_INSERT, nullptr, 0);
      // Rows of 1000, one unit apart: insertion 2500 lands at (500, 2).
      VertexSet(at, i % 1000, i / 1000, 0);
      Matrix* m = MatrixOffsetEx(nullptr, at);
      InsertSetData(g, blocks, block, m);
      MatrixDispose(&m);
      GraphicAdd(container, g);
      GraphicSetSelected(g, 1);
    }
    VertexDispose(&at);
  }
};

// Built at the first call and then shared, so the turns written by the page benchmark stay in the
// insertions for whatever runs later.
Bench& Shared() {
  static Bench b;
  return b;
}

void BM_PageTurnsTheSelectedInsertions(benchmark::State& state) {
  Bench& b = Shared();
  int turn = 0;
  for (auto _ : state) {
    CGraphicPropertySheet* sheet = InitGraphicPropertySheet(nullptr, b.app, b.drawing, b.container, 4);
    uintptr_t at = 0;
    for (GraphicRecord* g = GraphicFirst(b.container, &at, 0, 0); g; g = GraphicNext(b.container, &at, 0, 0))
      AddGraphicPropertyPage(b.app, g, sheet);
    // Starts at 90 and alternates with 45, so within one run no sheet is given the angle typed
    // into the sheet before it.
    const char* angle = turn++ % 2 ? "45" : "90";
    // Has to be set before DoModal, which does not return until the dialog ends. The lambda holds
    // sheet and angle by reference, so it is removed again before the sheet is deleted.
    qv::win::SetDialogDriver([&](HWND d) {
      // The page is found by class name, not by position, and activated first because the text
      // below goes to whichever page is active.
      for (int i = 0; i < sheet->GetPageCount(); ++i)
        if (std::strcmp(sheet->GetPage(i)->GetRuntimeClass()->m_lpszClassName, "CInsertPage") == 0)
          sheet->SetActivePage(i);
      SetDlgItemText(sheet->GetActivePage()->m_hWnd, kTurnZ, angle);
      SendMessage(d, WM_COMMAND, IDOK, 0);
      // A dialog still visible after OK has not accepted it; ending it as cancelled lets DoModal
      // return instead of waiting forever.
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
BENCHMARK(BM_PageTurnsTheSelectedInsertions)->Unit(benchmark::kMillisecond);

void BM_SameMatrixCallsAndInsertSetData(benchmark::State& state) {
  Bench& b = Shared();
  VertexRecord* scale = VertexNewEx(1, 1, 1);
  VertexRecord* offset = VertexNewEx(0, 0, 0);
  int turn = 0;
  for (auto _ : state) {
    // The page's 45 and 90 degrees in radians, in the same order: 90 first.
    const double angle = turn++ % 2 ? 0.785398 : 1.570796;
    uintptr_t at = 0;
    for (GraphicRecord* g = GraphicFirst(b.container, &at, 0, 0); g; g = GraphicNext(b.container, &at, 0, 0)) {
      VertexRecord* p0 = GraphicVertexFirst(g, nullptr, 0, 0xFFFF);
      VertexSet(offset, VertexGetX(p0), VertexGetY(p0), VertexGetZ(p0));
      // Each call builds on the matrix before it and returns one of its own, hence three disposals
      // per insertion. The scale is 1 on every axis, so it adds work but no change.
      Matrix* s = MatrixScaleEx(nullptr, scale, nullptr);
      Matrix* r = MatrixRotateZEx(s, angle, nullptr);
      Matrix* m = MatrixOffsetEx(r, offset);
      // Stays outside the container, so the walk over b.container is not disturbed; its disposal
      // is part of the timing.
      GraphicRecord* fresh = GraphicNewEx(nullptr, 0, GRAPHIC_KIND_INSERT, nullptr, 0);
      InsertSetData(fresh, b.blocks, b.block, m);
      benchmark::DoNotOptimize(fresh);
      GraphicDispose(&fresh);
      for (Matrix* x : {s, r, m}) MatrixDispose(&x);
    }
  }
  VertexDispose(&scale);
  VertexDispose(&offset);
}
BENCHMARK(BM_SameMatrixCallsAndInsertSetData)->Unit(benchmark::kMillisecond);

}  // namespace
