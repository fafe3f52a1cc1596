// A linear-unit table of a test's own, made the current one while the
// object lives: apostrophe 304.8 (feet), double quote 25.4 (inches), mm 1,
// and a few named units.
#pragma once

#include <initializer_list>
#include <utility>

#include "core/heap_internal.h"
#include "core/units_internal.h"
#include "modlx40.h"

namespace qvtest {

class LinearUnits {
 public:
  using Units = std::initializer_list<std::pair<const char*, const char*>>;
  static constexpr Units kDefault = {
      {"'", "304.8"}, {"\"", "25.4"}, {"mm", "1"},   {"cm", "10"},
      {"in", "25.4"}, {"ft", "304.8,2"}, {"pt", "0.3527777777777778"}, {"m", "1000"},
  };
  explicit LinearUnits(Units units = kDefault) {
    table_ = TableNew("00000000_LUnits_", 32, 0x2102);
    for (const auto& [name, size] : units) TableEntryNew(table_, name, reinterpret_cast<intptr_t>(
                                                                          qv::engine::StrDupBlock(size)));
    previous_ = qv::engine::units::CurrentLinearUnits();
    qv::engine::units::SetCurrentLinearUnits(table_);
  }
  ~LinearUnits() {
    qv::engine::units::SetCurrentLinearUnits(previous_);
    TableDestroy(table_, 2);
  }
  LinearUnits(const LinearUnits&) = delete;
  LinearUnits& operator=(const LinearUnits&) = delete;
  TableRecord* table() const { return table_; }

 private:
  TableRecord* table_ = nullptr;
  TableRecord* previous_ = nullptr;
};

}  // namespace qvtest
