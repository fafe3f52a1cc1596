// Number readers of the style sections (see linestyle_ini.h).
#include "core/linestyle_ini.h"

#include <cctype>
#include <cmath>
#include <limits>

#include "modlx/units.h"

namespace qv::engine {

// Turns text fields into numbers without failing on malformed text: integers are clamped, a
// missing number reads as 0, and only a real that is not finite is refused.
int32_t IniReadInteger(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t value = 0;
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  while (*p >= '0' && *p <= '9') {
    // Once the limit is reached further digits are passed over, so the value stays below about
    // 2.2e10, far inside 64 bits, and the clamp below settles it.
    if (value < kLimit) value = value * 10 + (*p - '0');
    ++p;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) value = std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

bool IniReadReal(const char* text, double* value, const char** end) {
  *end = text;
  *value = 0.0;
  if (!text || !*text) return true;
  char* stop = nullptr;
  double v = StringToDouble('.', text, &stop);
  if (!stop || stop == text) return true;
  // On refusal *value stays 0 and *end stays at the text.
  if (!std::isfinite(v)) return false;
  *value = v;
  *end = stop;
  return true;
}

}  // namespace qv::engine
