// Test library that fills a string made by another module.
#include <cstring>

#include "string_modules.h"

void FillerFill(CString* s, const char* text) {
  int n = static_cast<int>(std::strlen(text));
  char* p = s->GetBuffer(n + 64);
  std::memcpy(p, text, static_cast<size_t>(n) + 1);
  s->ReleaseBuffer();
  *s += " (filled)";
}
