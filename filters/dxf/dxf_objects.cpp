// The attribute objects and the GROUP object (their groups), the INSERT
// body's destructor, and the number parsing of the readers.
#include "dxf_objects.h"

#include <charconv>
#include <cstdlib>
#include <system_error>

#include "modlx40.h"

namespace dxf {

// Turns the text of DXF groups into typed fields. The two number parsers feed a chain of
// ParseGroup overrides, in which a derived object handles a code itself once its base has answered
// 0; the attribute object makes an exception for codes 73 and 74. An answer of 1 means the code
// was taken, even when nothing is stored for it, and 0 leaves the decision to the caller. Both
// parsers give 0 for a null text, and the integer parser ignores whatever follows the digits, so
// "12abc" is 12.
int32_t DxfParseInt(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  if (*p < '0' || *p > '9') return 0;
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    // Stopping here keeps the 64-bit value from overflowing however many digits follow. 2147483648
    // itself must pass, because "-2147483648" is valid once negated; the range test below rejects
    // it without the sign.
    if (value > 0x80000000LL) return 0;  // beyond 32 bits
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return 0;
  return static_cast<int32_t>(value);
}

double DxfParseReal(const char* text) {
  if (!text) return 0.0;
  // The engine's number grammar (blanks, a sign, digits with one point, an
  // exponent with digits).  Up to 15 significant digits with a small power
  // of ten are converted at once (both exact, so one division or product is
  // the correctly rounded value); others by the library's correctly rounded
  // conversion, and anything that cannot take by the engine's parser.
  static const double kPowers[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  // The start moves past a plus sign because std::from_chars accepts only a minus.
  const char* start = p;
  bool negative = false;
  if (*p == '+') start = ++p;
  else if (*p == '-') negative = true, ++p;
  uint64_t mantissa = 0;
  int significant = 0, fraction = 0, digits = 0;
  for (; *p >= '0' && *p <= '9'; ++p, ++digits) {
    // Leading zeros add nothing to the significant count but still count as digits, so "000" is a
    // number.
    if (significant == 0 && *p == '0') continue;
    // Digits after the fifteenth are counted but not stored, and the count then rules out the
    // quick conversion.
    if (++significant <= 15) mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
  }
  if (*p == '.') {
    for (++p; *p >= '0' && *p <= '9'; ++p, ++digits) {
      // Zeros between the point and the first other digit only move the scale: "0.05" gives
      // mantissa 5 and fraction 2, hence 5 / 100.
      if (significant == 0 && *p == '0') {
        ++fraction;
        continue;
      }
      if (++significant <= 15) {
        mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
        ++fraction;
      }
    }
  }
  if (digits == 0) return StringToDouble('.', text, nullptr);
  int exponent = 0;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    bool minus = false;
    if (*q == '+' || *q == '-') minus = *q++ == '-';
    // Without a digit after the "e", p stays in front of it and the number ends there. The cap in
    // the loop keeps a very long exponent from overflowing the int while its digits are still
    // consumed.
    if (*q >= '0' && *q <= '9') {
      for (; *q >= '0' && *q <= '9'; ++q)
        if (exponent < 100000) exponent = exponent * 10 + (*q - '0');
      if (minus) exponent = -exponent;
      p = q;
    }
  }
  if (significant <= 15) {
    // "12.5e1" has mantissa 125, fraction 1 and exponent 1, so the scale is 0 and the result 125.
    const int scale = exponent - fraction;
    if (scale >= -22 && scale <= 22) {
      double v = static_cast<double>(mantissa);
      v = scale < 0 ? v / kPowers[-scale] : v * kPowers[scale];
      // A product of 2^53 or more is left to std::from_chars; a quotient is returned at once.
      if (scale <= 0 || v < 9007199254740992.0) return negative ? -v : v;
    }
  }
  double value = 0;
  const auto r = std::from_chars(start, p, value, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != p) return StringToDouble('.', text, nullptr);
  return value;
}

namespace {

// The y and z codes lie 10 and 20 above the x code, so base 210 takes 210, 220 and 230.
bool TakePoint(int32_t code, int32_t base, const char* text, DxfPoint3& p) {
  if (code == base) p.x = DxfParseReal(text);
  else if (code == base + 10) p.y = DxfParseReal(text);
  else if (code == base + 20) p.z = DxfParseReal(text);
  else return false;
  return true;
}

}  // namespace

int32_t DxfEntityObject::ParseGroup(int32_t code, const char* text) {
  switch (code) {
    case 5: data.handle = text; return 1;
    case 8: data.layer = text; return 1;
    case 6: data.line_type = text; return 1;
    case 38: data.elevation = DxfParseReal(text); return 1;
    case 39: data.thickness = DxfParseReal(text); return 1;
    case 62: data.colour = DxfParseInt16(text); return 1;
    case 67: data.paper_space = DxfParseInt16(text); return 1;
    // These codes are accepted without being stored, so the caller does not treat them as unknown.
    case 0: case 48: case 60: case 90: case 100: case 340: return 1;
    default: break;
  }
  if (TakePoint(code, 210, text, data.extrusion)) return 1;
  return IsDxfExtDataCode(code) ? 1 : 0;
}

int32_t DxfTextObject::ParseGroup(int32_t code, const char* text) {
  if (DxfEntityObject::ParseGroup(code, text)) return 1;
  switch (code) {
    case 40: data.height = DxfParseReal(text); return 1;
    case 1: data.text = text; return 1;
    case 50: data.rotation = DxfParseReal(text); return 1;
    case 41: data.width_factor = DxfParseReal(text); return 1;
    case 51: data.oblique_angle = DxfParseReal(text); return 1;
    // An empty style name falls back to the default style.
    case 7: data.style = *text ? text : "STANDARD"; return 1;
    case 71: data.generation_flags = DxfParseInt16(text); return 1;
    case 72: {
      const int16_t h = DxfParseInt16(text);
      data.horizontal_justification = h < 0 || h > 5 ? 0 : h;
      return 1;
    }
    case 73: {
      const int16_t v = DxfParseInt16(text);
      data.vertical_justification = v < 0 || v > 3 ? 0 : v;
      return 1;
    }
    default: break;
  }
  if (TakePoint(code, 10, text, data.insertion)) return 1;
  return TakePoint(code, 11, text, data.alignment) ? 1 : 0;
}

int32_t DxfAttribObject::ParseGroup(int32_t code, const char* text) {
  // Left to the text part, 73 would be stored as the vertical justification.
  if (code == 73) {
    data.field_length = DxfParseInt16(text);
    return 1;
  }
  if (code == 74) {
    const int16_t v = DxfParseInt16(text);
    data.vertical_justification = v < 0 || v > 3 ? 0 : v;
    return 1;
  }
  if (DxfTextObject::ParseGroup(code, text)) return 1;
  switch (code) {
    case 2: data.tag = text; return 1;
    case 70: data.flags = DxfParseInt16(text); return 1;
    default: return 0;
  }
}

int32_t DxfAttdefObject::ParseGroup(int32_t code, const char* text) {
  if (DxfAttribObject::ParseGroup(code, text)) return 1;
  if (code == 3) {
    prompt = text;
    return 1;
  }
  return 0;
}

int32_t DxfGroupObject::ParseGroup(int32_t code, const char* text) {
  switch (code) {
    case 70: flags = DxfParseInt(text); return 1;
    case 300: description = text; return 1;
    // Handles are appended in file order and repeats are kept.
    case 340: handles.emplace_back(text); return 1;
    default: return 0;
  }
}

// The name is released with free, so it must come from the malloc family.
DxfInsertRecord::~DxfInsertRecord() { std::free(block_name); }

}  // namespace dxf
