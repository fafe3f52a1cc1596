// Number text of the variant conversions.
#include "number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace qv::ole::detail {

namespace {

// Digits kept when reading: more than the 768 significant digits that can
// decide the rounding of a double, so that the dropped ones only matter as a
// sticky bit.
constexpr size_t kMaxDigits = 800;
// Exponent digits stop being added once this is reached, so the value stays below 10^10 and the
// sums made with it fit in 64 bits.
constexpr int64_t kMaxExponent = 1000000000;

bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// shift is the bits per digit: 3 for octal, 4 for hex. Gives -1 for a character that is not a
// digit of that radix.
int RadixDigit(char16_t c, int shift) {
  if (c >= u'0' && c <= u'7') return c - u'0';
  if (shift == 3) return -1;
  if (c >= u'8' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Reads the decimal digits as a double (exactly rounded).
HRESULT DecimalToDouble(const ParsedNumber& n, double* out) {
  if (n.digits.empty()) {
    *out = n.negative ? -0.0 : 0.0;
    return S_OK;
  }
  std::string text = n.digits;
  int64_t exponent = n.exponent;
  if (n.sticky) {
    // Something non-zero lies beyond the kept digits: one more non-zero
    // digit stands for it and keeps the rounding direction.
    text += '1';
    --exponent;
  }
  // The value is digits times 10^exponent, so 1.5, held as "15" and -1, becomes "15e-1".
  text += 'e';
  text += std::to_string(exponent);
  double v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  // This code covers both too large and too small. For 1e400 the sum is 1 + 400, an overflow; for
  // 1e-400 it is 1 - 400, and the value becomes zero.
  if (r.ec == std::errc::result_out_of_range) {
    // The magnitude is about 10^(digits + exponent).
    if (static_cast<int64_t>(n.digits.size()) + n.exponent > 0) return DISP_E_OVERFLOW;
    v = 0;
  } else if (r.ec != std::errc()) {
    return DISP_E_TYPEMISMATCH;
  }
  if (std::isinf(v)) return DISP_E_OVERFLOW;
  *out = n.negative ? -v : v;
  return S_OK;
}

}  // namespace

// Accepts &H hex, &O or bare & octal, or a decimal with optional sign, point and exponent, with
// spaces around it. Decimals are stored as significant digits and a power of ten, without
// rounding, so that each conversion can round for its own type. *out is written only on success.
HRESULT ParseNumber(const char16_t* s, size_t length, ParsedNumber* out) {
  size_t i = 0, end = length;
  while (i < end && IsSpace(s[i])) ++i;
  while (end > i && IsSpace(s[end - 1])) --end;
  if (i == end) return DISP_E_TYPEMISMATCH;
  ParsedNumber r;

  if (s[i] == u'&') {
    ++i;
    int shift = 3;
    if (i < end && (s[i] == u'H' || s[i] == u'h')) {
      shift = 4;
      ++i;
    } else if (i < end && (s[i] == u'O' || s[i] == u'o')) {
      ++i;
    }
    // A prefix alone is not a number. "&H1F" gives 31 and "&17", read as octal, gives 15.
    if (i == end) return DISP_E_TYPEMISMATCH;
    uint64_t v = 0;
    bool overflow = false;
    for (; i < end; ++i) {
      int d = RadixDigit(s[i], shift);
      if (d < 0) return DISP_E_TYPEMISMATCH;
      if (overflow) continue;  // still check that the rest are digits
      v = v << shift | static_cast<uint64_t>(d);
      // Stopping at 32 bits also keeps the next shift from losing high bits.
      if (v > 0xFFFFFFFFu) overflow = true;
    }
    if (overflow) return DISP_E_OVERFLOW;
    r.radix = true;
    r.bits = v;
    *out = std::move(r);
    return S_OK;
  }

  if (s[i] == u'+' || s[i] == u'-') {
    r.negative = s[i] == u'-';
    ++i;
  }
  bool any = false, point = false;
  int64_t fraction = 0, dropped = 0;
  for (; i < end; ++i) {
    char16_t c = s[i];
    if (IsDigit(c)) {
      any = true;
      if (point) ++fraction;
      // Leading zeros are not stored, but those after the point have already been counted in
      // fraction: 0.05 keeps "5" with fraction 2.
      if (r.digits.empty() && c == u'0') continue;
      if (r.digits.size() < kMaxDigits) {
        r.digits.push_back(static_cast<char>(c));
      } else {
        // The exponent makes up for the lost place. A dropped digit after the point was counted in
        // fraction as well, and the two cancel.
        ++dropped;
        if (c != u'0') r.sticky = true;
      }
    } else if (c == u',' && !point && any) {
      continue;
    } else if (c == u'.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // Refuses text with no digit in the mantissa, such as "." or "-".
  if (!any) return DISP_E_TYPEMISMATCH;
  int64_t exponent = 0;
  if (i < end && (s[i] == u'e' || s[i] == u'E')) {
    ++i;
    bool negative = false;
    if (i < end && (s[i] == u'+' || s[i] == u'-')) {
      negative = s[i] == u'-';
      ++i;
    }
    if (i == end || !IsDigit(s[i])) return DISP_E_TYPEMISMATCH;
    for (; i < end && IsDigit(s[i]); ++i)
      if (exponent < kMaxExponent) exponent = exponent * 10 + (s[i] - u'0');
    if (negative) exponent = -exponent;
  }
  if (i != end) return DISP_E_TYPEMISMATCH;
  // For 12.5e3 the digits are "125", fraction is 1 and the exponent becomes 3 - 1 = 2.
  r.exponent = exponent - fraction + dropped;
  // 1.50 goes from "150" and -2 to "15" and -1. ToInteger counts on the last digit not being zero
  // when it looks for an exact half.
  while (!r.digits.empty() && r.digits.back() == '0') {
    r.digits.pop_back();
    ++r.exponent;
  }
  // Zero has one form, no digits and exponent 0, however it was written.
  if (r.digits.empty()) r.exponent = 0;
  *out = std::move(r);
  return S_OK;
}

// Converts to an integer within lo to hi; bits is the destination's width and matters just for
// radix numbers. The range is checked after rounding, so -0.5 becomes 0 and fits an unsigned type.
HRESULT ToInteger(const ParsedNumber& n, Int128 lo, Int128 hi, int bits, Int128* out) {
  Int128 value;
  if (n.radix) {
    // A bit pattern of the destination's width, at most 32 bits.
    const uint64_t v = n.bits;
    const int width = bits < 32 ? bits : 32;
    if ((v >> width) != 0) return DISP_E_OVERFLOW;
    // With 16 bits and a signed range, &HFFFF has its top bit set and becomes 65535 - 65536 = -1;
    // with lo at 0 it stays 65535. A 64-bit destination uses width 32, so &HFFFFFFFF is -1 there
    // too.
    if (lo < 0 && (v >> (width - 1)) != 0) value = static_cast<Int128>(v) - (static_cast<Int128>(1) << width);
    else value = static_cast<Int128>(v);
  } else if (n.digits.empty()) {
    value = 0;
  } else {
    const int64_t nd = static_cast<int64_t>(n.digits.size());
    // Digits of the integer part; beyond 20 no 64-bit type can hold it.
    const int64_t whole = nd + n.exponent;
    if (whole > 20) return DISP_E_OVERFLOW;
    Int128 mag = 0;
    // Places beyond the stored digits are zeros: "12" with exponent 2 has whole = 4 and gives
    // 1200. A whole of 0 or less leaves mag at 0.
    for (int64_t k = 0; k < whole; ++k) mag = mag * 10 + (k < nd ? n.digits[static_cast<size_t>(k)] - '0' : 0);
    if (whole >= 0 && whole < nd) {
      // Round half to even on the exact decimal fraction.
      int first = n.digits[static_cast<size_t>(whole)] - '0';
      bool rest = whole + 1 < nd || n.sticky;
      // A tie goes up only from an odd number: 1.5 gives 2, 2.5 gives 2, and 2.51 gives 3 because
      // rest is set. Below 0.1 whole is negative, and the value is simply 0.
      if (first > 5 || (first == 5 && (rest || (mag & 1)))) ++mag;
    }
    value = n.negative ? -mag : mag;
  }
  if (value < lo || value > hi) return DISP_E_OVERFLOW;
  *out = value;
  return S_OK;
}

HRESULT ToDouble(const ParsedNumber& n, double* out) {
  if (n.radix) {
    *out = static_cast<double>(n.bits);
    return S_OK;
  }
  return DecimalToDouble(n, out);
}

HRESULT ToFloat(const ParsedNumber& n, float* out) {
  double d;
  HRESULT hr = ToDouble(n, &d);
  if (FAILED(hr)) return hr;
  // Tested before narrowing, so 1e39 reports overflow instead of turning into infinity.
  if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return DISP_E_OVERFLOW;
  *out = static_cast<float>(d);
  return S_OK;
}

bool IsNonZero(const ParsedNumber& n) { return n.radix ? n.bits != 0 : !n.digits.empty(); }

// Writes value with at most digits significant digits and no trailing zeros after the point.
// digits must be at least 1, and up to 56 fit the buffer. Negative zero prints as 0.
std::string FormatReal(double value, int digits) {
  if (std::isnan(value)) return std::signbit(value) ? "-1.#IND" : "1.#QNAN";
  if (std::isinf(value)) return value < 0 ? "-1.#INF" : "1.#INF";
  if (value == 0) return "0";
  char buf[64];
  // Rounding happens here, so the exponent read back already reflects a carry: 9.9996 at 4 digits
  // becomes 1.000e+01 and prints as 10.
  std::snprintf(buf, sizeof buf, "%.*e", digits - 1, value);
  // buf: [-]d.ddd...e(+|-)XX
  const char* p = buf;
  std::string out;
  if (*p == '-') {
    out += '-';
    ++p;
  }
  std::string mantissa;
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') mantissa += *p;
  int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
  while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
  const int nd = static_cast<int>(mantissa.size());
  // At 15 digits, 1e15 prints as 1E+15 and 0.00001 as 1E-05, while 0.0001 still prints in full.
  if (exponent < -4 || exponent >= digits) {
    out += mantissa[0];
    if (nd > 1) {
      out += '.';
      out.append(mantissa, 1, std::string::npos);
    }
    char e[16];
    std::snprintf(e, sizeof e, "E%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
    out += e;
  } else if (exponent >= 0) {
    // All digits lie before the point: 1200 has mantissa "12" and exponent 3, so 3 + 1 - 2 = 2
    // zeros follow. In the other branch 1234.5 is split after 4 digits.
    if (nd <= exponent + 1) {
      out += mantissa;
      out.append(static_cast<size_t>(exponent + 1 - nd), '0');
    } else {
      out.append(mantissa, 0, static_cast<size_t>(exponent + 1));
      out += '.';
      out.append(mantissa, static_cast<size_t>(exponent + 1), std::string::npos);
    }
  } else {
    out += "0.";
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out += mantissa;
  }
  return out;
}

std::string FormatInteger(Int128 value) {
  bool negative = value < 0;
  // Work on the unsigned magnitude so that the most negative value is safe.
  unsigned __int128 mag = negative ? -static_cast<unsigned __int128>(value) : static_cast<unsigned __int128>(value);
  // A 128-bit value needs at most 39 digits, a sign and the NUL. The text is built backwards from
  // the end.
  char buf[48];
  char* p = buf + sizeof buf;
  *--p = 0;
  // The body runs at least once, so that 0 gives "0".
  do {
    *--p = static_cast<char>('0' + static_cast<int>(mag % 10));
    mag /= 10;
  } while (mag);
  if (negative) *--p = '-';
  return p;
}

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. For -2.5 the floor is -3, which is
// odd, so the result is -2. Infinities and NaN come back unchanged.
double RoundHalfEven(double value) {
  if (!std::isfinite(value)) return value;
  double f = std::floor(value);
  double diff = value - f;
  if (diff > 0.5) return f + 1;
  if (diff < 0.5) return f;
  return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

}  // namespace qv::ole::detail
