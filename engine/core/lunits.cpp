// The current linear-unit table and unit-name lookup.
#include <string>

#include "core/units_internal.h"

namespace {
TableRecord* g_current_units = nullptr;
}  // namespace

namespace qv::engine::units {

TableRecord* CurrentLinearUnits() { return g_current_units; }
void SetCurrentLinearUnits(TableRecord* table) { g_current_units = table; }

// Unit names need the keyed tables; until they exist no unit is known.
bool LookupLinearUnit(const char* name, double* size) { return false; }

const std::string& UnitNameStartSet() {
  static const std::string empty;
  return empty;
}

}  // namespace qv::engine::units
