// Bit-level numeric helpers: the tolerant comparison of reals, conversion to
// 32-bit integers and to and from the 6-byte real, hex text, angle reduction
// and a fixed six-point quadrature.
//
// The comparisons work on the IEEE 754 bit patterns, not on the values: a
// double's comparison key is its upper word plus 7 with the sign and the low
// 4 bits cleared, a float's its bits plus 63 with the sign and the low 7 bits
// cleared.  Equal keys are equal values; the number line is thus split into
// fixed buckets about 2^-16 wide in relative terms.
#include <bit>
#include <cmath>

#include "modlx/numeric.h"

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";
constexpr double kTwoPi = 6.283185307179586;

uint32_t Upper(double v) { return static_cast<uint32_t>(std::bit_cast<uint64_t>(v) >> 32); }

uint32_t DoubleKey(uint32_t upper) { return (upper + 7u) & 0x7FFFFFF0u; }
uint32_t FloatKey(uint32_t bits) { return (bits + 63u) & 0x7FFFFF80u; }
// A float's key in the layout of a double's key (exponent re-biased from 127
// to 1023).  A zero key (zero or a tiny denormal) has no exponent to re-bias
// and stays zero, so that 0.0 compares equal to 0.0f.
uint32_t FloatKeyAsDouble(uint32_t bits) {
  uint32_t k = FloatKey(bits);
  return k ? (k >> 3) + 0x38000000u : 0u;
}

// Step 2 of the rule: equal signs, compare the keys.
int32_t CompareKeys(uint32_t ka, uint32_t kb, bool negative) {
  if (ka == kb) return 0;
  int32_t r = ka > kb ? 1 : -1;
  return negative ? -r : r;
}

// Step 1: differing signs.  Equal when both are (nearly) zero by their own
// type's mask, else the negative one is the smaller.
int32_t CompareSigns(bool a_small, bool b_small, bool a_negative) {
  if (a_small && b_small) return 0;
  return a_negative ? -1 : 1;
}

char* WriteHex(uint32_t value, int digits, char* text) {
  if (!text) return text;
  for (int i = digits - 1; i >= 0; --i) {
    text[i] = kDigits[value & 0xF];
    value >>= 4;
  }
  text[digits] = '\0';
  return text;
}

uint32_t ReadHex(const char* text, int max_digits) {
  uint32_t v = 0;
  if (!text) return 0;
  for (int i = 0; i < max_digits; ++i) {
    char c = text[i];
    uint32_t d;
    if (c >= '0' && c <= '9') {
      d = static_cast<uint32_t>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      d = static_cast<uint32_t>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
      d = static_cast<uint32_t>(c - 'a' + 10);
    } else {
      break;  // the zero byte or any other character ends the number
    }
    v = v * 16 + d;
  }
  return v;
}

double g_real_buffer = 0.0;  // RealToDouble's shared result

// A 6-byte real (exponent byte, then 39 fraction bits and the sign, low
// byte first) as a double; 0 for an exponent byte of 0 or no bytes.
double RealValue(const uint8_t* real6) {
  if (!real6 || real6[0] == 0) return 0.0;
  const uint64_t low40 = static_cast<uint64_t>(real6[1]) | (static_cast<uint64_t>(real6[2]) << 8) |
                         (static_cast<uint64_t>(real6[3]) << 16) | (static_cast<uint64_t>(real6[4]) << 24) |
                         (static_cast<uint64_t>(real6[5]) << 32);
  const uint64_t sign = (low40 >> 39) & 1;
  const uint64_t fraction = low40 & ((1ull << 39) - 1);
  const uint64_t exponent = static_cast<uint64_t>(real6[0]) + 894;
  return std::bit_cast<double>((sign << 63) | (exponent << 52) | (fraction << 13));
}

}  // namespace

MODLX_API char* MODLX_CALL ByteToHex(uint32_t value, char* text) { return WriteHex(value, 2, text); }
MODLX_API char* MODLX_CALL WordToHex(uint32_t value, char* text) { return WriteHex(value, 4, text); }
MODLX_API char* MODLX_CALL DwordToHex(uint32_t value, char* text) { return WriteHex(value, 8, text); }
MODLX_API uint16_t MODLX_CALL HexToWord(const char* text) {
  return static_cast<uint16_t>(ReadHex(text, 4));
}
MODLX_API uint32_t MODLX_CALL HexToDword(const char* text) { return ReadHex(text, 8); }

MODLX_API int32_t MODLX_CALL DoubleToInt(const double* value, int32_t* out) {
  uint64_t bits = std::bit_cast<uint64_t>(*value);
  bool negative = bits >> 63;
  int e = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
  if (e < 0) {
    if (out) *out = 0;
    return 0;
  }
  if (e >= 31) return negative ? -1 : 1;
  // 53-bit significand rounded to 32 significant bits, a tie going toward
  // zero: 2^20 - 1 added to the 21 bits that are dropped.
  uint64_t m = (bits & 0x000FFFFFFFFFFFFFull) | 0x0010000000000000ull;
  m = (m + ((1ull << 20) - 1)) >> 21;  // value = m * 2^(e - 31)
  uint64_t magnitude = m >> (31 - e);
  if (magnitude >= (1ull << 31)) return negative ? -1 : 1;
  int64_t v = static_cast<int64_t>(magnitude);
  if (out) *out = static_cast<int32_t>(negative ? -v : v);
  return 0;
}

MODLX_API double* MODLX_CALL RealToDouble(const uint8_t* real6) {
  g_real_buffer = RealValue(real6);
  return &g_real_buffer;
}

MODLX_API void MODLX_CALL Numeric6to8(const uint8_t* real6, double* out) {
  // As RealToDouble (the shared result too), without the call.
  const double v = RealValue(real6);
  g_real_buffer = v;
  if (out) *out = v;
}

MODLX_API int32_t MODLX_CALL Numeric8to6(const double* value, uint8_t* real6) {
  uint64_t bits = std::bit_cast<uint64_t>(*value);
  uint64_t sign = bits >> 63;
  uint64_t magnitude = bits & 0x7FFFFFFFFFFFFFFFull;
  if ((magnitude >> 52) == 0x7FF) return 0;  // infinities and NaNs do not fit
  // Round the fraction to 39 bits (a tie toward zero); a carry out of the
  // fraction moves into the exponent.
  magnitude += (1ull << 12) - 1;
  int exponent = static_cast<int>(magnitude >> 52) - 894;
  if (exponent < 0) exponent = 0;
  if (exponent >= 256) return 0;
  if (!real6) return 1;
  if (exponent == 0) {
    for (int i = 0; i < 6; ++i) real6[i] = 0;
    return 1;
  }
  uint64_t low40 = ((magnitude >> 13) & ((1ull << 39) - 1)) | (sign << 39);
  real6[0] = static_cast<uint8_t>(exponent);
  for (int i = 1; i <= 5; ++i) {
    real6[i] = static_cast<uint8_t>(low40 & 0xFF);
    low40 >>= 8;
  }
  return 1;
}

MODLX_API int32_t MODLX_CALL DoubleVsDouble(const double* a, const double* b) {
  uint32_t ua = Upper(*a), ub = Upper(*b);
  bool na = ua >> 31, nb = ub >> 31;
  if (na != nb) return CompareSigns((ua & 0x7FFFFFF8u) == 0, (ub & 0x7FFFFFF8u) == 0, na);
  return CompareKeys(DoubleKey(ua), DoubleKey(ub), na);
}

MODLX_API int32_t MODLX_CALL FloatVsFloat(const float* a, const float* b) {
  uint32_t ua = std::bit_cast<uint32_t>(*a), ub = std::bit_cast<uint32_t>(*b);
  bool na = ua >> 31, nb = ub >> 31;
  if (na != nb) return CompareSigns((ua & 0x7FFFFFC0u) == 0, (ub & 0x7FFFFFC0u) == 0, na);
  return CompareKeys(FloatKey(ua), FloatKey(ub), na);
}

MODLX_API int32_t MODLX_CALL DoubleVsFloat(const double* a, const float* b) {
  uint32_t ua = Upper(*a), ub = std::bit_cast<uint32_t>(*b);
  bool na = ua >> 31, nb = ub >> 31;
  if (na != nb) return CompareSigns((ua & 0x7FFFFFF8u) == 0, (ub & 0x7FFFFFC0u) == 0, na);
  return CompareKeys(DoubleKey(ua), FloatKeyAsDouble(ub), na);
}

MODLX_API int32_t MODLX_CALL AbsDoubleVsDouble(const double* a, const double* b) {
  uint32_t ka = DoubleKey(Upper(*a)), kb = DoubleKey(Upper(*b));
  return ka == kb ? 0 : (ka > kb ? 1 : -1);
}

MODLX_API int32_t MODLX_CALL dsign(const double* value) {
  uint32_t u = Upper(*value);
  if ((u & 0xFFF00000u) == 0) return 0;
  return (u >> 31) ? -1 : 1;
}

MODLX_API double MODLX_CALL NumericPositiveAngle(const double* angle) {
  double a = *angle;
  // Whole turns are added or taken away one at a time, as the callers' exact
  // results expect.  Far-off angles (where the steps would take too long or
  // stop changing the value) are first reduced with fmod; an infinity has no
  // angle and gives a NaN.
  constexpr double kStepLimit = kTwoPi * 4096.0;
  if (std::isinf(a)) return std::nan("");
  if (std::fabs(a) > kStepLimit) a = std::fmod(a, kTwoPi);
  while (a < 0) a += kTwoPi;
  while (a > kTwoPi) a -= kTwoPi;
  return a;
}

MODLX_API double MODLX_CALL Integral6(NumericIntegrand f, void* data, const double* lower,
                                      const double* upper) {
  static constexpr double kNodes[3] = {0.238619186083197, 0.661209386466265, 0.932469514203152};
  static constexpr double kWeights[3] = {0.467913934572691, 0.360761573048138, 0.17132449237917};
  double half = (*upper - *lower) * 0.5;
  double mid = (*upper + *lower) * 0.5;
  double total = 0.0;
  for (int i = 0; i < 3; ++i) {
    double x1 = mid - half * kNodes[i];
    double y1 = f(data, &x1);
    double x2 = mid + half * kNodes[i];
    double y2 = f(data, &x2);
    total += (y1 + y2) * kWeights[i];
  }
  return total * half;
}
