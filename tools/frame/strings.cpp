// The module instance, lines of the plug-in's texts and the string loaders
// every tool uses (titles, prompts, local-menu captions).
#include <cstring>

#include "frame.h"
#include "win/module.h"
#include "win/resource.h"

namespace qv::tools {
namespace {

int g_anchor;
void* (*g_glyph_dc)() = nullptr;

}  // namespace

HINSTANCE ModuleInstance() {
  static HINSTANCE instance = qv::win::ModuleFromAddress(&g_anchor);
  return instance;
}

void SetGlyphDCProc(void* (*proc)()) { g_glyph_dc = proc; }
void* (*GetGlyphDCProc())() { return g_glyph_dc; }

int32_t GetStringLine(char* dest, const char* text, int32_t size, int32_t n, int32_t from_end) {
  if (!dest || !text || size <= 0 || n < 0) return 0;
  const char* start = text;
  if (!from_end) {
    for (int32_t k = 0; k < n; ++k) {
      const char* nl = std::strchr(start, '\n');
      if (!nl) return 0;
      start = nl + 1;
    }
  } else {
    const char* p = text + std::strlen(text);
    // Line 0 from the end follows the last newline; each further line one newline back.
    for (int32_t k = 0; k <= n; ++k) {
      const char* q = p;
      while (q > text && q[-1] != '\n') --q;
      if (k == n) {
        start = q;
        break;
      }
      if (q == text) return 0;  // fewer than n newlines precede
      p = q - 1;                // the newline that ends the next line back
    }
  }
  int32_t len = 0;
  while (start[len] && start[len] != '\n' && len < size - 1) ++len;
  std::memcpy(dest, start, static_cast<size_t>(len));
  dest[len] = 0;
  return 1;
}

int32_t LoadStringLine(char* buffer, uint32_t id, int32_t size, int32_t line) {
  if (!buffer || size <= 0) return 0;
  char text[256];
  if (LoadString(ModuleInstance(), id, text, sizeof text) <= 0) {
    buffer[0] = 0;
    return 0;
  }
  const int32_t limit = size < 255 ? size : 255;
  if (!GetStringLine(buffer, text, limit, line, 0)) {
    buffer[0] = 0;
    return 0;
  }
  return 1;
}

void ToolTitle(int32_t index, char* buffer, int32_t size) {
  if (!LoadStringLine(buffer, static_cast<uint32_t>(index), size, 1) && size > 0) buffer[0] = 0;
}

}  // namespace qv::tools
