// The current linear-unit table and unit-name lookup.
#include <string>

#include "core/text_internal.h"
#include "core/units_internal.h"
#include "modlx/table.h"
#include "modlx/units.h"

namespace {
TableRecord* g_current_units = nullptr;
bool g_start_set_built = false;
}  // namespace

namespace qv::engine::units {

TableRecord* CurrentLinearUnits() { return g_current_units; }
void SetCurrentLinearUnits(TableRecord* table) { g_current_units = table; }

bool LookupLinearUnit(const char* name, double* size) {
  TableRecord* table = g_current_units;
  if (!table || !name || !*name) return false;
  uintptr_t iterator = 0;
  uint16_t id = TableEntryGetIDFirst(table, &iterator, name);
  if (!id) return false;
  const char* text = reinterpret_cast<const char*>(TableEntryGetData(table, id));
  *size = text ? StringToDouble('.', text, nullptr) : 0.0;
  return true;
}

// Built from the first table that exists when it is asked for: before any
// linear-unit table there are no unit names to start, so nothing is kept.
const std::string& UnitNameStartSet() {
  static std::string set;
  if (g_start_set_built || !g_current_units) return set;
  g_start_set_built = true;
  uintptr_t iterator = 0;
  for (uint16_t id = TableEntryFirst(g_current_units, &iterator); id;
       id = TableEntryNext(g_current_units, &iterator)) {
    char first[2] = {0, 0};
    TableEntryGetName(g_current_units, id, first, sizeof first);
    if (IsPunctByte(first[0]) && set.find(first[0]) == std::string::npos) set += first[0];
  }
  return set;
}

}  // namespace qv::engine::units
