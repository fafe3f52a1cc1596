// The automation server's drawing path beside the engine's: lines made
// through the Graphics collection by slot and through IDispatch::Invoke
// against the drawing command called directly, and Item(i) for every i
// against one _NewEnum walk.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "application.h"
#include "cmdlib/cmdlib40.h"
#include "drawings.h"
#include "graphic_object.h"
#include "graphics_collection.h"
#include "module.h"
#include "modlx40.h"
#include "modlx/handles.h"
#include "ole/ole.h"
#include "win/registry.h"

namespace {

constexpr int kLines = 100000;

VARIANT MissingArgument() {
  VARIANT v{};
  v.vt = VT_ERROR;
  v.scode = DISP_E_PARAMNOTFOUND;
  return v;
}

// A client-mode Application object over a registry folder of its own.
class Server {
 public:
  Server() {
    char dir[] = "/tmp/norvax_bench_XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    qv::win::SetRegistryFolder(dir);
    norvax::InstallObjectMakers();
    if (FAILED(norvax::CreateApplicationObject(nullptr, IID_IApplication, reinterpret_cast<void**>(&app_), nullptr)))
      std::abort();
  }
  ~Server() { app_->Release(); }

  // A new drawing (one reference) with its root's Graphics (one reference).
  void NewDrawing(IDispatch** drawing, norvax::IGraphics** graphics, DrawingRecord** engine) {
    IDispatch* d = nullptr;
    app_->get_Drawings(&d);
    IDispatch* made = nullptr;
    reinterpret_cast<norvax::IDrawings*>(d)->Add(MissingArgument(), &made);
    d->Release();
    auto* drawing_object = reinterpret_cast<norvax::IDrawing*>(made);
    IDispatch* g = nullptr;
    drawing_object->get_Graphics(&g);
    LONG h = 0;
    drawing_object->get__Handle(&h);
    *drawing = made;
    *graphics = static_cast<norvax::IGraphics*>(g);
    *engine = DrawingFromHandle(static_cast<uint32_t>(h));
  }
  static void CloseDrawing(IDispatch* drawing, norvax::IGraphics* graphics) {
    graphics->Release();
    VARIANT no = MissingArgument();
    VARIANT save{};
    save.vt = VT_BOOL;
    save.boolVal = VARIANT_FALSE;
    reinterpret_cast<norvax::IDrawing*>(drawing)->Close(save, no, no);
    drawing->Release();
  }

 private:
  IApplication* app_ = nullptr;
};

Server& TheServer() {
  static Server server;
  return server;
}

// Times `draw(graphics, engine drawing)` on a new drawing each iteration;
// making and closing the drawing are not timed.
template <class Draw>
void OnNewDrawings(benchmark::State& state, Draw draw) {
  for (auto _ : state) {
    state.PauseTiming();
    IDispatch* drawing = nullptr;
    norvax::IGraphics* graphics = nullptr;
    DrawingRecord* engine = nullptr;
    TheServer().NewDrawing(&drawing, &graphics, &engine);
    state.ResumeTiming();
    draw(graphics, engine);
    state.PauseTiming();
    Server::CloseDrawing(drawing, graphics);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}

// The baseline: the drawing command called directly.
void BM_DwgLineSingleDirect(benchmark::State& state) {
  OnNewDrawings(state, [](norvax::IGraphics*, DrawingRecord* engine) {
    const DwgContext context{engine, nullptr, 0, 0};
    for (int i = 0; i < kLines; ++i) {
      GraphicRecord* g = nullptr;
      ApiErrorRecord error{};
      DwgLineSingle(&context, i, 0, 0, i, 1, 0, &g, &error);
      benchmark::DoNotOptimize(g);
    }
  });
}
BENCHMARK(BM_DwgLineSingleDirect)->Unit(benchmark::kMillisecond)->Iterations(3);

// Through the collection's vtable slot; each Graphic object released.
void BM_AddLineSingleBySlot(benchmark::State& state) {
  OnNewDrawings(state, [](norvax::IGraphics* graphics, DrawingRecord*) {
    for (int i = 0; i < kLines; ++i) {
      IDispatch* made = nullptr;
      graphics->AddLineSingle(i, 0, 0, i, 1, 0, &made);
      if (made) made->Release();
    }
  });
}
BENCHMARK(BM_AddLineSingleBySlot)->Unit(benchmark::kMillisecond)->Iterations(3);

// Through IDispatch::Invoke by DISPID (the name is looked up once per
// drawing, inside the timing: one call against 100 000).
void BM_AddLineSingleByInvoke(benchmark::State& state) {
  OnNewDrawings(state, [](norvax::IGraphics* graphics, DrawingRecord*) {
    IDispatch* dispatch = graphics;
    OLECHAR name[] = u"AddLineSingle";
    LPOLESTR names[] = {name};
    DISPID id = 0;
    dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    for (int i = 0; i < kLines; ++i) {
      VARIANT args[6];
      const double values[6] = {static_cast<double>(i), 0, 0, static_cast<double>(i), 1, 0};
      for (int a = 0; a < 6; ++a) {
        args[5 - a].vt = VT_R8;
        args[5 - a].dblVal = values[a];
      }
      DISPPARAMS params{args, nullptr, 6, 0};
      VARIANT result;
      VariantInit(&result);
      dispatch->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
      VariantClear(&result);
    }
  });
}
BENCHMARK(BM_AddLineSingleByInvoke)->Unit(benchmark::kMillisecond)->Iterations(3);

// A drawing of kLines lines made directly, for the walks.
struct LineDrawing {
  IDispatch* drawing = nullptr;
  norvax::IGraphics* graphics = nullptr;
  DrawingRecord* engine = nullptr;
  LineDrawing() {
    TheServer().NewDrawing(&drawing, &graphics, &engine);
    const DwgContext context{engine, nullptr, 0, 0};
    for (int i = 0; i < kLines; ++i) {
      GraphicRecord* g = nullptr;
      ApiErrorRecord error{};
      DwgLineSingle(&context, i, 0, 0, i, 1, 0, &g, &error);
    }
  }
  ~LineDrawing() { Server::CloseDrawing(drawing, graphics); }
};

// Item(i) for every i: each call resumes from the last position.
void BM_ItemEveryIndex(benchmark::State& state) {
  LineDrawing lines;
  for (auto _ : state) {
    for (int i = 0; i < kLines; ++i) {
      VARIANT index{};
      index.vt = VT_I4;
      index.lVal = i;
      IDispatch* item = nullptr;
      lines.graphics->get_Item(index, &item);
      if (item) item->Release();
    }
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ItemEveryIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

// The baseline: one _NewEnum walk.
void BM_NewEnumWalk(benchmark::State& state) {
  LineDrawing lines;
  for (auto _ : state) {
    IUnknown* u = nullptr;
    lines.graphics->get__NewEnum(&u);
    IEnumVARIANT* e = nullptr;
    u->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&e));
    u->Release();
    VARIANT item;
    VariantInit(&item);
    ULONG got = 0;
    int n = 0;
    while (e->Next(1, &item, &got) == S_OK) {
      VariantClear(&item);
      ++n;
    }
    e->Release();
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_NewEnumWalk)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
