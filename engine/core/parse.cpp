// Number, distance and angle parsing.
//
// The recognisers below each read one element at a position of the text and
// return the number of characters they consumed, or -1 when the element is
// not there; values come back through a double.  They never read past the
// text's terminator.
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

#include "core/numtext_internal.h"
#include "core/text_internal.h"
#include "core/units_internal.h"
#include "modlx/units.h"
#include "win/ui.h"

namespace qv::engine::units {

// Reads numbers, distances and angles out of text, with one number conversion, ReadNumber, beneath
// all the readings. Small recognisers build on each other: digit runs make fractions and mixed
// numbers, decimals make scientific numbers, and these combine with unit names or angle marks into
// feet-and-inches and degrees-minutes-seconds. The exported On... functions add signs and end
// checks for one notation each. LinearTextToUnit and AngularTextToUnit choose a notation by system
// number, or try several in a fixed order for 0xFFFF, and report where the reading stopped.
double ReadNumber(const char* text, size_t limit, size_t* used, bool* range) {
  *used = 0;
  *range = false;
  size_t i = 0;
  while (i < limit && IsSpaceByte(text[i])) ++i;
  size_t start = i;
  if (i < limit && (text[i] == '+' || text[i] == '-')) ++i;
  size_t mantissa = 0;
  while (i < limit && IsDigitByte(text[i])) ++i, ++mantissa;
  if (i < limit && text[i] == '.') {
    ++i;
    while (i < limit && IsDigitByte(text[i])) ++i, ++mantissa;
  }
  // A sign or a point without any digit is no number; used stays 0, which is how callers see that
  // nothing was read.
  if (!mantissa) return 0.0;
  if (i < limit && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < limit && (text[j] == '+' || text[j] == '-')) ++j;
    // The exponent counts only when it has a digit. "5e+" therefore reads as 5 with one character
    // used, and the "e+" is left to the caller.
    if (j < limit && IsDigitByte(text[j])) {
      while (j < limit && IsDigitByte(text[j])) ++j;
      i = j;
    }
  }
  // The span is known to be a plain decimal number, so the C library's
  // conversion (correctly rounded, in the "C" locale whatever the process's
  // locale is) reads exactly it.
  static locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  std::string span(text + start, i - start);
  // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
  // otherwise be taken for this number's.
  errno = 0;
  double v = strtod_l(span.c_str(), nullptr, c_locale);
  *range = errno == ERANGE;
  *used = i;
  return v;
}

void WarningBeep() { MessageBeep(MB_ICONWARNING); }

}  // namespace qv::engine::units

namespace {

using qv::engine::IsDigitByte;
using qv::engine::IsPunctByte;
using qv::engine::IsSpaceByte;
namespace units = qv::engine::units;

constexpr double kFoot = 304.8;
constexpr double kInch = 25.4;
constexpr double kPerInch = 0.03937007874015748;  // 1 / 25.4
constexpr double kLargestPlain = 1.7014117331926443e38;
constexpr size_t kCopyLimit = 99;

// StringToDouble's reading, also reporting a range error.
double ToDouble(char decimal, const char* text, const char** end, bool* range) {
  char dc = qv::engine::numtext::DecimalChar(decimal);
  size_t used = 0;
  bool r = false;
  double v = 0.0;
  if (dc == '.') {
    v = units::ReadNumber(text, static_cast<size_t>(-1), &used, &r);
    if (end) *end = text + used;
  } else {
    // Another decimal character: the first run of non-blank characters is
    // copied with its first decimal character read as '.'.
    const char* p = text;
    while (IsSpaceByte(*p)) ++p;
    char copy[kCopyLimit + 1];
    size_t n = 0;
    // Copies at most kCopyLimit characters; a longer run is cut there and read only up to that
    // point.
    while (n < kCopyLimit && p[n] && !IsSpaceByte(p[n])) {
      copy[n] = p[n];
      ++n;
    }
    copy[n] = '\0';
    // Only the first decimal character is changed, and a '.' in the text stays as it is. With ','
    // as the decimal character, both "1,5" and "1.5" give 1.5.
    if (char* d = static_cast<char*>(std::memchr(copy, dc, n))) *d = '.';
    v = units::ReadNumber(copy, n, &used, &r);
    // The count refers to the copy, which begins after the blanks, so it is added to p. When
    // nothing was read, the end goes back to the start of the text.
    if (end) *end = used ? p + used : text;
  }
  if (range) *range = r;
  return v;
}

int Blanks(const char* s) {
  int n = 0;
  while (IsSpaceByte(s[n])) ++n;
  return n;
}

int Digits(const char* s) {
  int n = 0;
  while (IsDigitByte(s[n])) ++n;
  // No digits gives -1, not 0, so that callers can tell a missing element from one that takes no
  // characters.
  return n ? n : -1;
}

// Reads n characters of digits, a decimal character and an exponent as a
// double (the decimal character as '.').
double ReadSpan(const char* s, int n, char dc, bool* range) {
  // The copy ends after n characters, which keeps ReadNumber from running on into what follows:
  // for "12e5" with n = 2 it gives 12.
  std::string copy(s, static_cast<size_t>(n));
  for (char& c : copy)
    if (c == dc) {
      c = '.';
      break;
    }
  size_t used = 0;
  return units::ReadNumber(copy.c_str(), copy.size(), &used, range);
}

// "Number of digits": digits read as a double; a range error beeps.
int NumberOfDigits(const char* s, double& v) {
  int n = Digits(s);
  if (n < 0) return -1;
  bool range = false;
  v = ReadSpan(s, n, '.', &range);
  if (range) {
    units::WarningBeep();
    return -1;
  }
  return n;
}

// "Whole number": digits below 32767; anything larger beeps.
int WholeNumber(const char* s, double& v) {
  int n = Digits(s);
  if (n < 0) return -1;
  bool range = false;
  v = ReadSpan(s, n, '.', &range);
  if (range || std::fabs(v) >= 32767) {
    units::WarningBeep();
    return -1;
  }
  return n;
}

// digits '/' digits; a zero denominator gives an infinite value.
int Fraction(const char* s, double& v) {
  double numerator = 0, denominator = 0;
  // For "3/4" the numerator takes one character and so does the denominator, giving 0.75 and three
  // characters consumed. 0/0 gives NaN.
  int a = WholeNumber(s, numerator);
  if (a < 0 || s[a] != '/') return -1;
  int b = WholeNumber(s + a + 1, denominator);
  if (b < 0) return -1;
  v = numerator / denominator;
  return a + 1 + b;
}

// Accepts "3/4", "8", "8 1/2" and "8-1/2". For "8 1/2", n and b are 1 each, the fraction takes 3
// characters, and the result is 8.5 with 5 consumed.
int MixedNumber(const char* s, double& v) {
  int n = Digits(s);
  if (n < 0) return -1;
  if (s[n] == '/') return Fraction(s, v);
  double whole = 0, fraction = 0;
  if (NumberOfDigits(s, whole) < 0) return -1;
  int b = Blanks(s + n);
  const char* t = s + n + b;
  // After a dash a fraction must follow, so "8-3" fails as a whole instead of reading as 8.
  if (*t == '-') {
    const char* f = t + 1 + Blanks(t + 1);
    int m = Fraction(f, fraction);
    if (m < 0) return -1;
    v = whole + fraction;
    return static_cast<int>(f - s) + m;
  }
  int m = Fraction(t, fraction);
  if (m >= 0) {
    v = whole + fraction;
    return static_cast<int>(t - s) + m;
  }
  // Without a fraction the whole number stands alone, and the blanks after it count as consumed.
  v = whole;
  return n + b;
}

// digits [dc digits] | dc digits, with at least one digit.
int Decimal(const char* s, char dc, double& v) {
  int n = 0, digits = 0;
  while (IsDigitByte(s[n])) ++n, ++digits;
  if (s[n] == dc) {
    ++n;
    while (IsDigitByte(s[n])) ++n, ++digits;
  }
  if (!digits) return -1;
  bool range = false;
  // The range flag is not looked at: a number that overflows comes back as infinity, and no beep
  // sounds.
  v = ReadSpan(s, n, dc, &range);
  return n;
}

int Scientific(const char* s, char dc, double& v) {
  int n = Decimal(s, dc, v);
  if (n < 0) return -1;
  if (s[n] != 'E' && s[n] != 'e') return n;
  int m = n + 1;
  if (s[m] == '+' || s[m] == '-') ++m;
  int d = Digits(s + m);
  if (d < 0) return -1;  // an exponent mark without digits
  m += d;
  bool range = false;
  // Reads the whole span again with its exponent, replacing the value from Decimal: "1.5e3" first
  // gives 1.5 and then 1500.
  v = ReadSpan(s, m, dc, &range);
  return m;
}

int UnsignedNumber(const char* s, char dc, double& v) {
  int n = Digits(s);
  if (n < 0) return -1;
  char next = s[n];
  if (next != dc && next != 'E' && next != 'e') return MixedNumber(s, v);
  // A mark without exponent digits makes Scientific fail, and only the leading digits are then
  // read. This is what lets the bearing "N45E" work: 45 is read and the 'E' remains for the
  // direction.
  int m = Scientific(s, dc, v);
  if (m >= 0) return m;
  return NumberOfDigits(s, v);
}

// A missing sign gives 0 and not -1, so callers can add the result to their position without a
// check.
int Sign(const char* s, double& sign) {
  sign = 1.0;
  if (*s == '+') return 1;
  if (*s == '-') {
    sign = -1.0;
    return 1;
  }
  return 0;
}

// A unit name of the current linear-unit table; its size in millimetres.
int UnitName(const char* s, double& size) {
  auto n = static_cast<int>(units::UnitWordLength(s));
  if (!n) return -1;
  // The whole word has to be a known unit; a known name at the start of a longer word does not
  // count. size is written only on success.
  std::string name(s, static_cast<size_t>(n));
  double found = 0;
  if (!units::LookupLinearUnit(name.c_str(), &found)) return -1;
  size = found;
  return n;
}

// Blanks and a unit name of exactly the given size.
int SizedUnit(const char* s, double wanted) {
  int b = Blanks(s);
  double size = 0;
  int n = UnitName(s + b, size);
  // The sizes are compared exactly, so the unit table must give the very values of kFoot and kInch
  // for a name to count as a foot or an inch.
  if (n < 0 || size != wanted) return -1;
  return b + n;
}

// Either a dash, with or without blanks around it, or at least one blank has to stand between feet
// and inches; otherwise the result is -1.
int Separator(const char* s) {
  int b = Blanks(s);
  if (s[b] == '-') return b + 1 + Blanks(s + b + 1);
  return b > 0 ? b : -1;
}

int Mark(const char* s, const char* word, char c1, char c2) {
  size_t w = std::strlen(word);
  // The word is tried before the single characters. The other way round, "deg" would match at its
  // 'd' and leave "eg" behind.
  if (std::strncmp(s, word, w) == 0) return static_cast<int>(w);
  // A c2 of 0 means there is no second character. Without that test the text's terminator would
  // equal it and be consumed as a mark.
  if (*s == c1 || (c2 && *s == c2)) return 1;
  return -1;
}
int DegreeMark(const char* s) { return Mark(s, "deg", '\xB0', 'd'); }
int MinuteMark(const char* s) { return Mark(s, "min", '\'', 0); }
int SecondMark(const char* s) { return Mark(s, "sec", '"', 0); }

// Blanks, then the end of the text or, when allowed, a unit name (not
// consumed); the blanks consumed.
int EndCheck(const char* s, bool unit_allowed) {
  int b = Blanks(s);
  if (!s[b]) return b;
  double size = 0;
  // The unit is only checked and not counted, so the caller's end stays in front of it and the
  // unit can be looked up later.
  if (unit_allowed && UnitName(s + b, size) >= 0) return b;
  return -1;
}

// Degrees-minutes-seconds in degrees: the full form, degrees and minutes,
// then (not strict) degrees alone.
int DegreesMinutesSeconds(const char* s, char dc, bool strict, double& v) {
  double d = 0, m = 0, sec = 0;
  int n = NumberOfDigits(s, d);
  if (n >= 0) {
    int k = DegreeMark(s + n);
    if (k >= 0) {
      int at = n + k;
      // The full form.
      int mn = NumberOfDigits(s + at, m);
      if (mn >= 0) {
        int mk = MinuteMark(s + at + mn);
        if (mk >= 0) {
          int sn = UnsignedNumber(s + at + mn + mk, dc, sec);
          if (sn >= 0) {
            int end = at + mn + mk + sn;
            int sk = SecondMark(s + end);
            if (sk >= 0) end += sk;
            // For 30d15'36" this is 30 + (15 + 36 / 60) / 60 = 30.26. The mark after the seconds
            // may be missing.
            v = d + (m + sec / 60) / 60;
            return end;
          }
        }
      }
      // Degrees and minutes.
      int um = UnsignedNumber(s + at, dc, m);
      // Here the minutes may have a fraction: 30d15.6' gives 30 + 15.6 / 60 = 30.26. m is read
      // again, whatever the attempt above left in it.
      if (um >= 0) {
        int end = at + um;
        int mk = MinuteMark(s + end);
        if (mk >= 0) end += mk;
        v = d + m / 60;
        return end;
      }
    }
  }
  // Strict callers need at least minutes. AngularTextToUnit depends on this to leave a lone number
  // such as "30d" to its plain reading.
  if (strict) return -1;
  int u = UnsignedNumber(s, dc, d);
  if (u < 0) return -1;
  int k = DegreeMark(s + u);
  v = d;
  return k >= 0 ? u + k : u;
}

int ArchOrEngDist(const char* s, bool engineering, double& inches) {
  char dc = qv::engine::numtext::DecimalChar(0);
  double sign = 1;
  int at = Sign(s, sign);
  double value = 0;
  int end = -1;
  double feet = 0, in = 0;
  // Feet with inches are tried first, and end stays -1 if any part of that form is missing. The
  // second attempt then starts again from the sign.
  int f = NumberOfDigits(s + at, feet);
  if (f >= 0) {
    int fu = SizedUnit(s + at + f, kFoot);
    if (fu >= 0) {
      int p = at + f + fu;
      int sep = Separator(s + p);
      if (sep >= 0) {
        p += sep;
        int m = engineering ? Decimal(s + p, dc, in) : MixedNumber(s + p, in);
        if (m >= 0) {
          p += m;
          int iu = SizedUnit(s + p, kInch);
          // The inch unit may be left out after feet, since the position already says what the
          // number is.
          if (iu >= 0) p += iu;
          value = feet * kFoot + in * kInch;
          end = p;
        }
      }
    }
  }
  if (end < 0) {
    int m = engineering ? Decimal(s + at, dc, in) : MixedNumber(s + at, in);
    if (m < 0) return -1;
    int p = at + m;
    int u = SizedUnit(s + p, kFoot);
    double size = kFoot;
    if (u < 0) {
      u = SizedUnit(s + p, kInch);
      size = kInch;
    }
    // A single length needs its unit. A bare number fails here, so that LinearTextToUnit can read
    // it in another way.
    if (u < 0) return -1;
    value = in * size;
    end = p + u;
  }
  int tail = EndCheck(s + end, false);
  if (tail < 0) return -1;
  // The sum was made in millimetres and is returned in inches: for 5'-6 1/2" it is 1524 + 165.1 =
  // 1689.1, which gives 66.5.
  inches = value * sign * kPerInch;
  return end + tail;
}

// A plain number with the system's decimal character: nothing read, a zero
// that does not begin with '0', and magnitudes above the largest single
// float's range fail; the last beep.
bool PlainNumber(const char* s, double& v, const char** end) {
  const char* e = s;
  double value = ToDouble(0, s, &e, nullptr);
  if (e == s) return false;
  // Written as a negated comparison, so that infinity, the result of an overflow, and NaN would
  // fail as well.
  if (!(std::fabs(value) <= kLargestPlain)) {
    units::WarningBeep();
    return false;
  }
  if (value == 0 && *s != '0') return false;
  v = value;
  *end = e;
  return true;
}

}  // namespace

size_t qv::engine::units::UnitWordLength(const char* text) {
  if (!text) return 0;
  const std::string& start = UnitNameStartSet();
  auto allowed = [](char c) {
    return c && !IsSpaceByte(c) && static_cast<unsigned char>(c) <= 127 && !IsPunctByte(c);
  };
  size_t n = 0;
  // Punctuation can begin a unit name only if it is in the start set, and it cannot follow later.
  // In "'-6" the word is therefore just the quote mark, and the dash is left for Separator.
  if (IsPunctByte(text[0]) ? start.find(text[0]) != std::string::npos : allowed(text[0])) n = 1;
  if (!n) return 0;
  while (n < kUnitWordChars && allowed(text[n])) ++n;
  return n;
}

int qv::engine::units::ReadUnitName(const char* text, double* size) {
  double found = 0;
  int n = text ? UnitName(text, found) : -1;
  if (n >= 0 && size) *size = found;
  return n;
}

MODLX_API double MODLX_CALL StringToDouble(char decimal, const char* text, char** end) {
  if (!text) {
    if (end) *end = nullptr;
    return 0.0;
  }
  const char* e = text;
  double v = ToDouble(decimal, text, &e, nullptr);
  if (end) *end = const_cast<char*>(e);
  return v;
}

MODLX_API int32_t MODLX_CALL OnDMSAngle(const char* text, double& degrees, int32_t flag) {
  if (!text) return -1;
  double sign = 1, v = 0;
  int at = Sign(text, sign);
  int n = DegreesMinutesSeconds(text + at, qv::engine::numtext::DecimalChar(0), true, v);
  // Nothing may follow the angle, not even blanks. degrees is written only after this check.
  if (n < 0 || text[at + n]) return -1;
  degrees = v * sign;
  return at + n;
}

MODLX_API int32_t MODLX_CALL OnSurvAngle(const char* text, double& degrees, int32_t clockwise) {
  if (!text) return -1;
  int at = Blanks(text);
  char letter = qv::engine::FoldAscii(text[at]);
  if (letter != 'n' && letter != 's') return -1;
  ++at;
  at += Blanks(text + at);
  double a = 0, v = 0;
  int n = DegreesMinutesSeconds(text + at, qv::engine::numtext::DecimalChar(0), false, a);
  if (n >= 0) {
    at += n;
    at += Blanks(text + at);
    char second = qv::engine::FoldAscii(text[at]);
    // Without a second letter the bearing counts as east.
    bool west = second == 'w';
    if (second == 'e' || second == 'w') ++at;
    // North starts from 270 and south from 90, both measured clockwise from east. "N45E" gives
    // 315, which becomes -315 and then 45 when clockwise is 0; "S45W" gives 135 and then 225.
    if (letter == 'n') v = west ? 270 - a : 270 + a;
    else v = west ? 90 + a : 90 - a;
  } else {
    v = letter == 'n' ? 270 : 90;
  }
  if (!clockwise) v = -v;
  // fmod of an infinite value would give NaN, so such a value is passed on unchanged.
  if (std::isfinite(v)) {
    v = std::fmod(v, 360.0);
    if (v < 0) v += 360;
    // Adding 360 to a tiny negative value can round to exactly 360; this keeps the result below
    // it.
    if (v >= 360) v -= 360;
  }
  degrees = v;
  // What follows the bearing is not checked here; AngularTextToUnit passes the position on as its
  // end.
  return at;
}

MODLX_API int32_t MODLX_CALL OnArchDist(const char* text, double& inches, int32_t flag) {
  return text ? ArchOrEngDist(text, false, inches) : -1;
}

MODLX_API int32_t MODLX_CALL OnEngDist(const char* text, double& inches, int32_t flag) {
  return text ? ArchOrEngDist(text, true, inches) : -1;
}

MODLX_API int32_t MODLX_CALL OnFractDist(const char* text, double& value, int32_t flag) {
  if (!text) return -1;
  double sign = 1, v = 0;
  int at = Sign(text, sign);
  int n = MixedNumber(text + at, v);
  if (n < 0) return -1;
  // A unit name may follow the fraction, but the returned count stops in front of it.
  int tail = EndCheck(text + at + n, true);
  if (tail < 0) return -1;
  value = v * sign;
  return at + n + tail;
}

MODLX_API int32_t MODLX_CALL LinearTextToUnit(uint16_t system, const char* text, double* value,
                                              double* unit_size, char** end, int32_t flag) {
  if (value) *value = 0;
  if (unit_size) *unit_size = 0;
  if (!text) return 0;
  const char* s = text + Blanks(text);
  double v = 0, size = 0;
  const char* e = nullptr;
  auto feet_and_inches = [&](bool engineering) {
    int n = ArchOrEngDist(s, engineering, v);
    if (n < 0) return false;
    // The value is in inches here, so the unit size is known. The other readings leave size at 0,
    // which tells the caller to look for a unit at end.
    size = kInch;
    e = s + n;
    return true;
  };
  auto fractional = [&] {
    int n = OnFractDist(s, v, flag);
    if (n < 0) return false;
    e = s + n;
    return true;
  };
  auto plain = [&] {
    const char* after = nullptr;
    if (!PlainNumber(s, v, &after)) return false;
    int tail = EndCheck(after, true);
    if (tail < 0) return false;
    e = after;
    return true;
  };
  bool ok = false;
  switch (system) {
    case 1:
    case 2: ok = plain(); break;
    case 3: ok = feet_and_inches(true); break;
    case 4: ok = feet_and_inches(false); break;
    case 5: ok = fractional(); break;
    // Feet and inches have to come first. On 5'-6" the later readings could take 5 and accept the
    // quote mark as its unit, and the inches would be lost.
    case 0xFFFF: ok = feet_and_inches(false) || feet_and_inches(true) || fractional() || plain(); break;
    default: break;
  }
  if (!ok) return 0;
  // Blanks after the reading are skipped, so an empty rest means that the whole text was read. On
  // failure end is not written at all.
  e += Blanks(e);
  if (value) *value = v;
  if (unit_size) *unit_size = size;
  if (end) *end = const_cast<char*>(e);
  return 1;
}

MODLX_API int32_t MODLX_CALL AngularTextToUnit(uint16_t system, const char* text, double* value,
                                               double* factor, char** end, int32_t clockwise) {
  if (value) *value = 0;
  if (factor) *factor = 0;
  if (!text) return 0;
  const char* s = text + Blanks(text);
  double v = 0, f = 0;
  const char* e = nullptr;
  auto bearing = [&] {
    int n = OnSurvAngle(s, v, clockwise);
    if (n < 0) return false;
    f = 1.0;
    e = s + n;
    return true;
  };
  auto dms = [&] {
    int n = OnDMSAngle(s, v, 0);
    if (n < 0) return false;
    f = 1.0;
    e = s + n;
    return true;
  };
  auto plain = [&] {
    const char* after = nullptr;
    if (!PlainNumber(s, v, &after)) return false;
    e = after;
    // A unit mark is looked for only if the caller wants the factor; otherwise end stays right
    // behind the number.
    if (factor) {
      const char* u = after + Blanks(after);
      char c = *u;
      char next = c ? u[1] : '\0';
      // The mark must stand alone, followed by a blank or the end. In "5 grad" the 'g' is not
      // taken, and the factor stays 0.
      if (c && (!next || IsSpaceByte(next))) {
        double unit = 0;
        switch (qv::engine::FoldAscii(c)) {
          case '"': unit = 1.0 / 3600; break;
          case '\'': unit = 1.0 / 60; break;
          case 'd':
          case '\xB0': unit = 1.0; break;
          // The factor multiplies the value into degrees: 100 with 'g' is 100 x 0.9 = 90 degrees,
          // and 'r' uses 180 / pi.
          case 'g': unit = 0.9; break;
          case 'r': unit = 57.29577951308232; break;
          default: break;
        }
        if (unit != 0) {
          f = unit;
          e = u + 1;
        }
      }
    }
    return true;
  };
  bool ok = false;
  switch (system) {
    case 0:
    case 2:
    case 3: ok = plain(); break;
    case 1: ok = dms(); break;
    case 4: ok = bearing(); break;
    // Bearings need a leading letter and so cannot claim a number. Degrees-minutes-seconds must
    // come before plain, which would stop after 30 in 30d15'.
    case 0xFFFF: ok = bearing() || dms() || plain(); break;
    default: break;
  }
  if (!ok) return 0;
  e += Blanks(e);
  if (value) *value = v;
  if (factor) *factor = f;
  if (end) *end = const_cast<char*>(e);
  return 1;
}
