// Module state of the engine library: its handle, the decimal separator,
// the string table, owner prefixes and RUNASSERT.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "core/app.h"
#include "core/drawing.h"
#include "core/graphic.h"
#include "core/graphic_style.h"
#include "core/heap_internal.h"
#include "core/infostring.h"
#include "core/pen_brush_text.h"
#include "core/seams.h"
#include "core/startup.h"
#include "core/variables_internal.h"
#include "core/table_internal.h"
#include "plugins/property.h"
#include "plugins/regen.h"
#include "win/win.h"

namespace {

HMODULE g_module = nullptr;
char g_decimal[4] = ".";
qv::engine::AssertHooks g_assert_hooks;

std::unordered_map<const void*, uint32_t>& PrefixOwners() {
  static auto* m = new std::unordered_map<const void*, uint32_t>;
  return *m;
}
std::unordered_set<uint32_t>& PrefixValues() {
  static auto* s = new std::unordered_set<uint32_t>;
  return *s;
}
uint32_t g_next_prefix = 1;

}  // namespace

namespace qv::engine {

HMODULE EngineModule() {
  if (!g_module) g_module = qv::win::ModuleFromAddress(reinterpret_cast<const void*>(&EngineModule));
  return g_module;
}

const char* DecimalSeparator() { return g_decimal; }

std::string LoadEngineString(uint32_t id, int max_chars) {
  std::string s(static_cast<size_t>(max_chars) + 1, '\0');
  int n = MODLXLoadString(id, s.data(), max_chars + 1);
  s.resize(static_cast<size_t>(n > 0 ? n : 0));
  return s;
}

char* OwnerPrefixNew(const void* owner) {
  auto& owners = PrefixOwners();
  auto& values = PrefixValues();
  uint32_t v;
  auto it = owners.find(owner);
  if (it != owners.end()) {
    v = it->second;
  } else {
    do {
      v = g_next_prefix++;
    } while (v == 0 || values.count(v));
  }
  auto* block = static_cast<char*>(MODLXNewEx(9));
  if (!block) return nullptr;
  std::snprintf(block, 9, "%08X", static_cast<unsigned>(v));
  owners[owner] = v;
  values.insert(v);
  return block;
}

void OwnerPrefixRelease(const void* owner) {
  auto& owners = PrefixOwners();
  auto it = owners.find(owner);
  if (it == owners.end()) return;
  PrefixValues().erase(it->second);
  owners.erase(it);
}

void SetAssertHooks(const AssertHooks& hooks) { g_assert_hooks = hooks; }
const AssertHooks& GetAssertHooks() { return g_assert_hooks; }

// Process attach: the engine's state takes its start values in this order:
// the module handle; every seam and hook between the parts
// (InstallEngineSeams); no scratch graphic and no application records; no
// info-string table; no defaults sections loaded; an empty global table
// chain; the global notify switch on; the regen property-id counter at 100;
// the decimal separator and numeric locale; then the drawing and text-engine
// state.  Each part adds its reset call at its place in this list, and its
// seams to InstallEngineSeams.
void ProcessAttach() {
  EngineModule();
  InstallEngineSeams();
  AppProcessAttach();
  GraphicProcessAttach();
  AttributeTablesReset();
  InfoStringTableReset();
  variables::ResetDefaults();
  table::ProcessAttach();
  variables::ResetGlobalNotify();
  regen::ProcessAttach();
  MODLXWinIniChanged();
}

}  // namespace qv::engine

namespace {
// Runs when the process loads the engine library (or a test links it in).
__attribute__((constructor)) void EngineProcessAttach() { qv::engine::ProcessAttach(); }
}  // namespace

MODLX_API int32_t MODLX_CALL MODLXLoadString(uint32_t id, char* buffer, int32_t size) {
  return LoadString(qv::engine::EngineModule(), id, buffer, size);
}

MODLX_API void MODLX_CALL MODLXWinIniChanged() {
  char buf[4] = ".";
  GetProfileString("intl", "sDecimal", ".", buf, sizeof buf);
  std::memcpy(g_decimal, buf, sizeof buf);
  // The run-time's own number conversions always use a full stop.
  std::setlocale(LC_NUMERIC, "C");
}

MODLX_API void MODLX_CALL RUNASSERT(int32_t condition, int32_t kind, DrawingRecord* drawing) {
  if (condition) return;
  if (kind != 1 && kind != 2) return;
  const auto& h = g_assert_hooks;
  if (!h.flags || !drawing) return;
  std::string caption = h.caption ? h.caption() : std::string();
  HWND owner = h.owner ? h.owner() : nullptr;
  if (kind == 1) {
    int32_t* corrupt = h.flags(drawing, qv::engine::kCorruptData);
    int32_t* shown = h.flags(drawing, qv::engine::kCorruptShown);
    if (corrupt) *corrupt = 1;
    if (!shown || *shown) return;
    *shown = 1;
    MessageBox(owner, qv::engine::LoadEngineString(28743).c_str(), caption.c_str(), MB_OK);
  } else {
    int32_t* shown = h.flags(drawing, qv::engine::kBrushShown);
    if (!shown || *shown) return;
    *shown = 1;
    MessageBox(owner, qv::engine::LoadEngineString(28744).c_str(), caption.c_str(), MB_OK);
  }
}
