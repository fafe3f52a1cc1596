// The automation server's members against the engine calls they stand
// for, each beside its baseline in the same run.
#include <benchmark/benchmark.h>

#include <vector>

#include "application.h"
#include "graphic_object.h"
#include "modlx40.h"
#include "modlx/property.h"
#include "ole/bstr.h"

namespace {

// --- A graphic's properties -----------------------------------------------
// Properties.Item("PenColor").Value = c on 10 000 lines whose Graphic
// objects exist (the road of the command library's property setters),
// beside GraphicGetIDsOfNames and GraphicSetProperty called directly.

struct PropertyScene {
  static constexpr int kGraphics = 10000;
  AppRecord* engine = nullptr;
  IApplication* app = nullptr;
  DrawingRecord* drawing = nullptr;
  std::vector<GraphicRecord*> graphics;
  std::vector<norvax::IGraphic*> objects;
  PropertyScene() {
    norvax::InstallObjectMakers();
    engine = AppNewEx(nullptr, nullptr, "", nullptr, "bench", 0, nullptr, nullptr);
    norvax::CreateApplicationObject(nullptr, IID_IApplication, reinterpret_cast<void**>(&app), engine);
    drawing = AppDrawingNewEx(engine, 0, nullptr, nullptr);
    GraphicRecord* root = GraphicNewEx(engine, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
    DrawingSetGraphic(drawing, root);
    // Line i runs from (i, 0) to (i, 1). Its Graphic object is made here too, so the timed loops
    // don't pay for creating it, and objects[i] stands for graphics[i].
    for (int i = 0; i < kGraphics; ++i) {
      GraphicRecord* g = GraphicNewEx(engine, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
      VertexRecord* a = VertexNewEx(i, 0, 0);
      VertexRecord* b = VertexNewEx(i, 1, 0);
      GraphicVertexAdd(g, a);
      GraphicVertexAdd(g, b);
      VertexDispose(&a);
      VertexDispose(&b);
      GraphicAdd(root, g);
      graphics.push_back(g);
      IDispatch* object = nullptr;
      norvax::GetGraphicDispatch(g, &object, true, norvax::GetApplicationObject(false));
      objects.push_back(reinterpret_cast<norvax::IGraphic*>(object));
    }
  }
  // The COM references go first, while the drawing and the engine record behind them still exist.
  ~PropertyScene() {
    for (norvax::IGraphic* o : objects)
      if (o) o->Release();
    DrawingDispose(&drawing);
    if (app) app->Release();
    AppDispose(&engine);
  }
};

// The first benchmark to call this builds the scene before its timed loop. Both benchmarks then
// write to the same graphics.
PropertyScene& Scene() {
  static PropertyScene* scene = new PropertyScene;  // kept for the whole run
  return *scene;
}

// Keeps the low 24 bits, so 16 777 216 wraps to 0. The callers count up across passes: the first
// graphic gets 1, then 10 001, so each later pass of a run writes a colour different from the
// last.
VARIANT Colour(int64_t i) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = static_cast<LONG>(i & 0xFFFFFF);
  return v;
}

void BM_PenColourThroughProperties(benchmark::State& state) {
  PropertyScene& s = Scene();
  VARIANT name;
  VariantInit(&name);
  // Allocated once outside the timed loop and lent to each Item call; VariantClear frees it at the
  // end.
  name.vt = VT_BSTR;
  name.bstrVal = SysAllocString(u"PenColor");
  int64_t n = 0;
  for (auto _ : state) {
    for (norvax::IGraphic* o : s.objects) {
      IDispatch* properties = nullptr;
      o->get_Properties(&properties);
      IDispatch* item = nullptr;
      reinterpret_cast<IProperties*>(properties)->Item(name, &item);
      reinterpret_cast<IProperty*>(item)->put_Value(0, Colour(++n));
      // Both references are taken anew for each graphic, so both are released here or they would
      // pile up with each pass.
      item->Release();
      properties->Release();
    }
  }
  VariantClear(&name);
  state.SetItemsProcessed(state.iterations() * PropertyScene::kGraphics);
}

void BM_PenColourThroughTheEngine(benchmark::State& state) {
  PropertyScene& s = Scene();
  // A writable array, because a string literal can't be stored in a char*.
  char pen_color[] = "PenColor";
  char* names[1] = {pen_color};
  int64_t n = 0;
  for (auto _ : state) {
    for (GraphicRecord* g : s.graphics) {
      int32_t id = 0;
      // Looked up again for each graphic, as Item does by name on the other road; moving it out of
      // the loop would make the baseline unfairly cheap.
      GraphicGetIDsOfNames(g, names, 1, 0, &id);
      VARIANT v = Colour(++n);
      GraphicSetProperty(g, id, VT_VARIANT, &v);
    }
  }
  state.SetItemsProcessed(state.iterations() * PropertyScene::kGraphics);
}

BENCHMARK(BM_PenColourThroughTheEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PenColourThroughProperties)->Unit(benchmark::kMillisecond);

}  // namespace
