// Upper-casing of code page 1252 text (CharUpperA): ASCII letters, the
// accented letters 0xE0-0xFE except the division sign 0xF7, and the three
// letters of the 0x80-0x9F block that have capitals (0x9A, 0x9C, 0xFF).
#include "win/system.h"

namespace qv::win {

unsigned char Cp1252Upper(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
  switch (c) {
    case 0x9A: return 0x8A;
    case 0x9C: return 0x8C;
    case 0x9E: return 0x8E;
    case 0xFF: return 0x9F;
    default: return c;
  }
}

}  // namespace qv::win

LPSTR CharUpperA(LPSTR text) {
  if (!text) return text;
  // A pointer whose high bits are clear is one character passed by value.
  auto value = reinterpret_cast<uintptr_t>(text);
  if (value <= 0xFF)
    return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(qv::win::Cp1252Upper(static_cast<unsigned char>(value))));
  for (char* p = text; *p; ++p) *p = static_cast<char>(qv::win::Cp1252Upper(static_cast<unsigned char>(*p)));
  return text;
}

DWORD CharUpperBuffA(LPSTR text, DWORD length) {
  if (!text) return 0;
  for (DWORD i = 0; i < length; ++i)
    text[i] = static_cast<char>(qv::win::Cp1252Upper(static_cast<unsigned char>(text[i])));
  return length;
}
