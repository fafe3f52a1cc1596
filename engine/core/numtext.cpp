// Number text: DoubleToString and the distance and angle formatters.
//
// Digits come from the exact decimal expansion of the binary value (every
// finite double has one of at most 767 significant digits), so rounding is
// decided on exact digits: an exact tie rounds away from zero, as the
// system's texts always have.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/heap_internal.h"
#include "core/numtext_internal.h"
#include "core/text_internal.h"
#include "modlx/units.h"

namespace qv::engine::numtext {
namespace {

// Limbs are stored lowest first, each below 10^9, so a limb prints as exactly nine decimal digits
// and limb times a 32-bit factor plus carry fits in 64 bits.
constexpr uint32_t kLimbBase = 1000000000u;  // big numbers in base 10^9 limbs

// Multiplies in place, passing the carry from the lowest limb upward. The factor may exceed the
// limb base (5^13 is 1220703125), so the last carry can need more than one new limb, hence the
// loop at the end.
void MultiplySmall(std::vector<uint32_t>& big, uint32_t factor) {
  uint64_t carry = 0;
  for (uint32_t& limb : big) {
    uint64_t v = static_cast<uint64_t>(limb) * factor + carry;
    limb = static_cast<uint32_t>(v % kLimbBase);
    carry = v / kLimbBase;
  }
  while (carry) {
    big.push_back(static_cast<uint32_t>(carry % kLimbBase));
    carry /= kLimbBase;
  }
}

// Exact decimal digits of a finite value above zero, without leading or
// trailing zeros: value = 0.<digits> x 10^point.
void ExactDigits(double value, std::string& digits, int& point) {
  int e = 0;
  double m = std::frexp(value, &e);
  // frexp gives m in [0.5, 1), so scaling by 2^53 yields an integer without losing a bit; e then
  // drops by 53 to keep value = mantissa x 2^e.
  auto mantissa = static_cast<uint64_t>(std::ldexp(m, 53));
  e -= 53;
  // An odd mantissa makes a negative e as small in size as it can be, which saves multiplications
  // by five below.
  while (!(mantissa & 1)) {
    mantissa >>= 1;
    ++e;
  }
  std::vector<uint32_t> big;
  big.push_back(static_cast<uint32_t>(mantissa % kLimbBase));
  if (mantissa >= kLimbBase) big.push_back(static_cast<uint32_t>((mantissa / kLimbBase) % kLimbBase));
  if (mantissa >= static_cast<uint64_t>(kLimbBase) * kLimbBase)
    big.push_back(static_cast<uint32_t>(mantissa / kLimbBase / kLimbBase));
  int shift = 0;  // decimal places of the result: mantissa x 5^k / 10^k
  if (e > 0) {
    // The power of two is applied in steps of at most 29 bits so that each factor fits in 32 bits.
    for (int left = e; left > 0; left -= 29) MultiplySmall(big, 1u << (left < 29 ? left : 29));
  } else if (e < 0) {
    shift = -e;
    // Dividing by 2^k equals multiplying by 5^k and moving the point k places, so the result stays
    // an integer. 5^13 is the largest power of five that fits in 32 bits.
    for (int left = shift; left > 0; left -= 13) {
      uint32_t f = 1;
      for (int i = 0; i < (left < 13 ? left : 13); ++i) f *= 5;
      MultiplySmall(big, f);
    }
  }
  char limb[16];
  std::snprintf(limb, sizeof limb, "%" PRIu32, big.back());
  digits = limb;
  // Limbs below the top one keep their leading zeros: limbs {5, 1} mean 1000000005, not "15".
  for (size_t i = big.size() - 1; i-- > 0;) {
    std::snprintf(limb, sizeof limb, "%09" PRIu32, big[i]);
    digits += limb;
  }
  // Taken before the trailing zeros go, since they count towards the position of the point: 1500
  // gives point 4 and then digits "15".
  point = static_cast<int>(digits.size()) - shift;
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
}

// Keeps the first n digits, rounding on the next one; true when the
// rounding carried out of the first digit (the digits are then "1" and n
// zeros, one more than asked).
bool KeepDigits(std::string& digits, int n) {
  // n must not be negative. With n = 0 the first digit alone decides: "78125" becomes "1" with a
  // carry, "4" becomes empty.
  bool up = static_cast<size_t>(n) < digits.size() && digits[static_cast<size_t>(n)] >= '5';
  digits.resize(static_cast<size_t>(n), '0');
  if (!up) return false;
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      // A digit below 9 absorbs the carry; nines turn to zero and pass it on to the left.
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
  return true;
}

}  // namespace

// Rounds to count digits, at least one. When the rounding carries, the extra zero is dropped and
// the point moves: 9.75 at one digit goes from "975" to "10", then "1" with point 2, which is 10.
Digits SignificantDigits(double value, int count) {
  Digits d;
  d.negative = value < 0;
  if (count < 1) count = 1;
  if (value == 0 || !std::isfinite(value)) {
    d.digits.assign(static_cast<size_t>(count), '0');
    return d;
  }
  ExactDigits(std::fabs(value), d.digits, d.point);
  if (KeepDigits(d.digits, count)) {
    d.digits.pop_back();
    ++d.point;
  }
  return d;
}

// Rounds to a number of decimal places. A nonzero value that rounds to nothing comes back with
// empty digits, which Format writes as plain "0", unlike an exact zero.
Digits FixedDigits(double value, int decimals) {
  Digits d;
  d.negative = value < 0;
  d.point = -decimals;
  if (value == 0) {
    // An exact zero is written with all its places ("0.00").
    d.digits.assign(static_cast<size_t>(decimals), '0');
    d.point = 0;
    return d;
  }
  if (!std::isfinite(value)) return d;
  std::string digits;
  int point = 0;
  ExactDigits(std::fabs(value), digits, point);
  // Digits to keep, counted from the first nonzero one: 12.345 has point 2, so two decimals keep
  // 4. Below zero, even the first digit lies beyond the rounding place and the value rounds to
  // zero.
  int n = point + decimals;
  if (n < 0) return d;
  bool carried = KeepDigits(digits, n);
  if (digits.find_first_not_of('0') == std::string::npos) return d;
  d.digits = std::move(digits);
  // A carry adds one digit and one to the point, so the number of decimal places is unchanged.
  d.point = carried ? point + 1 : point;
  return d;
}

// A zero character asks for the system separator, with a full stop as the fallback.
char DecimalChar(char decimal) {
  if (decimal) return decimal;
  const char* system = qv::engine::DecimalSeparator();
  return system && *system ? *system : '.';
}

// Truncates towards zero and saturates. The limits lie just inside the int64_t range because
// converting a double outside it is undefined; NaN gives 0.
int64_t ToInt64(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9.2e18) return INT64_MAX;
  if (value <= -9.2e18) return INT64_MIN;
  return static_cast<int64_t>(value);
}

// Text without a nonzero digit gets no minus, so a value rounded to zero does not read "-0".
void NegSign(std::string& text, bool negative) {
  if (negative && text.find_first_of("123456789") != std::string::npos) text.insert(text.begin(), '-');
}

// Common formatter for the number texts. With sign given, the text carries no minus and the flag
// goes there; with null, the minus goes into the text. Decimals are held to 0 through 10.
std::string Format(char decimal, double value, int decimals, int* sign, bool force, bool strip) {
  if (decimals < 0) decimals = 0;
  if (decimals > 10) decimals = 10;
  char dc = DecimalChar(decimal);
  std::string text;
  if (!std::isfinite(value)) {
    text = std::isnan(value) ? "NAN" : "INF";
    bool negative = !std::isnan(value) && value < 0;
    if (sign) *sign = negative;
    else if (negative) text.insert(text.begin(), '-');
    return text;
  }
  bool exponent_asked = force || std::fabs(value) > 1e12;
  // Exponent form needs one digit before the separator, hence decimals + 1 significant digits.
  Digits d = exponent_asked ? SignificantDigits(value, decimals + 1) : FixedDigits(value, decimals);
  if (strip)
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty() && !exponent_asked) {
    if (sign) *sign = 0;
    return "0";
  }
  int p = d.point;
  // Very small or large fixed results also switch to exponent form, keeping the digits already
  // rounded: 1234567890 with two decimals becomes 1.23456789000E+09.
  bool exponent_form = exponent_asked || p < -4 || p > 9;
  int exponent = 0;
  if (exponent_form) {
    // The digits stand for 0.ddd, while exponent form puts one digit before the separator, so the
    // exponent is one less than the point. A zero gets exponent 0.
    exponent = d.digits.find_first_not_of('0') == std::string::npos ? 0 : p - 1;
    p = 1;
  }
  if (p > 0) {
    auto whole = static_cast<size_t>(p);
    if (d.digits.size() <= whole) {
      // Puts back whole-number zeros that stripping removed: 1500 was cut to "15" and is padded to
      // "1500", without a separator.
      text = d.digits + std::string(whole - d.digits.size(), '0');
    } else {
      text = d.digits.substr(0, whole) + dc + d.digits.substr(whole);
    }
  } else {
    // A point of -1 with digit "5" gives "0.05".
    text = std::string("0") + dc + std::string(static_cast<size_t>(-p), '0') + d.digits;
  }
  if (exponent_form) {
    char e[16];
    std::snprintf(e, sizeof e, "E%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
    text += e;
  }
  if (sign) *sign = d.negative;
  else NegSign(text, d.negative);
  return text;
}

namespace {

std::string Strip(double value, int decimals) { return Format(0, value, decimals, nullptr, false, true); }

std::string FeetPrefix(int64_t feet) {
  char b[32];
  std::snprintf(b, sizeof b, "%" PRId64 "%c%c", feet, '\'', '-');
  return b;
}

// "whole numerator/denominator", the fraction reduced.
std::string WholeAndFraction(double whole, int numerator, int denominator) {
  // Denominators here are powers of two, so halving is enough to reduce: 8/16 becomes 1/2.
  while (numerator && !(numerator & 1) && !(denominator & 1)) {
    numerator >>= 1;
    denominator >>= 1;
  }
  int64_t w = ToInt64(std::round(whole));
  if (w == 0 && numerator == 0) return "0";
  char b[64];
  if (w != 0 && numerator) std::snprintf(b, sizeof b, "%" PRId64 " %d/%d", w, numerator, denominator);
  else if (w != 0) std::snprintf(b, sizeof b, "%" PRId64, w);
  else std::snprintf(b, sizeof b, "%d/%d", numerator, denominator);
  return b;
}

// Expects a magnitude in degrees. Up to precision 3, the amount added first is half a minute or
// half a second, so that the later truncation rounds and carries upward: 29.999 at precision 1
// becomes 30.0073 and reads 30 degrees 0 minutes, not 29 degrees 60.
std::string DegreesMinutesSeconds(double v, int precision) {
  if (precision <= 1) v += 1.0 / 120;
  else if (precision <= 3) v += 1.0 / 7200;
  else v += std::pow(0.1, precision);
  double d = std::floor(v);
  double m = (v - d) * 60;
  double s = (m - std::floor(m)) * 60;
  char b[96];
  const char degree = '\xB0';
  if (precision == 0) {
    std::snprintf(b, sizeof b, "%" PRId64 "%c", ToInt64(std::round(v)), degree);
  } else if (precision == 1) {
    std::snprintf(b, sizeof b, "%" PRId64 "%c%d%c", ToInt64(d), degree, static_cast<int>(ToInt64(m)), '\'');
  } else if (precision <= 3) {
    std::snprintf(b, sizeof b, "%" PRId64 "%c%d%c%d%c", ToInt64(d), degree, static_cast<int>(ToInt64(m)), '\'',
                  static_cast<int>(ToInt64(s)), '"');
  } else {
    std::snprintf(b, sizeof b, "%" PRId64 "%c%d%c%s%c", ToInt64(d), degree, static_cast<int>(ToInt64(m)), '\'',
                  Strip(s, precision - 4).c_str(), '"');
  }
  return b;
}

}  // namespace

// Works on the magnitude, so that floor splits it the same way for both signs, and puts the minus
// back at the end. An unknown system gives empty text.
std::string LinearText(double value, int system, int precision) {
  if (precision < 0) precision = 0;
  bool negative = value < 0;
  double v = std::fabs(value);
  std::string text;
  switch (system) {
    case 1:
      text = Format(0, v, precision, nullptr, true, false);
      break;
    case 2:
      text = Strip(v, precision);
      break;
    case 3: {
      double feet = std::floor(v * 0.08333333333333333);
      std::string inches = Strip(v - 12 * feet, precision);
      // Compared as text, since the rounding happens in Strip: 23.999 at two places is 1 foot and
      // "12" inches, which must become 2'-0".
      if (inches == "12") {
        inches = "0";
        feet += 1;
      }
      int64_t f = ToInt64(feet);
      text = (f ? FeetPrefix(f) : std::string()) + inches + '"';
      break;
    }
    case 4:
    case 5: {
      int denominator = 1 << (precision > 15 ? 15 : precision);
      double whole = std::floor(v);
      auto numerator = static_cast<int>(ToInt64(std::round((v - whole) * denominator)));
      // The fraction can round up to a whole inch. This carry must come before feet are split off:
      // 11.99 in quarters gives 4/4, then 12 inches, then 1'-0".
      if (numerator >= denominator) {
        numerator = 0;
        whole += 1;
      }
      if (system == 5) {
        text = WholeAndFraction(whole, numerator, denominator);
        break;
      }
      double feet = std::floor(whole / 12);
      whole -= 12 * feet;
      if (whole >= 12) {
        whole -= 12;
        feet += 1;
      }
      int64_t f = ToInt64(feet);
      text = (f ? FeetPrefix(f) : std::string()) + WholeAndFraction(whole, numerator, denominator) + '"';
      break;
    }
    default:
      return std::string();
  }
  NegSign(text, negative);
  return text;
}

// The value is taken as already being in the unit of the system; nothing is converted here, and an
// unknown system gives empty text. size is used by system 4 alone, to keep its last letter.
std::string AngularText(double value, int system, bool clockwise, int precision, long size) {
  if (precision < 0) precision = 0;
  bool negative = value < 0;
  double v = std::fabs(value);
  std::string text;
  switch (system) {
    case 0:
    case 2:
    case 3:
      text = Strip(v, precision);
      if (system == 2) text += 'g';
      if (system == 3) text += 'r';
      NegSign(text, negative);
      return text;
    case 1:
      text = DegreesMinutesSeconds(v, precision);
      NegSign(text, negative);
      return text;
    case 4: {
      v = std::isfinite(value) ? std::fmod(value, 360.0) : 0.0;
      if (v < 0) v += 360;
      // A tiny negative remainder plus 360 can round to exactly 360, which has to wrap to 0.
      if (v >= 360) v -= 360;
      char first = clockwise ? 'S' : 'N', second;
      double angle;
      // Zero points east and the angle is measured from north or south: 30 gives N 60 E, 120 gives
      // N 30 W, 200 gives S 70 W, 300 gives S 30 E. Clockwise swaps north and south.
      if (v <= 90) {
        second = 'E';
        angle = 90 - v;
      } else if (v < 180) {
        second = 'W';
        angle = v - 90;
      } else {
        first = clockwise ? 'N' : 'S';
        if (v > 270) {
          second = 'E';
          angle = v - 270;
        } else {
          second = 'W';
          angle = 270 - v;
        }
      }
      std::string dms = DegreesMinutesSeconds(angle, precision);
      // Reserves four characters for the two letters and two spaces, and one for the terminator,
      // so a short buffer shortens the angle rather than losing E or W. A size of 12 leaves 7.
      if (size - 4 - 1 >= 0 && dms.size() > static_cast<size_t>(size - 4 - 1))
        dms.resize(static_cast<size_t>(size - 4 - 1));
      return std::string(1, first) + ' ' + dms + ' ' + second;
    }
    default:
      return std::string();
  }
}

}  // namespace qv::engine::numtext

namespace nt = qv::engine::numtext;

// No buffer size is passed, so the caller must provide room for the whole text; the longest, -1e12
// with ten decimals, takes 30 bytes with its terminator.
MODLX_API char* MODLX_CALL DoubleToString(char decimal, double value, int32_t decimals, char* buffer,
                                          int32_t* sign, int32_t force_exponent, int32_t strip_zeros) {
  if (!buffer) return nullptr;
  int s = 0;
  std::string text = nt::Format(decimal, value, decimals, sign ? &s : nullptr, force_exponent != 0,
                                strip_zeros != 0);
  if (sign) *sign = s;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return buffer;
}

// Shifts the text in place, terminator included, so the buffer needs one spare byte.
MODLX_API char* MODLX_CALL NegSign(char* text, int32_t flag) {
  if (!text || !flag || !std::strpbrk(text, "123456789")) return text;
  std::memmove(text + 1, text, std::strlen(text) + 1);
  text[0] = '-';
  return text;
}

MODLX_API int32_t MODLX_CALL LinearUnitToText(double value, int32_t system, char* buffer, int32_t size,
                                              int32_t precision) {
  if (!buffer || size < 1) return 0;
  std::string text = nt::LinearText(value, system, precision);
  return static_cast<int32_t>(qv::engine::CopyTruncated(buffer, size, text.data(), text.size()));
}

// size also goes to AngularText, which has to fit a bearing before the general truncation cuts
// from the end.
MODLX_API int32_t MODLX_CALL AngularUnitToText(double value, int32_t system, int32_t clockwise,
                                               char* buffer, int32_t size, int32_t precision) {
  if (!buffer || size < 1) return 0;
  std::string text = nt::AngularText(value, system, clockwise != 0, precision, size);
  return static_cast<int32_t>(qv::engine::CopyTruncated(buffer, size, text.data(), text.size()));
}
