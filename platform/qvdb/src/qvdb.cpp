// QVDB's entry points: select by a query in the current application's
// active drawing, and compiled queries behind 32-bit handles of this
// library for the automation server's query sets.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "modlx40.h"
#include "ole/bstr.h"
#include "qvdb/query.h"

#define QVDB_API extern "C" __attribute__((visibility("default")))

namespace {

std::map<uint32_t, std::unique_ptr<qvdb::Query>>& Queries() {
  static std::map<uint32_t, std::unique_ptr<qvdb::Query>> queries;
  return queries;
}
uint32_t g_next_handle = 1;

qvdb::GraphicFacts FactsOf(GraphicRecord* g, DrawingRecord* drawing) {
  qvdb::GraphicFacts facts;
  facts.kind = GraphicGetKind(g);
  facts.selected = GraphicGetSelected(g) != 0;
  facts.on_layer = [g, drawing](const std::string& name) {
    const uint16_t id = drawing ? LayerGetID(drawing, name.c_str()) : 0;
    return id != 0 && static_cast<uint16_t>(GraphicGetLayer(g)) == id;
  };
  facts.has_regen = [g, drawing](const std::string& name) {
    AppRecord* app = drawing ? DrawingGetApp(drawing) : AppGetCurrentApp();
    const int32_t id = app ? RegenMethodFromName(app, name.c_str()) : 0;
    return id != 0 && GraphicGetRegenMethod(g) == id;
  };
  return facts;
}

}  // namespace

// The selection becomes the selectable normal children of the root that
// match; non-zero when any graphic's selection changed.  A query that does
// not compile changes nothing.
QVDB_API int32_t SDKSelByQuery(const char* text) {
  AppRecord* app = AppGetCurrentApp();
  DrawingRecord* drawing = app ? AppGetActiveDrawing(app) : nullptr;
  GraphicRecord* root = drawing ? DrawingGetRootGraphic(drawing) : nullptr;
  if (!root || !text) return 0;
  std::string error;
  const std::unique_ptr<qvdb::Query> query = qvdb::Query::Compile(text, &error);
  if (!query) return 0;
  int32_t changed = 0;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(root, &it, 0, 1); g; g = GraphicNext(root, &it, 0, 1)) {
    const bool want = GraphicIsSelectable(g) && query->Matches(FactsOf(g, drawing));
    if (want != (GraphicGetSelected(g) != 0)) {
      GraphicSetSelected(g, want ? 1 : 0);
      changed = 1;
    }
  }
  return changed;
}

QVDB_API HRESULT SDKCompileQuery(const OLECHAR* text, uint32_t* handle) {
  if (!handle) return E_POINTER;
  *handle = 0;
  if (!text) return E_INVALIDARG;
  BSTR wide = SysAllocString(text);
  const std::string ansi = qv::ole::AnsiFromWideBstr(wide);
  SysFreeString(wide);
  std::string error;
  std::unique_ptr<qvdb::Query> query = qvdb::Query::Compile(ansi, &error);
  if (!query) return E_INVALIDARG;
  auto& queries = Queries();
  while (g_next_handle == 0 || queries.count(g_next_handle)) ++g_next_handle;
  *handle = g_next_handle++;
  queries[*handle] = std::move(query);
  return S_OK;
}

// 0 when the graphic matches; 1 when it does not; E_INVALIDARG for an
// unknown handle or no graphic.
QVDB_API int32_t SDKEvalQuery(uint32_t handle, GraphicRecord* graphic) {
  auto& queries = Queries();
  const auto found = queries.find(handle);
  if (found == queries.end() || !graphic) return E_INVALIDARG;
  return found->second->Matches(FactsOf(graphic, GraphicGetDrawing(graphic))) ? 0 : 1;
}

QVDB_API int32_t SDKDestroyQuery(uint32_t handle) { return Queries().erase(handle) ? 0 : E_INVALIDARG; }
