// The formatting of measured values: rounding to a step (made exact for
// the fractional unit systems), trailing zeros to the drawing's precision,
// the height of a text of several lines, and a dimension's own text.
#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstring>
#include <string>

#include "dim_helpers.h"

namespace qv::rulegen {
namespace {

// Prepares the figures and text a dimension shows. A caller rounds the value with DimRoundOff,
// formats it, then pads the result with DimPadTrailingZeros; rounding first passes the step
// through DimSnapStep. Units and precision are read from the drawing's variable table on each
// call, and no state is kept between calls.
constexpr uint16_t kVarLUnits = 20528;  // $LUNITS
constexpr uint16_t kVarLUPrec = 20529;  // $LUPREC
constexpr uint16_t kVarGdSpace = 20536; // $GDSPACE
constexpr int32_t kTextBuffer = 256;

// A null table or a failed read gives the fallback.
int32_t IntVar(TableRecord* vars, uint16_t id, int32_t fallback) {
  int32_t v = fallback;
  if (!vars || !TableGetIntVar(vars, id, &v)) return fallback;
  return v;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

double DimSnapStep(TableRecord* vars, double step) {
  const int16_t system = UnitsGetLinearSystem(vars);
  if ((system != 4 && system != 5) || !std::isfinite(step)) return step;
  int32_t precision = IntVar(vars, kVarGdSpace, 0) == 1 ? 4 : IntVar(vars, kVarLUPrec, 4);
  precision = std::clamp(precision, 0, 15);
  const double denominator = std::ldexp(1.0, precision);
  double f = std::floor(step);
  double n = std::floor((step - f) * denominator + 0.5);
  // A fraction that rounds up to a full unit is carried: at precision 4, 0.99 gives 16/16 and so
  // 1.
  if (n >= denominator) {
    n = 0;
    f += 1;
  }
  return f + n / denominator;
}

double DimRoundOff(double value, double step, TableRecord* vars) {
  if (step == 0) return value;
  // A negative step rounds as its magnitude does.
  const double s = std::fabs(DimSnapStep(vars, step));
  // Snapping can turn a small step into 0 (0.02 at precision 4), which would otherwise divide by
  // zero.
  if (s == 0) return value;
  const double r = value / s;
  if (!std::isfinite(r)) return value;
  const double q = std::floor(r) * s;
  // Halves go towards plus infinity: with step 1, 2.5 gives 3 and -2.5 gives -2.
  return value < q + s / 2 ? q : q + s;
}

char DimDecimalSeparator() {
  const lconv* l = std::localeconv();
  return l && l->decimal_point && l->decimal_point[0] ? l->decimal_point[0] : '.';
}

// Edits the buffer in place. At precision 4, "2.5 m" becomes "2.5000 m" and "12" becomes
// "12.0000".
int32_t DimPadTrailingZeros(char* text, TableRecord* vars, int32_t flag) {
  if (!text || !flag) return 0;
  const int32_t units = IntVar(vars, kVarLUnits, 2);
  if (units == 4 || units == 5) return 0;
  const int32_t precision = std::clamp(IntVar(vars, kVarLUPrec, 4), 0, kTextBuffer - 2);
  const char separator = DimDecimalSeparator();
  std::string s(text, strnlen(text, kTextBuffer - 1));
  size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;  // a sign is not a number's digit
  const size_t digits_from = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  if (i < s.size() && s[i] == separator) {
    size_t j = i + 1, count = 0;
    while (j < s.size() && IsDigit(s[j])) ++j, ++count;
    // Only adds zeros; decimals beyond the precision are kept.
    if (count < static_cast<size_t>(precision)) s.insert(j, static_cast<size_t>(precision) - count, '0');
  } else {
    if (i == digits_from) return 0;  // no number to pad ("Indeterminate", a text of words)
    s.insert(i, std::string(1, separator) + std::string(static_cast<size_t>(precision), '0'));
  }
  // Leaves the last of the 256 bytes for the terminator.
  if (s.size() > kTextBuffer - 1) s.resize(kTextBuffer - 1);
  std::memcpy(text, s.data(), s.size());
  text[s.size()] = '\0';
  return static_cast<int32_t>(s.size());
}

// Two adjacent break characters count as one break, so "a\r\nb" is two lines. Null or empty text
// counts as one line.
double DimTextHeight(const char* text, double line_height) {
  int64_t lines = 1;
  bool counted = false;
  for (const char* p = text; p && *p; ++p) {
    if (*p == '\r' || *p == '\n') {
      if (!counted) ++lines;
      counted = !counted;
    } else {
      counted = false;
    }
  }
  return static_cast<double>(lines) * line_height;
}

int32_t DimGetUserText(GraphicRecord* graphic, char* buffer, int32_t size) {
  if (!buffer || size <= 0) return 0;
  // Cleared first, so a graphic without text leaves an empty string.
  buffer[0] = '\0';
  const auto* data = static_cast<const char*>(GraphicGetKindData(graphic));
  const int32_t length = GraphicGetKindDataLength(graphic);
  if (!data || length <= 0) return 0;
  size_t n = static_cast<size_t>(std::min(length, size - 1));
  if (const void* zero = std::memchr(data, 0, n)) n = static_cast<size_t>(static_cast<const char*>(zero) - data);
  std::memcpy(buffer, data, n);
  buffer[n] = '\0';
  return static_cast<int32_t>(n);
}

}  // namespace qv::rulegen
