// Small byte-text helpers shared by the engine's readers.  Texts are code
// page 1252 bytes; case folding is ASCII only, so that a changed C locale
// cannot change how names compare.
#pragma once

#include <cstddef>

namespace qv::engine {

inline char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares at most n bytes ignoring ASCII case, as strncasecmp does.
inline int CompareNoCase(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(FoldAscii(a[i]));
    unsigned char y = static_cast<unsigned char>(FoldAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
  return 0;
}

inline bool EqualNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (FoldAscii(*a) != FoldAscii(*b)) return false;
    if (!*a) return true;
  }
}

// isspace and ispunct of the C locale, for single bytes.
inline bool IsSpaceByte(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
inline bool IsPunctByte(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 0x21 && u <= 0x2F) || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x60) ||
         (u >= 0x7B && u <= 0x7E);
}
inline bool IsDigitByte(char c) { return c >= '0' && c <= '9'; }

// Copies at most size - 1 bytes of text and terminates; nothing for a null
// buffer or a size below 1.  Returns the number of bytes copied.
inline size_t CopyTruncated(char* buffer, long size, const char* text, size_t length) {
  if (!buffer || size < 1) return 0;
  size_t n = length < static_cast<size_t>(size - 1) ? length : static_cast<size_t>(size - 1);
  for (size_t i = 0; i < n; ++i) buffer[i] = text[i];
  buffer[n] = '\0';
  return n;
}

}  // namespace qv::engine
