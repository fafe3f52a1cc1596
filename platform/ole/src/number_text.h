// Number text of the variant conversions: reading numbers from UTF-16 text
// and writing them the way automation formats them.  Internal to platole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ole/types.h"

namespace qv::ole::detail {

using Int128 = __int128;

// A number read from text, kept exactly: value = (-1)^negative * digits *
// 10^exponent, or a hex/octal bit pattern.
struct ParsedNumber {
  bool negative = false;
  bool radix = false;   // "&H..." or "&O..." text: `bits` holds the value
  uint64_t bits = 0;
  std::string digits;   // significant decimal digits, no leading or trailing zeros ("" = 0)
  int64_t exponent = 0;
  bool sticky = false;  // non-zero digits were dropped beyond the kept ones
};

// Reads text[0, length): white space, an optional sign, digits with ','
// group separators in the integer part, an optional '.' and fraction, an
// optional exponent (e/E, sign, digits), white space; or white space,
// "&H" hex digits / "&O" or "&" octal digits, white space.
// DISP_E_TYPEMISMATCH for anything else, DISP_E_OVERFLOW for a hex/octal
// value beyond 32 bits (automation limits those forms to an unsigned long).
HRESULT ParseNumber(const char16_t* text, size_t length, ParsedNumber* out);

// To an integer in [lo, hi], rounding half to even.  A hex/octal value is a
// bit pattern of the target's width (`bits`, at most 32), read as signed
// when lo < 0.
HRESULT ToInteger(const ParsedNumber& n, Int128 lo, Int128 hi, int bits, Int128* out);
HRESULT ToDouble(const ParsedNumber& n, double* out);
HRESULT ToFloat(const ParsedNumber& n, float* out);
// Non-zero test for the boolean conversion.
bool IsNonZero(const ParsedNumber& n);

// `digits` significant digits (15 for doubles, 7 for floats): fixed notation
// for decimal exponents from -4 to digits-1, else d.dddE+XX (at least two
// exponent digits); no trailing zeros.
std::string FormatReal(double value, int digits);
std::string FormatInteger(Int128 value);

// Rounds half to even to an integral double.
double RoundHalfEven(double value);

}  // namespace qv::ole::detail
