// wsprintfA and wvsprintfA: the system's formatter with its own size rules.
#include <cstdint>
#include <cstring>

#include "win/wsprintf.h"

namespace {

// Formats text printf-style into a caller's buffer that is taken to hold kWsprintfLimit bytes,
// cutting off what does not fit. wvsprintfA parses each conversion into flags, width, precision
// and size, fetches the argument of that size and hands it to the number or text helpers. These
// work out the characters, and padding is applied around them. Output goes through one bounded
// writer that leaves room for the final NUL, so the result is the count of characters stored, not
// the count a larger buffer would have taken.
struct Out {
  char* p;
  int n = 0;
  void Put(char c) {
    if (n < kWsprintfLimit - 1) p[n++] = c;
  }
  void Repeat(char c, int count) {
    for (int i = 0; i < count; ++i) Put(c);
  }
};

struct Conversion {
  bool left = false, alt = false, zero = false;
  int width = 0;
  // -1 means that no precision was given, which differs from 0: a precision of 0 prints no digits
  // for the value 0 and no characters of a text.
  int precision = -1;
};

// Pads the field's body (sign and prefix kept before zero padding).
void Field(Out& out, const Conversion& conv, const char* prefix, const char* digits, int digit_count) {
  const int prefix_len = static_cast<int>(std::strlen(prefix));
  // For "%5.3d" and 42 there is one zero to reach three digits, the body is 3 long and two blanks
  // go in front: "  042".
  int zeros = conv.precision > digit_count ? conv.precision - digit_count : 0;
  int body = prefix_len + zeros + digit_count;
  int pad = conv.width > body ? conv.width - body : 0;
  // The zero flag turns the padding into zeros after the sign: "%06d" with -42 gives "-00042".
  // Left alignment or a precision switches it off.
  if (!conv.left && conv.zero && conv.precision < 0) {
    zeros += pad;
    pad = 0;
  }
  if (!conv.left) out.Repeat(' ', pad);
  for (int i = 0; i < prefix_len; ++i) out.Put(prefix[i]);
  out.Repeat('0', zeros);
  for (int i = 0; i < digit_count; ++i) out.Put(digits[i]);
  if (conv.left) out.Repeat(' ', pad);
}

void Number(Out& out, const Conversion& conv, uint64_t magnitude, bool negative, int base, bool upper,
            const char* alt_prefix) {
  // Enough for the longest case, the 20 decimal digits of the largest 64-bit value.
  char digits[24];
  int count = 0;
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  // A precision of 0 prints nothing for the value 0.
  if (!(magnitude == 0 && conv.precision == 0)) {
    char rev[24];
    // The body runs at least once, so that 0 yields the digit "0". Digits come out lowest first
    // and are reversed below.
    do {
      rev[count++] = set[magnitude % static_cast<unsigned>(base)];
      magnitude /= static_cast<unsigned>(base);
    } while (magnitude);
    for (int i = 0; i < count; ++i) digits[i] = rev[count - 1 - i];
  }
  // A minus sign takes precedence over the alternate prefix, and the value 0 gets no prefix: "%#x"
  // prints "0" for it.
  const char* prefix = negative ? "-" : (conv.alt && alt_prefix && count > 0 && !(count == 1 && digits[0] == '0'))
                                           ? alt_prefix
                                           : "";
  Field(out, conv, prefix, digits, count);
}

void Text(Out& out, const Conversion& conv, const char* text) {
  if (!text) text = "(null)";
  int len = 0;
  while (text[len] && (conv.precision < 0 || len < conv.precision)) ++len;
  // The precision has already cut the text and is not passed on, since Field would read it as a
  // minimum digit count. The zero flag is dropped too, so text is padded with blanks.
  Field(out, Conversion{conv.left, false, false, conv.width, -1}, "", text, len);
}

void WideText(Out& out, const Conversion& conv, const uint16_t* text) {
  if (!text) {
    Text(out, conv, nullptr);
    return;
  }
  int len = 0;
  while (text[len] && (conv.precision < 0 || len < conv.precision)) ++len;
  const int pad = conv.width > len ? conv.width - len : 0;
  if (!conv.left) out.Repeat(' ', pad);
  // Each 16-bit unit becomes one byte, so the padding can be counted in units. Units of 256 and
  // above have no single byte and print as '?'.
  for (int i = 0; i < len; ++i) out.Put(text[i] < 256 ? static_cast<char>(text[i]) : '?');
  if (conv.left) out.Repeat(' ', pad);
}

}  // namespace

int wvsprintfA(LPSTR buffer, LPCSTR format, va_list args) {
  if (!buffer) return 0;
  Out out{buffer};
  if (!format) {
    buffer[0] = '\0';
    return 0;
  }
  const char* f = format;
  while (*f) {
    if (*f != '%') {
      out.Put(*f++);
      continue;
    }
    ++f;
    Conversion conv;
    // Flags may come in any order and be repeated. The first digit that is not 0 ends them and
    // starts the width.
    for (;; ++f) {
      if (*f == '-') conv.left = true;
      else if (*f == '#') conv.alt = true;
      else if (*f == '0') conv.zero = true;
      else break;
    }
    while (*f >= '0' && *f <= '9') conv.width = conv.width * 10 + (*f++ - '0');
    if (conv.width > kWsprintfLimit) conv.width = kWsprintfLimit;
    if (*f == '.') {
      ++f;
      // A point with no digits after it means a precision of 0.
      conv.precision = 0;
      while (*f >= '0' && *f <= '9') conv.precision = conv.precision * 10 + (*f++ - '0');
      if (conv.precision > kWsprintfLimit) conv.precision = kWsprintfLimit;
    }
    // Size: 16, 32 (default) or 64 bits; 'h'/'l' also choose narrow or wide text.
    int bits = 32;
    char text_kind = 0;  // 'h' narrow, 'l' wide, 0 by the type letter
    if (*f == 'h') {
      bits = 16;
      text_kind = 'h';
      ++f;
    } else if (*f == 'l') {
      ++f;
      // A single 'l' picks wide text but leaves integers at 32 bits; "ll" or "I64" is needed for
      // 64.
      text_kind = 'l';
      if (*f == 'l') {
        bits = 64;
        ++f;
      }
    } else if (f[0] == 'I' && f[1] == '6' && f[2] == '4') {
      bits = 64;
      f += 3;
    } else if (f[0] == 'I' && f[1] == '3' && f[2] == '2') {
      f += 3;
    }
    const char type = *f;
    // A format that ends inside a conversion stops here, and the unfinished conversion prints
    // nothing.
    if (!type) break;
    ++f;
    switch (type) {
      case 'd':
      case 'i': {
        int64_t v;
        // The type fetched must match the size given in the format, or the arguments after it
        // would be read from the wrong place. A 16-bit value arrives as an int and is cut down:
        // 65535 under "%hd" prints -1.
        if (bits == 64) v = va_arg(args, long long);
        else if (bits == 16) v = static_cast<int16_t>(va_arg(args, int));
        else v = static_cast<int32_t>(va_arg(args, int));
        // Negating in unsigned arithmetic also works for the lowest 64-bit value, whose magnitude
        // does not fit in int64_t.
        const uint64_t m = v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        Number(out, conv, m, v < 0, 10, false, nullptr);
        break;
      }
      case 'u':
      case 'x':
      case 'X': {
        uint64_t v;
        if (bits == 64) v = va_arg(args, unsigned long long);
        else if (bits == 16) v = static_cast<uint16_t>(va_arg(args, unsigned));
        else v = static_cast<uint32_t>(va_arg(args, unsigned));
        if (type == 'u') Number(out, conv, v, false, 10, false, nullptr);
        else Number(out, conv, v, false, 16, type == 'X', type == 'X' ? "0X" : "0x");
        break;
      }
      case 'p': {
        const auto v = reinterpret_cast<uintptr_t>(va_arg(args, void*));
        Conversion p = conv;
        // Pads to the full pointer width, 16 digits where pointers have 8 bytes, in upper case and
        // without a prefix.
        if (p.precision < 0) p.precision = static_cast<int>(2 * sizeof(void*));
        Number(out, p, v, false, 16, true, nullptr);
        break;
      }
      case 'c':
      case 'C': {
        const int c = va_arg(args, int);
        // The capital letter means wide unless 'h' is given, the small one narrow unless 'l' is
        // given. The same rule holds for 's' and 'S'.
        const bool wide = type == 'C' ? text_kind != 'h' : text_kind == 'l';
        char ch = static_cast<char>(c);
        if (wide) ch = (c & 0xFFFF) < 256 ? static_cast<char>(c & 0xFF) : '?';
        // The length is passed as 1, so a zero character is stored and counted like others.
        Field(out, Conversion{conv.left, false, false, conv.width, -1}, "", &ch, 1);
        break;
      }
      case 's':
      case 'S': {
        const bool wide = type == 'S' ? text_kind != 'h' : text_kind == 'l';
        if (wide) WideText(out, conv, va_arg(args, const uint16_t*));
        else Text(out, conv, va_arg(args, const char*));
        break;
      }
      // An unknown letter prints itself and takes no argument, which is also how "%%" gives "%".
      default: out.Put(type); break;
    }
  }
  buffer[out.n] = '\0';
  return out.n;
}

int wsprintfA(LPSTR out, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  const int n = wvsprintfA(out, format, args);
  va_end(args);
  return n;
}
