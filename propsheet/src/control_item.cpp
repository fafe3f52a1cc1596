// Item texts of the table pickers (ParseControlItem and their making), the
// walk over a table's named entries, the item text height and the engine's
// strings of the special items.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "modlx40.h"
#include "picker_internal.h"

namespace qv::propsheet {

void MakeItemText(uint32_t key, const char* name, char* out) {
  std::snprintf(out, 10, "%08X\t", key);
  size_t n = 0;
  if (name)
    while (name[n] && n < static_cast<size_t>(kPickerNameChars)) ++n;
  std::memcpy(out + 9, name, n);
  out[9 + n] = '\0';
}

std::string EngineString(uint32_t id) {
  char buffer[256];
  const int32_t n = MODLXLoadString(id, buffer, sizeof buffer);
  if (n <= 0) return std::string();
  return std::string(buffer, static_cast<size_t>(std::min<int32_t>(n, sizeof buffer - 1)));
}

std::vector<NamedEntry> NamedEntries(TableRecord* table) {
  std::vector<NamedEntry> out;
  if (!table) return out;
  uintptr_t it = 0;
  for (uint16_t id = TableEntryFirst(table, &it); id; id = TableEntryNext(table, &it)) {
    // Names are read up to 128 bytes; a longer one is cut to 127 characters.
    char name[128];
    const int32_t n = TableEntryGetName(table, id, name, sizeof name);
    if (n <= 0) continue;
    name[sizeof name - 1] = '\0';
    out.push_back(NamedEntry{id, std::string(name, strnlen(name, kPickerNameChars))});
  }
  std::stable_sort(out.begin(), out.end(), [](const NamedEntry& a, const NamedEntry& b) { return a.id < b.id; });
  return out;
}

int ItemTextHeight(HWND window) { return GetOwnerDrawFixedTextHeight(window); }

}  // namespace qv::propsheet

ATTRSHEET_API uint32_t ParseControlItem(char* text) {
  if (!text) return 0;
  char* tab = std::strchr(text, '\t');
  if (!tab) return 0;
  // Hex digits up to the tab (leading blanks passed over, like strtoul);
  // a value beyond 32 bits stays at 0xFFFFFFFF.
  const char* p = text;
  while (p < tab && (*p == ' ' || *p == '\v' || *p == '\f' || *p == '\r' || *p == '\n')) ++p;
  if (p + 1 < tab && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
  uint64_t key = 0;
  for (; p < tab; ++p) {
    int d;
    if (*p >= '0' && *p <= '9') d = *p - '0';
    else if (*p >= 'a' && *p <= 'f') d = *p - 'a' + 10;
    else if (*p >= 'A' && *p <= 'F') d = *p - 'A' + 10;
    else break;
    key = std::min<uint64_t>(key * 16 + static_cast<uint64_t>(d), 0xFFFFFFFFull);
  }
  std::memmove(text, tab + 1, std::strlen(tab + 1) + 1);
  return static_cast<uint32_t>(key);
}

ATTRSHEET_API int32_t GetOwnerDrawFixedTextHeight(HWND window) {
  HDC dc = GetDC(window);
  if (!dc) return 16;
  SIZE size{0, 0};
  const BOOL ok = GetTextExtentPoint32A(dc, "M", 1, &size);
  ReleaseDC(window, dc);
  return ok ? size.cy : 16;
}
