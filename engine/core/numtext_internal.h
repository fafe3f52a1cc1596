// Internal side of number text: the digit generation that stands in for the
// run-time's _ecvt and _fcvt, and the shared text builders.
#pragma once

#include <cstdint>
#include <string>

namespace qv::engine::numtext {

// Rounded decimal digits of a value: value = 0.<digits> x 10^point, and
// whether the value is below zero.  Digits are rounded from the exact binary
// value; an exact tie goes away from zero.
struct Digits {
  std::string digits;
  int point = 0;
  bool negative = false;
};

// `count` significant digits (at least 1); zero gives `count` zeros, point 0.
Digits SignificantDigits(double value, int count);
// All digits up to `decimals` places after the point; an exact zero gives
// `decimals` zeros and point 0, a value that only rounds to zero gives no
// digits and point -decimals.
Digits FixedDigits(double value, int decimals);

// The decimal character a call asked for: 0 means the system's, '.' when
// the system has none.
char DecimalChar(char decimal);

// Saturating conversion of an integral double, for "%ld"-style output of
// values a caller may give out of range (NaN gives 0).
int64_t ToInt64(double value);

// DoubleToString into a std::string; a non-null sign takes the sign and the
// text then carries none.
std::string Format(char decimal, double value, int decimals, int* sign, bool force, bool strip);

// NegSign on a std::string.
void NegSign(std::string& text, bool negative);

// The texts of LinearUnitToText and AngularUnitToText, before they are cut
// to the caller's buffer; empty for an unknown system.
std::string LinearText(double value, int system, int precision);
std::string AngularText(double value, int system, bool clockwise, int precision, long size);

}  // namespace qv::engine::numtext
