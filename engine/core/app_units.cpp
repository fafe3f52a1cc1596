// Linear units and scale systems of the application, and the display
// colours derived from the page colour.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/app.h"
#include "core/ini_internal.h"
#include "core/text_internal.h"
#include "core/units_internal.h"
#include "modlx/units.h"
#include "modlx/variables.h"
#include "modlx/table.h"
#include "modlx/units.h"

namespace qv::engine {
namespace {

// One set serves the whole process: the AppUpdate that ran last decides the colours, whichever
// application it was given.
DisplayColours g_colours;
ScreenQuery g_screen;

// The unit word a text begins with, after blanks: the parser's rule, so
// that a unit typed after a number means the same to both.
std::string LeadingUnitWord(const char* text) {
  if (!text) return {};
  while (IsSpaceByte(*text)) ++text;
  return std::string(text, units::UnitWordLength(text));
}

// Reads a decimal integer without wrapping: text that holds no number gives 0, and a value out of
// range stops at the nearest limit, so "3000000000" gives INT32_MAX whether long has 32 or 64
// bits.
int32_t ReadInt(const char* text) {
  char* end = nullptr;
  // strtol sets errno only on overflow, so an ERANGE left by an earlier call would make a good
  // number look out of range.
  errno = 0;
  long v = std::strtol(text, &end, 10);
  if (end == text) return 0;
  if (errno == ERANGE || v > INT32_MAX) return v < 0 ? INT32_MIN : INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

uint32_t XorPixel(uint32_t page, uint32_t pen) {
  if (g_screen.xor_pixel) return g_screen.xor_pixel(page, pen);
  return (page ^ pen) & 0xFFFFFF;
}

// A palette-index colour value.
uint32_t PaletteIndex(int32_t index) { return 0x01000000u | static_cast<uint32_t>(index & 0xFFFF); }

}  // namespace

const DisplayColours& CurrentDisplayColours() { return g_colours; }
// Replaces all three callbacks at once; one left null falls back to the default in AppUpdate. The
// stored colours do not change until AppUpdate runs again.
void SetScreenQuery(const ScreenQuery& query) { g_screen = query; }
const ScreenQuery& GetScreenQuery() { return g_screen; }

}  // namespace qv::engine

using namespace qv::engine;

MODLX_API int32_t MODLX_CALL AppGetLUnitValue(AppRecord* app, const char* text, const char* fallback,
                                              double* factor, uint16_t* code) {
  // Both results get their neutral values before the first test, so each return of 0 leaves factor
  // 1 and code 0.
  if (factor) *factor = 1.0;
  if (code) *code = 0;
  TableRecord* units = AppTable(app, kLUnitsSuffix);
  if (!units) return 0;
  uintptr_t it = 0;
  uint16_t id = 0;
  std::string word = LeadingUnitWord(text);
  if (!word.empty()) id = TableEntryGetIDFirst(units, &it, word.c_str());
  // The fallback is looked up as given, without cutting out a unit word, and only when the text
  // has no unit or an unknown one.
  if (!id && fallback && *fallback) id = TableEntryGetIDFirst(units, &it, fallback);
  if (!id) return 0;
  const char* datum = reinterpret_cast<const char*>(TableEntryGetData(units, id));
  if (!datum) return 0;
  double size = StringToDouble('.', datum, nullptr);
  // Written as a negated test so that a NaN is refused along with zero and negative sizes.
  if (!(size > 0)) return 0;
  if (factor) *factor = size;
  if (code) {
    // The code follows the first comma of the entry: "25.4,3" gives code 3, and an entry without a
    // comma gives 0.
    const char* comma = std::strchr(datum, ',');
    *code = comma ? static_cast<uint16_t>(ReadInt(comma + 1)) : 0;
  }
  return 1;
}

// An entry reads "table,first,second,text,text". With "A,1,2,x,y" the numbers are 1 and 2, the
// texts x and y, and the result is the table named owner prefix + "_ScaleSystems_" + "A". Both
// text buffers must hold APP_SCALE_SYSTEM_TEXT_SIZE bytes.
MODLX_API TableRecord* MODLX_CALL AppGetScaleSystem(AppRecord* app, uint16_t id, int32_t* first, int32_t* second,
                                                    char* first_text, char* second_text) {
  if (first) *first = 0;
  if (second) *second = 0;
  if (first_text) *first_text = 0;
  if (second_text) *second_text = 0;
  TableRecord* systems = AppTable(app, kScaleSystemsSuffix);
  if (!systems || !id) return nullptr;
  const char* text = reinterpret_cast<const char*>(TableEntryGetData(systems, id));
  if (!text) return nullptr;
  std::string fields[5];
  int k = 0;
  // Missing fields stay empty and read as 0 or "". A fifth comma ends the loop, so anything after
  // it is dropped.
  for (const char* p = text; *p && k < 5; ++p) {
    if (*p == ',') ++k;
    else if (k < 5) fields[k] += *p;
  }
  if (first) *first = ReadInt(fields[1].c_str());
  if (second) *second = ReadInt(fields[2].c_str());
  auto copy = [](const std::string& s, char* out) {
    CopyTruncated(out, APP_SCALE_SYSTEM_TEXT_SIZE, s.data(), s.size());
  };
  copy(fields[3], first_text);
  copy(fields[4], second_text);
  // The numbers and texts are already delivered here, so a null result does not mean that they are
  // unset.
  if (fields[0].empty()) return nullptr;
  return TableGetHandle((std::string(app->owner_prefix) + kScaleSystemsSuffix + fields[0]).c_str());
}

MODLX_API void MODLX_CALL AppUpdate(AppRecord* app) {
  DisplayColours c;
  int32_t page = 0xFFFFFF;
  if (app && app->system_defaults) TableGetIntVarEx(app->system_defaults, "$PAGECOLOR", &page);
  c.page = static_cast<uint32_t>(page) & 0xFFFFFF;
  uint32_t r = c.page & 0xFF, g = (c.page >> 8) & 0xFF, b = (c.page >> 16) & 0xFF;
  uint32_t brightest = r > g ? (r > b ? r : b) : (g > b ? g : b);
  // Dark means that no channel reaches 0x60: 0x5F5F5F is dark, 0x600000 is not.
  bool dark = brightest < 0x60;
  int32_t palette = g_screen.palette_size ? g_screen.palette_size() : 0;
  if (palette > 0) {
    uint32_t rgb = 0;
    // With 256 palette entries the indices are 255 ^ 11 = 244 and 253 ^ 11 = 246.
    int32_t i1 = (palette - 1) ^ 11;
    int32_t i2 = (palette - 3) ^ 11;
    // Only the existence of the entry counts; the colour is then given as a palette index, not as
    // the RGB value read.
    bool has1 = g_screen.palette_entry && g_screen.palette_entry(i1, &rgb);
    c.drag1 = !dark ? c.page : (has1 ? PaletteIndex(i1) : 0xFFFFFF);
    bool has2 = g_screen.palette_entry && g_screen.palette_entry(i2, &rgb);
    c.drag2 = has2 ? PaletteIndex(i2) : 0xFFFFFF;
  } else {
    // With the default colours 0xFFFFFF ^ 0xFF00FF gives 0x00FF00.
    c.drag2 = XorPixel(c.page, c.highlight);
    c.drag1 = dark ? XorPixel(c.page, 0xFFFFFF) : c.page;
  }
  g_colours = c;
}
