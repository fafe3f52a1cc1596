// The automation server's objects, each block beside the engine calls it
// stands on, measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "application.h"
#include "client_profile.h"
#include "drawing.h"
#include "drawings.h"
#include "modlx40.h"
#include "module.h"
#include "modlx/automation.h"
#include "ole/bstr.h"

// ---- Drawing variables through Properties ---------------------------------
// Properties.Item("PaperHeight").Value read and written 10 000 times on a
// drawing, beside the engine's own road for the same variable
// (TableEntryGetIDFirst with "$PAPERH", TableGetStringVar and
// TableSetStringVar): the command library's variable functions take the
// first road on every call.
namespace variables_bench {

constexpr int kRounds = 10000;

// A client-mode application with one drawing, over a private registry and
// INI file.
struct Client {
  IApplication* app = nullptr;
  IProperties* properties = nullptr;
  TableRecord* table = nullptr;
  Client() {
    char folder[] = "/tmp/automation_benchXXXXXX";
    if (!mkdtemp(folder)) return;
    const std::string ini = std::string(folder) + "/bench.ini";
    norvaxtest::UsePrivateProfile(std::string(folder) + "/registry", ini);
    norvax::InstallObjectMakers();
    if (FAILED(norvax::CreateApplicationObject(nullptr, IID_IApplication, reinterpret_cast<void**>(&app), nullptr)))
      return;
    IDispatch* drawings = nullptr;
    IDispatch* drawing = nullptr;
    app->get_Drawings(&drawings);
    reinterpret_cast<norvax::IDrawings*>(drawings)->Add(norvax::MissingArgument(), &drawing);
    reinterpret_cast<::IDrawing*>(drawing)->get_Properties(reinterpret_cast<IDispatch**>(&properties));
    table = DrawingGetTable(static_cast<norvax::DrawingObject*>(reinterpret_cast<norvax::IDrawing*>(drawing))->Engine(),
                            "_DrawingDefaults_");
    // The Drawing object (and with it its Properties) is kept for the run.
    drawings->Release();
  }
};

Client& TheClient() {
  static Client client;
  return client;
}

void BM_PropertiesPaperHeight(benchmark::State& state) {
  Client& c = TheClient();
  if (!c.properties) {
    state.SkipWithError("no Properties collection");
    return;
  }
  BSTR name = qv::ole::WideBstrFromAnsi("PaperHeight");
  for (auto _ : state) {
    for (int i = 0; i < kRounds; ++i) {
      VARIANT index;
      VariantInit(&index);
      index.vt = VT_BSTR;
      index.bstrVal = name;
      IDispatch* item = nullptr;
      if (FAILED(c.properties->Item(index, &item)) || !item) {
        state.SkipWithError("Item(\"PaperHeight\") failed");
        break;
      }
      auto* p = reinterpret_cast<IProperty*>(item);
      VARIANT value;
      VariantInit(&value);
      p->get_Value(0, &value);
      value.iVal = static_cast<SHORT>(2000 + (i & 1));
      p->put_Value(0, value);
      item->Release();
    }
  }
  SysFreeString(name);
  state.SetItemsProcessed(state.iterations() * kRounds);
}
BENCHMARK(BM_PropertiesPaperHeight)->Unit(benchmark::kMillisecond);

void BM_EnginePaperHeight(benchmark::State& state) {
  Client& c = TheClient();
  if (!c.table) {
    state.SkipWithError("no variable table");
    return;
  }
  for (auto _ : state) {
    for (int i = 0; i < kRounds; ++i) {
      uintptr_t it = 0;
      const uint16_t id = TableEntryGetIDFirst(c.table, &it, "$PAPERH");
      char text[256];
      TableGetStringVar(c.table, id, text, sizeof text);
      benchmark::DoNotOptimize(std::atoi(text));
      std::snprintf(text, sizeof text, "%d", 2000 + (i & 1));
      TableSetStringVar(c.table, id, text);
    }
  }
  state.SetItemsProcessed(state.iterations() * kRounds);
}
BENCHMARK(BM_EnginePaperHeight)->Unit(benchmark::kMillisecond);

}  // namespace variables_bench
