// The automation server beside the engine: a drawing of 100 000 root
// children, one in ten on the layer "Walls"; the layer's graphics walked
// with For Each (its _NewEnum, one Graphic object a step) and with Item(i)
// for every i, against one masked engine walk of the root that picks the
// layer's children.  Items per second read as the layer's graphics a second.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "application.h"
#include "drawings.h"
#include "graphic_object.h"
#include "layer.h"
#include "module.h"
#include "modlx/graphic_style.h"
#include "modlx/handles.h"
#include "modlx/records.h"
#include "modlx40.h"
#include "ole/ole.h"
#include "style_interfaces.h"
#include "win/registry.h"

namespace {

namespace layer_walks {

constexpr int kChildren = 100000;
constexpr int kEvery = 10;  // one child in ten is on the layer

VARIANT Missing() {
  VARIANT v{};
  v.vt = VT_ERROR;
  v.scode = DISP_E_PARAMNOTFOUND;
  return v;
}

// A client-mode Application with one drawing of kChildren root children and
// the layer object of "Walls", made once.
class LayerDrawing {
 public:
  LayerDrawing() {
    char dir[] = "/tmp/norvax_bench_XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    qv::win::SetRegistryFolder(dir);
    norvax::InstallObjectMakers();
    if (FAILED(norvax::CreateApplicationObject(nullptr, IID_IApplication, reinterpret_cast<void**>(&app_), nullptr)))
      std::abort();
    IDispatch* d = nullptr;
    app_->get_Drawings(&d);
    IDispatch* made = nullptr;
    reinterpret_cast<norvax::IDrawings*>(d)->Add(Missing(), &made);
    d->Release();
    drawing_ = reinterpret_cast<norvax::IDrawing*>(made);
    IDispatch* l = nullptr;
    drawing_->get_Layers(&l);
    BSTR name = SysAllocString(u"Walls");
    IDispatch* layer = nullptr;
    VARIANT m = Missing();
    reinterpret_cast<norvax::ILayers*>(l)->Add(name, m, m, m, m, m, m, m, m, &layer);
    SysFreeString(name);
    l->Release();
    if (!layer) std::abort();
    layer_ = static_cast<norvax::ILayer*>(layer);
    LONG id = 0;
    layer_->get__TableEntryID(&id);
    id_ = static_cast<int16_t>(id);
    auto* object = static_cast<norvax::DrawingObject*>(drawing_);
    object->GetRootGraphic(&root_);
    DrawingRecord* engine = object->Engine();
    AppRecord* app = DrawingGetApp(engine);
    for (int i = 0; i < kChildren; ++i) {
      GraphicRecord* g = GraphicNewEx(app, 0, 11, nullptr, 0);
      if (i % kEvery == 0) GraphicSetLayer(g, id_);
      GraphicAdd(root_, g);
    }
  }

  norvax::ILayer* Layer() { return layer_; }
  GraphicRecord* Root() { return root_; }
  int16_t Id() const { return id_; }

 private:
  IApplication* app_ = nullptr;
  norvax::IDrawing* drawing_ = nullptr;
  norvax::ILayer* layer_ = nullptr;
  GraphicRecord* root_ = nullptr;
  int16_t id_ = 0;
};

LayerDrawing& TheDrawing() {
  static LayerDrawing drawing;
  return drawing;
}

// The baseline: one walk of the root's normal children, those on the layer
// picked.
void BM_LayerEngineWalk(benchmark::State& state) {
  LayerDrawing& d = TheDrawing();
  int64_t found = 0;
  for (auto _ : state) {
    uintptr_t it = 0;
    for (GraphicRecord* g = GraphicFirst(d.Root(), &it, 0, 1); g; g = GraphicNext(d.Root(), &it, 0, 1))
      if (GraphicGetLayer(g) == d.Id()) {
        benchmark::DoNotOptimize(g);
        ++found;
      }
  }
  state.SetItemsProcessed(found);
}
BENCHMARK(BM_LayerEngineWalk)->Unit(benchmark::kMillisecond);

// For Each over the Layer: its enumerator, one Graphic object a step, each
// released.
void BM_LayerForEach(benchmark::State& state) {
  LayerDrawing& d = TheDrawing();
  int64_t found = 0;
  for (auto _ : state) {
    IUnknown* unknown = nullptr;
    d.Layer()->get__NewEnum(&unknown);
    IEnumVARIANT* walk = nullptr;
    unknown->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&walk));
    unknown->Release();
    VARIANT v{};
    ULONG got = 0;
    while (walk->Next(1, &v, &got) == S_OK && got == 1) {
      ++found;
      VariantClear(&v);
    }
    walk->Release();
  }
  state.SetItemsProcessed(found);
}
BENCHMARK(BM_LayerForEach)->Unit(benchmark::kMillisecond);

// Item(i) for every i below Count, each Graphic object released.
void BM_LayerItemByIndex(benchmark::State& state) {
  LayerDrawing& d = TheDrawing();
  int64_t found = 0;
  for (auto _ : state) {
    LONG n = 0;
    d.Layer()->get_Count(&n);
    for (LONG i = 0; i < n; ++i) {
      VARIANT index{};
      index.vt = VT_I4;
      index.lVal = i;
      IDispatch* item = nullptr;
      if (SUCCEEDED(d.Layer()->get_Item(index, &item)) && item) {
        ++found;
        item->Release();
      }
    }
  }
  state.SetItemsProcessed(found);
}
BENCHMARK(BM_LayerItemByIndex)->Unit(benchmark::kMillisecond);

}  // namespace layer_walks

}  // namespace
