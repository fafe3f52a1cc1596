// The named-colour palette: colours of the INI section "Color_Palette",
// one "name,red,green,blue" value per key, kept in a table whose data are
// 4-byte blocks holding the colour value.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/heap_internal.h"
#include "core/ini_internal.h"
#include "modlx/app.h"
#include "modlx/heap.h"
#include "modlx/ini.h"
#include "modlx/table.h"
#include "win/profile.h"

namespace {

constexpr int32_t kKeySize = 32;     // keys of up to 31 characters
constexpr int32_t kValueSize = 128;  // values of up to 127 characters

// Reads one component field (up to the next ',' or the end): a decimal
// integer with optional blanks and sign.  False when the field holds no
// number or a number outside the int32 range.
bool ReadComponent(const char*& p, long* value) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(p, &end, 10);
  if (end == p || errno == ERANGE) return false;
  *value = v;
  p = end;
  while (*p == ' ' || *p == '\t') ++p;
  return true;
}

}  // namespace

MODLX_API int32_t MODLX_CALL ParseINIColorEntry(char* text) {
  if (!text) return NAMED_COLOR_NONE;
  char* comma = std::strchr(text, ',');
  if (!comma) return NAMED_COLOR_NONE;
  *comma = 0;  // the text keeps the colour name
  const char* p = comma + 1;
  long c[3];
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (*p != ',') return NAMED_COLOR_NONE;
      ++p;
    }
    if (!ReadComponent(p, &c[i])) return NAMED_COLOR_NONE;
  }
  for (long v : c)
    if (v < -1 || v > 255) return NAMED_COLOR_BAD;
  if (c[0] == -1 && c[1] == -1 && c[2] == -1) return NAMED_COLOR_NONE;
  auto part = [](long v) { return static_cast<int32_t>(v == -1 ? 255 : v); };
  return part(c[0]) | part(c[1]) << 8 | part(c[2]) << 16;
}

MODLX_API int32_t MODLX_CALL LoadColorTable(TableRecord* table, const char* ini_file, const char* section) {
  char* buffer = GetIniBuffer(ini_file);
  if (!buffer) return -1;
  int32_t added = 0;
  char* cursor = buffer;
  if (table && IniSeekForwardToSection(&cursor, section)) {
    char key[kKeySize];
    char value[kValueSize];
    while (IniGetNextKey(&cursor, key, sizeof key, value, sizeof value)) {
      int32_t colour = ParseINIColorEntry(value);
      // A colour that is not one keeps the text of its components behind
      // the value, so that it is written back as the user wrote it.
      const char* own = colour == NAMED_COLOR_BAD ? value + std::strlen(value) + 1 : "";
      size_t own_size = *own ? std::strlen(own) + 1 : 0;
      auto* block = static_cast<int32_t*>(MODLXNewEx(static_cast<int32_t>(sizeof(int32_t) + own_size)));
      if (!block) continue;
      *block = colour;
      if (own_size) std::memcpy(block + 1, own, own_size);
      if (TableEntryNew(table, value, reinterpret_cast<intptr_t>(block))) ++added;
      else MODLXDisposeEx(block);
    }
  }
  MODLXDisposeEx(buffer);
  return added;
}

MODLX_API int32_t MODLX_CALL SaveColorTable(TableRecord* table, const char* ini_file, const char* section) {
  if (!table || !section) return 0;
  WritePrivateProfileSection(section, "\0", ini_file);
  int32_t written = 0;
  uintptr_t it = 0;
  for (uint16_t id = TableEntryFirst(table, &it); id; id = TableEntryNext(table, &it)) {
    char name[kValueSize];
    TableEntryGetName(table, id, name, sizeof name);
    const auto* block = reinterpret_cast<const int32_t*>(TableEntryGetData(table, id));
    int32_t colour = block ? *block : NAMED_COLOR_NONE;
    std::string value = qv::engine::ini::SaveValueText(name);
    if (colour == NAMED_COLOR_BAD) {
      // No components give this value back: write the text it was read
      // from, or nothing when it has none.
      if (qv::engine::heap::BlockSize(block) <= static_cast<int32_t>(sizeof(int32_t))) continue;
      const char* own = reinterpret_cast<const char*>(block + 1);
      size_t length = strnlen(own, static_cast<size_t>(qv::engine::heap::BlockSize(block)) - sizeof(int32_t));
      value += ",";
      value += qv::engine::ini::SaveValueText(std::string(own, length).c_str());
    } else {
      char parts[48];
      if (colour == NAMED_COLOR_NONE)
        std::snprintf(parts, sizeof parts, ",%d,%d,%d", -1, -1, -1);
      else
        std::snprintf(parts, sizeof parts, ",%d,%d,%d", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
      value += parts;
    }
    char key[32];
    std::snprintf(key, sizeof key, "RGB%d", written + 1);
    if (WritePrivateProfileString(section, key, value.c_str(), ini_file)) ++written;
  }
  return written;
}

MODLX_API void MODLX_CALL DisposeColorTable(TableRecord* table) {
  if (table) TableDestroy(table, 2);
}
