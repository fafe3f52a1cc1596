// Fuzz target: the number, distance and angle parsers and the number text
// formatters over arbitrary texts and values.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "core/heap_internal.h"
#include "core/units_internal.h"
#include "modlx40.h"
#include "win/ui.h"

namespace {

// Beeps are dropped instead of recorded, so that a long run does not grow.
class Quiet : public qv::win::Responder {
 public:
  void OnBeep(UINT) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Quiet quiet;
  static bool installed = [] {
    qv::win::SetResponder(&quiet);
    // A linear-unit table, so that unit names are looked up as in a host.
    TableRecord* units = TableNew("00000000_LUnits_", 32, 0x2102);
    for (auto [name, size] : {std::pair{"'", "304.8"}, {"\"", "25.4"}, {"mm", "1"}, {"in", "25.4"}})
      TableEntryNew(units, name, reinterpret_cast<intptr_t>(qv::engine::StrDupBlock(size)));
    qv::engine::units::SetCurrentLinearUnits(units);
    return true;
  }();
  (void)installed;
  std::string text(reinterpret_cast<const char*>(data), size);
  const char* t = text.c_str();  // stops at the first zero byte, as callers' texts do
  const char* stop = t + std::strlen(t);

  for (char decimal : {'.', ',', '\0'}) {
    char* end = nullptr;
    StringToDouble(decimal, t, &end);
    if (end < t || end > stop) __builtin_trap();
  }
  double v = 0;
  for (int flag = 0; flag < 2; ++flag) {
    if (OnDMSAngle(t, v, flag) > stop - t) __builtin_trap();
    if (OnSurvAngle(t, v, flag) > stop - t) __builtin_trap();
    if (OnArchDist(t, v, flag) > stop - t) __builtin_trap();
    if (OnEngDist(t, v, flag) > stop - t) __builtin_trap();
    if (OnFractDist(t, v, flag) > stop - t) __builtin_trap();
  }
  for (uint16_t system : {0, 1, 2, 3, 4, 5, 0xFFFF}) {
    double value = 0, unit = 0;
    char* end = nullptr;
    if (LinearTextToUnit(system, t, &value, &unit, &end, 0) && (end < t || end > stop)) __builtin_trap();
    end = nullptr;
    if (AngularTextToUnit(system, t, &value, &unit, &end, system & 1) && (end < t || end > stop))
      __builtin_trap();
  }

  // The bytes as values for the formatters.
  if (size >= 10) {
    double value;
    std::memcpy(&value, data, sizeof value);
    int decimals = static_cast<int8_t>(data[8]);
    int precision = static_cast<int8_t>(data[9]);
    char buffer[64];
    DoubleToString(0, value, decimals, buffer, nullptr, data[8] & 1, data[9] & 1);
    if (std::strlen(buffer) >= 32) __builtin_trap();
    for (int system = 0; system <= 6; ++system) {
      LinearUnitToText(value, system, buffer, sizeof buffer, precision);
      AngularUnitToText(value, system, system & 1, buffer, sizeof buffer, precision);
      AngularUnitToText(value, system, 0, buffer, 1 + (data[9] & 15), precision);
    }
  }
  return 0;
}
