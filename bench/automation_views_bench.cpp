// Benchmarks of the automation server (NORVAX40).  Each part of the server
// keeps a block of its own below.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "application.h"
#include "drawing.h"
#include "drawings.h"
#include "modlx40.h"
#include "modlx/handles.h"
#include "view.h"
#include "views.h"
#include "win/memory.h"
#include "win/profile.h"
#include "win/win.h"

// ---- Views: offscreen bitmap output ------------------------------------------
//
// OpenBitmapDC, Refresh and CloseBitmapDC of a View over a drawing of
// 100 000 lines at 2000 x 2000 pixels, beside what the View does without
// the automation layer: DrawingRedraw into a memory DC of that size,
// followed by DibFromBitmap.  The two should stay within 1.2 times.
namespace views_bench {

constexpr int kSide = 2000;
constexpr int kLines = 100000;

struct Scene {
  IApplication* app = nullptr;
  norvax::IDrawing* drawing = nullptr;
  DrawingRecord* engine = nullptr;
  norvax::IView* view = nullptr;
  HWND window = nullptr;

  Scene() {
    char folder[] = "/tmp/norvax_bench.XXXXXX";
    if (mkdtemp(folder)) qv::win::SetSettingsFolder(folder);
    norvax::InstallObjectMakers();
    norvax::CreateApplicationObject(nullptr, IID_IApplication, reinterpret_cast<void**>(&app), nullptr);
    IDispatch* drawings = nullptr;
    app->get_Drawings(&drawings);
    VARIANT missing{};
    missing.vt = VT_ERROR;
    missing.scode = DISP_E_PARAMNOTFOUND;
    IDispatch* made = nullptr;
    reinterpret_cast<norvax::IDrawings*>(drawings)->Add(missing, &made);
    drawings->Release();
    drawing = reinterpret_cast<norvax::IDrawing*>(made);
    LONG handle = 0;
    drawing->get__Handle(&handle);
    engine = DrawingFromHandle(static_cast<uint32_t>(handle));
    GraphicRecord* root = nullptr;
    static_cast<norvax::DrawingObject*>(drawing)->GetRootGraphic(&root);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (int i = 0; i < kLines; ++i) {
      GraphicRecord* g = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
      const double x = (i % 400) * 5.0, y = (i / 400) * 8.0;
      VertexSet(v, x, y, 0);
      GraphicVertexAdd(g, v);
      VertexSet(v, x + 4, y + 6, 0);
      GraphicVertexAdd(g, v);
      GraphicAdd(root, g);
    }
    VertexDispose(&v);
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "NorvaxViewsBench";
    RegisterClass(&wc);
    window = CreateWindowEx(0, "NorvaxViewsBench", "bench", WS_POPUP | WS_VISIBLE, 0, 0, kSide, kSide, nullptr,
                            nullptr, nullptr, nullptr);
    IDispatch* views = nullptr;
    drawing->get_Views(&views);
    VARIANT hwnd{};
    hwnd.vt = VT_I4;
    hwnd.lVal = static_cast<LONG>(reinterpret_cast<uintptr_t>(window));
    IDispatch* added = nullptr;
    reinterpret_cast<norvax::IViews*>(views)->Add(hwnd, missing, &added);
    views->Release();
    view = reinterpret_cast<norvax::IView*>(added);
    view->ZoomToExtents();
  }
};

Scene& TheScene() {
  static Scene* scene = new Scene;  // kept for the whole run
  return *scene;
}

void BM_ViewBitmapOutput(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    LONG dc = 0, block = 0;
    s.view->OpenBitmapDC(&dc);
    s.view->Refresh();
    s.view->CloseBitmapDC(&block);
    HGLOBAL dib = reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(static_cast<uint32_t>(block)));
    benchmark::DoNotOptimize(dib);
    GlobalFree(dib);
  }
}
BENCHMARK(BM_ViewBitmapOutput)->Unit(benchmark::kMillisecond);

// The baseline: the same viewport drawn straight into a memory DC.
void BM_RedrawIntoMemoryDcAndDib(benchmark::State& state) {
  Scene& s = TheScene();
  Viewport* vp = static_cast<norvax::ViewObject*>(s.view)->Engine();
  for (auto _ : state) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kSide, kSide);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(memory, bitmap);
    PatBlt(memory, 0, 0, kSide, kSide, WHITENESS);
    HWND window = ViewportGetWindow(vp);
    ViewportSetGDIStuff(vp, nullptr, memory, MM_TEXT, 1);
    RECT r{0, 0, kSide, kSide};
    DrawingRedraw(s.engine, vp, &r, 1);
    ViewportSetGDIStuff(vp, window, nullptr, MM_TEXT, 0);
    SelectObject(memory, old);
    DeleteDC(memory);
    HGLOBAL dib = DibFromBitmap(bitmap, BI_RGB, 0, nullptr, nullptr);
    DeleteObject(bitmap);
    benchmark::DoNotOptimize(dib);
    GlobalFree(dib);
  }
}
BENCHMARK(BM_RedrawIntoMemoryDcAndDib)->Unit(benchmark::kMillisecond);

}  // namespace views_bench
