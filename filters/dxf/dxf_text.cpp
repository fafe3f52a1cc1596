// Code page 1252 conversion of DXF values, TEXT control codes and the plain
// text of MTEXT.
#include "dxf_text.h"

#include <cstdio>
#include <cstring>

namespace dxf {

namespace {

// Unicode of the 1252 bytes 0x80 to 0x9F (0: undefined).
constexpr uint16_t kHigh1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The terminating zero of a string gives -1 too, which is what stops EscapeAt at the end of a
// text.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code point of "\U+XXXX" at p, or -1.
int32_t EscapeAt(const char* p) {
  // The tests run from left to right and stop at the first mismatch, so a text that ends early is
  // not read past its terminating zero.
  if (p[0] != '\\' || (p[1] != 'U' && p[1] != 'u') || p[2] != '+') return -1;
  int32_t cp = 0;
  for (int i = 3; i < 7; ++i) {
    const int h = HexValue(p[i]);
    if (h < 0) return -1;
    // Four digits, highest first: "\U+00B0" gives 11 * 16 + 0 = 176.
    cp = cp * 16 + h;
  }
  return cp;
}

// Decodes one UTF-8 sequence at p (n bytes left): its length, 0 when invalid.
int Utf8At(const unsigned char* p, size_t n, uint32_t* cp) {
  const unsigned char c = p[0];
  int len;
  uint32_t v;
  // Lead bytes C0, C1 and those above F4 cannot start a valid sequence and are refused. The bytes
  // E2 82 AC, for example, have length 3 and decode to 0x20AC.
  if (c >= 0xC2 && c <= 0xDF) len = 2, v = c & 0x1F;
  else if (c >= 0xE0 && c <= 0xEF) len = 3, v = c & 0x0F;
  else if (c >= 0xF0 && c <= 0xF4) len = 4, v = c & 0x07;
  else return 0;
  if (n < static_cast<size_t>(len)) return 0;
  for (int i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    v = (v << 6) | (p[i] & 0x3F);
  }
  // Refuses overlong forms, surrogates and values above 0x10FFFF. Two-byte sequences need no
  // length check, since C2 80 already gives 0x80.
  if ((len == 3 && v < 0x800) || (len == 4 && (v < 0x10000 || v > 0x10FFFF)) || (v >= 0xD800 && v <= 0xDFFF))
    return 0;
  *cp = v;
  return len;
}

}  // namespace

// ASCII and 0xA0 to 0xFF are the same in both sets; the rest is looked up in kHigh1252. 0x20AC
// sits at index 0 and becomes byte 0x80, and the undefined slots are passed over.
int32_t Dxf1252FromUnicode(uint32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int32_t>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHigh1252[i] && kHigh1252[i] == cp) return 0x80 + i;
  return -1;
}

// Works in a separate string and copies back at the end, because the result can be longer than the
// input: a two-byte character missing from 1252 becomes a seven-character escape. The size
// includes the terminating zero.
void DxfValueTo1252(char* value, int32_t size, bool utf8) {
  if (!value || size <= 0) return;
  std::string out;
  const size_t n = std::strlen(value);
  out.reserve(n + 8);
  const auto* p = reinterpret_cast<const unsigned char*>(value);
  for (size_t i = 0; i < n;) {
    if (p[i] == '\\') {
      const int32_t cp = EscapeAt(value + i);
      const int32_t b = cp >= 0 ? Dxf1252FromUnicode(static_cast<uint32_t>(cp)) : -1;
      // Zero is left out on purpose of the test: "\U+0000" would put a terminator into the value,
      // so it stays as written.
      if (b > 0) {
        out.push_back(static_cast<char>(b));
        i += 7;
        continue;
      }
    } else if (utf8 && p[i] >= 0x80) {
      uint32_t cp = 0;
      const int len = Utf8At(p + i, n - i, &cp);
      if (len > 0) {
        const int32_t b = Dxf1252FromUnicode(cp);
        if (b >= 0) {
          out.push_back(static_cast<char>(b));
        } else {
          char escape[16];
          std::snprintf(escape, sizeof escape, "\\U+%04X", static_cast<unsigned>(cp));
          out += escape;
        }
        i += static_cast<size_t>(len);
        continue;
      }
    }
    // Plain characters, unresolved escapes and invalid UTF-8 bytes are copied one byte at a time.
    out.push_back(static_cast<char>(p[i]));
    ++i;
  }
  size_t keep = out.size() < static_cast<size_t>(size - 1) ? out.size() : static_cast<size_t>(size - 1);
  // An escape cut in the middle is dropped whole.
  for (size_t k = keep >= 8 ? keep - 8 : 0; k < keep; ++k)
    if (out[k] == '\\' && k + 7 > keep && EscapeAt(out.c_str() + k) >= 0) {
      // With keep at 10 and an escape starting at 5, its end at 12 lies beyond the limit, so the
      // value is cut to 5 characters.
      keep = k;
      break;
    }
  std::memcpy(value, out.data(), keep);
  value[keep] = 0;
}

// A null text gives an empty string.
std::string DxfDecodeCarets(const char* text) {
  std::string s = text ? text : "";
  if (s.find('^') == std::string::npos) return s;
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    const char next = i + 1 < s.size() ? s[i + 1] : 0;
    // Zero means "no pair": the character is copied alone. A caret at the very end has next = 0
    // and therefore stays.
    const char by = s[i] != '^' ? 0 : next == ' ' ? '^' : next == 'J' ? '\n' : next == 'M' ? '\r' : next == 'I' ? '\t' : 0;
    if (by) {
      out += by;
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string DxfReplaceTextCodes(const char* text, bool* underline) {
  std::string s = DxfDecodeCarets(text);
  bool under = false;
  if (s.find("%%") == std::string::npos) {
    if (underline) *underline = false;
    return s;
  }
  struct Code {
    const char* lower;
    const char* upper;
    const char* by;
  };
  // The replacements are bytes of code page 1252, so the result must not be treated as UTF-8.
  static const Code codes[] = {{"%%u", "%%U", ""}, {"%%d", "%%D", "\xB0"}, {"%%c", "%%C", "\xD8"},
                               {"%%p", "%%P", "\xB1"}};
  for (const Code& c : codes) {
    for (const char* spelling : {c.lower, c.upper}) {
      size_t at = 0;
      while ((at = s.find(spelling, at)) != std::string::npos) {
        s.replace(at, 3, c.by);
        // Continues behind the inserted byte. A removed "%%u" has length 0, so the search goes on
        // at the same place and finds a code that directly follows.
        at += std::strlen(c.by);
        if (c.by[0] == 0) under = true;
      }
    }
  }
  if (underline) *underline = under;
  return s;
}

// One pass over the text in which put enforces the cap, so even a CR LF may be cut after its first
// character.
std::string DxfMtextPlain(const std::string& in, size_t cap) {
  std::string out;
  const size_t n = in.size();
  auto put = [&](const char* t, size_t len) {
    for (size_t k = 0; k < len && out.size() < cap; ++k) out.push_back(t[k]);
  };
  for (size_t i = 0; i < n && out.size() < cap;) {
    const char c = in[i];
    if (c == '{' || c == '}') {
      ++i;
      continue;
    }
    // A backslash as the last character has no code after it and is copied like ordinary text.
    if (c != '\\' || i + 1 >= n) {
      put(&c, 1);
      ++i;
      continue;
    }
    const char k = in[i + 1];
    switch (k) {
      case 'P':
        put("\r\n", 2);
        i += 2;
        break;
      case '~':
        put(" ", 1);
        i += 2;
        break;
      case '\\':
      case '{':
      case '}':
        put(&k, 1);
        i += 2;
        break;
      case 'A': case 'C': case 'c': case 'F': case 'f': case 'H': case 'Q': case 'T': case 'W': case 'p': {
        // A code with its argument up to ";" (or to the end).
        const size_t end = in.find(';', i + 2);
        // "\H2.5;Text" leaves "Text". Without a semicolon the rest of the input counts as the
        // argument and is dropped.
        i = end == std::string::npos ? n : end + 1;
        break;
      }
      case 'S': {
        // Stacked text "\Sup^down;" (or "/" or "#"): the parts joined by "/".
        size_t j = i + 2;
        while (j < n && in[j] != ';') {
          char d = in[j];
          if (d == '^' || d == '#') d = '/';
          // Comes after the replacement of "^" and "#", so an escaped one keeps its own character,
          // and an escaped semicolon does not end the stack. "\S1^2;" gives "1/2".
          if (d == '\\' && j + 1 < n) d = in[++j];
          put(&d, 1);
          ++j;
        }
        i = j < n ? j + 1 : n;
        break;
      }
      case 'L': case 'l': case 'O': case 'o': case 'K': case 'k': case 'X':
        i += 2;  // toggles without argument
        break;
      default:
        // "\U+XXXX", "\M+..." and anything unknown stay as written.
        put(&c, 1);
        // Only the backslash is consumed; the following letter goes through the loop as ordinary
        // text.
        ++i;
        break;
    }
  }
  return out;
}

}  // namespace dxf
