// The colour helpers the filters share.
#include "filters/rgb.h"

#include <cctype>
#include <cstdlib>

#include "win/ui.h"

namespace qv::filters {

namespace {

// One decimal number (an optional sign and at least one digit, blanks
// around it) up to the next comma or the end; false when there is none.
bool ReadField(const char*& p, int32_t& value) {
  while (*p == ' ' || *p == '\t') ++p;
  const char* start = p;
  if (*p == '+' || *p == '-') ++p;
  if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  int64_t v = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
    if (v < 100000) v = v * 10 + (*p - '0');
  if (*start == '-') v = -v;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p && *p != ',') return false;
  value = static_cast<int32_t>(v);
  return true;
}

int32_t Clamp(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

}  // namespace

RgbParts SplitRGB(uint32_t colour) {
  return RgbParts{static_cast<int32_t>(colour & 0xFF), static_cast<int32_t>((colour >> 8) & 0xFF),
                  static_cast<int32_t>((colour >> 16) & 0xFF)};
}

uint32_t PackRGB(int32_t red, int32_t green, int32_t blue) {
  return (static_cast<uint32_t>(red) & 0xFF) | ((static_cast<uint32_t>(green) & 0xFF) << 8) |
         ((static_cast<uint32_t>(blue) & 0xFF) << 16);
}

int32_t ClampRGB(int32_t* red, int32_t* green, int32_t* blue) {
  int32_t changed = 0;
  for (int32_t* c : {red, green, blue}) {
    if (!c) continue;
    const int32_t v = Clamp(*c);
    if (v != *c) {
      *c = v;
      ++changed;
      MessageBeep(0);
    }
  }
  return changed;
}

uint32_t ParseColorEntry(const char* text) {
  if (!text) return 0;
  const char* p = text;
  int32_t parts[4] = {0, 0, 0, 0};
  // The leading field is not used: any text up to the first comma.
  while (*p && *p != ',') ++p;
  for (int i = 1; i < 4; ++i) {
    if (*p != ',') return 0;
    ++p;
    if (!ReadField(p, parts[i])) return 0;
  }
  if (*p) return 0;
  return PackRGB(Clamp(parts[1]), Clamp(parts[2]), Clamp(parts[3]));
}

}  // namespace qv::filters
