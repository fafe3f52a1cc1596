// Paper sizes: reading sheet sizes out of display texts, writing sizes as
// such texts, and the drawing's own sheet size and margins.
#include <cstring>
#include <string>
#include <vector>

#include "core/text_internal.h"
#include "core/app.h"
#include "core/drawing.h"
#include "core/ini_internal.h"
#include "modlx/units.h"
#include "modlx/variables.h"
#include "modlx/app.h"
#include "modlx/heap.h"
#include "modlx/paper.h"
#include "modlx/table.h"
#include "modlx/units.h"

namespace qv::engine {
namespace {

// Turns sheet-size display texts such as "Name 8 1/2 x 11 in" into a width and height, writes
// sizes back as such texts, and reads and sets a drawing's sheet variables. PaperGetSize fetches
// an entry's stored text and hands it to PaperGetSizeFromEntry, which splits it at the last " x "
// and has ReadSide find a number and a unit in each half. When one half names no unit, it takes
// the unit of the other. PaperMakeEntryFromSize goes the other way through the units table. The
// drawing functions stand apart and work on the drawing's variable table.
constexpr uint16_t kPaperUnitVariable = 20532;  // $LUPAPER1
constexpr size_t kMaxWords = 64;
constexpr int32_t kUnitNameSize = 32;
constexpr int32_t kWorkBuffer = 256;
constexpr const char* kInchSign = "\"";

// A text reads as a length when a linear reading (every system tried)
// takes all of it.
bool ReadsWhole(const std::string& text, double* value, double* unit_size, std::string* rest) {
  char* end = nullptr;
  double v = 0, u = 0;
  if (!LinearTextToUnit(0xFFFF, text.c_str(), &v, &u, &end, 0)) return false;
  if (value) *value = v;
  if (unit_size) *unit_size = u;
  if (rest) *rest = end ? std::string(end) : std::string();
  return true;
}

// Plain and fractional readings stop before a unit name and leave it as rest, so "210" passes and
// "210 mm" does not. ReadSide relies on this to tell number words from unit words.
bool IsLength(const std::string& text) {
  std::string rest;
  return ReadsWhole(text, nullptr, nullptr, &rest) && rest.empty();
}

// Reads the text with a unit required: the reading gives a unit size
// itself, or what follows the number is a unit of the linear-unit table.
bool ReadWithUnit(AppRecord* app, const std::string& text, double* value, double* factor) {
  std::string rest;
  double v = 0, u = 0;
  if (!ReadsWhole(text, &v, &u, &rest)) return false;
  // A feet-and-inches reading gives its value in inches and a unit size of 25.4. The other
  // readings leave the size 0, and the unit then has to come from the rest.
  if (u > 0 && rest.empty()) {
    *value = v;
    *factor = u;
    return true;
  }
  if (rest.empty()) return false;
  double f = 1;
  if (!AppGetLUnitValue(app, rest.c_str(), nullptr, &f, nullptr)) return false;
  *value = v;
  *factor = f;
  return true;
}

struct Side {
  double value = 0;
  double factor = 1;
  bool named = false;
};

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    // Parentheses separate words just as blanks do, so a size in brackets is still found. Words
    // beyond kMaxWords are dropped.
    if (c == ' ' || c == '\t' || c == '(' || c == ')') {
      if (!word.empty() && words.size() < kMaxWords) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty() && words.size() < kMaxWords) words.push_back(word);
  return words;
}

std::string Join(const std::vector<std::string>& words, size_t from, size_t to) {
  std::string s;
  for (size_t i = from; i < to; ++i) {
    if (i > from) s += ' ';
    s += words[i];
  }
  return s;
}

// One side of the separator.
bool ReadSide(AppRecord* app, const std::string& text, const std::string& default_unit, Side* side) {
  std::vector<std::string> words = Words(text);
  // Searches from the right, so a number in the sheet's name loses to the size: in "No 4 210 mm"
  // the search passes over "mm" and stops at "210".
  size_t last = words.size();
  while (last > 0 && !IsLength(words[last - 1])) --last;
  if (last == 0) return false;
  // A mixed number spans two words: starting from "1/2", the range grows to the left to take in "8
  // 1/2", and stops where the joined text is no longer a length.
  size_t first = last - 1;
  while (first > 0 && IsLength(Join(words, first - 1, last))) --first;
  // Tries the number alone, then with one more following word each time, so the shortest text with
  // a known unit wins.
  for (size_t end = last; end <= words.size(); ++end) {
    if (ReadWithUnit(app, Join(words, first, end), &side->value, &side->factor)) {
      side->named = true;
      return true;
    }
  }
  if (!default_unit.empty() &&
      ReadWithUnit(app, Join(words, first, last) + " " + default_unit, &side->value, &side->factor)) {
    // The factor is provisional here; named stays false so that PaperGetSizeFromEntry can put the
    // other side's unit in its place.
    side->named = false;
    return true;
  }
  return false;
}

TableRecord* Paper(AppRecord* app) { return AppTable(app, kPaperSuffix); }

}  // namespace
}  // namespace qv::engine

using namespace qv::engine;

MODLX_API TableRecord* MODLX_CALL PaperGetHandle(AppRecord* app) { return Paper(app); }

MODLX_API int32_t MODLX_CALL PaperGetName(AppRecord* app, uint16_t id, char* buffer, int32_t size) {
  if (size < 1 || !buffer || !id) return 0;
  *buffer = 0;
  TableRecord* t = Paper(app);
  const char* text = t ? reinterpret_cast<const char*>(TableEntryGetData(t, id)) : nullptr;
  if (!text) return 0;
  return static_cast<int32_t>(qv::engine::CopyTruncated(buffer, size, text, std::strlen(text)));
}

MODLX_API int32_t MODLX_CALL PaperGetSize(AppRecord* app, uint16_t id, double* width, double* height) {
  if (width) *width = 0;
  if (height) *height = 0;
  TableRecord* t = Paper(app);
  if (!t || !id) return 0;
  const char* text = reinterpret_cast<const char*>(TableEntryGetData(t, id));
  if (!text) return 0;
  // No units table is passed, so a text without a unit on either side gives 0.
  return PaperGetSizeFromEntry(app, nullptr, text, width, height);
}

MODLX_API int32_t MODLX_CALL PaperGetSizeFromEntry(AppRecord* app, TableRecord* units, const char* text,
                                                   double* width, double* height) {
  if (!text) return 0;
  size_t n = std::strlen(text);
  // The shortest text that can hold both sides and the separator has five characters, as in "1 x
  // 2".
  if (n <= 4) return 0;
  size_t split = std::string::npos;
  // The first index tried is n - 3, the last place where three characters fit; for "1 x 2" that is
  // 2, and the match comes at 1. Going backwards finds the last separator, so a name that itself
  // holds " x " does not split the text too early.
  for (size_t i = n - 3 + 1; i-- > 0;) {
    if (text[i] == ' ' && (text[i + 1] == 'x' || text[i + 1] == 'X') && text[i + 2] == ' ') {
      split = i;
      break;
    }
  }
  if (split == std::string::npos) return 0;
  std::string left(text, split);
  std::string right(text + split + 3);
  std::string default_unit = kInchSign;
  bool default_known = false;
  if (units) {
    char name[kUnitNameSize];
    if (UnitsGetDefaultUnit(units, kPaperUnitVariable, name, sizeof name) > 0) {
      default_unit = name;
      default_known = true;
    }
  }
  Side l, r;
  if (!ReadSide(app, left, default_unit, &l) || !ReadSide(app, right, default_unit, &r)) return 0;
  // The inch sign set above is only a guess to get the numbers read. Without a default from the
  // units table, at least one side must name its unit.
  if (!l.named && !r.named && !default_known) return 0;
  // In "210 x 297 mm" the left side was read with the default unit; it now takes the factor of
  // "mm", so both numbers are scaled alike.
  if (!l.named && r.named) l.factor = r.factor;
  if (!r.named && l.named) r.factor = l.factor;
  if (width) *width = l.value * l.factor;
  if (height) *height = r.value * r.factor;
  return 1;
}

MODLX_API int32_t MODLX_CALL PaperMakeEntryFromSize(TableRecord* units, double width, double height, char* buffer,
                                                    int32_t size) {
  if (!buffer || size < 1) return 0;
  *buffer = 0;
  char left[kWorkBuffer];
  char right[kWorkBuffer];
  if (UnitsNumericToTextEx(units, 0, kPaperUnitVariable, width, left, kWorkBuffer, nullptr, 1) <= 0) return 0;
  int32_t result = UnitsNumericToTextEx(units, 0, kPaperUnitVariable, height, right, kWorkBuffer, nullptr, 1);
  if (result <= 0) return 0;
  std::string text = std::string(left) + " x " + right;
  // A text that does not fit is refused, not cut, and the buffer stays empty; a size of 12 has
  // room for 11 characters and the terminator.
  if (text.size() > static_cast<size_t>(size - 1)) return 0;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return result;
}

MODLX_API void MODLX_CALL PaperDispose(AppRecord* app, uint16_t id) {
  TableRecord* t = Paper(app);
  if (!t || !id) return;
  // The entry's text belongs to the paper table, so it is freed here. The data is set to 0 before
  // the delete, so the entry no longer points at freed memory.
  MODLXDisposeEx(reinterpret_cast<void*>(TableEntryGetData(t, id)));
  TableEntrySetData(t, id, 0);
  TableEntryDelete(t, id);
}

namespace {
TableRecord* Vars(DrawingRecord* d) { return d ? d->variables : nullptr; }
}  // namespace

MODLX_API int32_t MODLX_CALL DrawingGetPaperSize(DrawingRecord* drawing, int32_t* width, int32_t* height) {
  if (!width || !height || !Vars(drawing)) return 0;
  int32_t w = 0, h = 0;
  // Both variables are read before either output is written, so a failure leaves the caller's
  // values untouched.
  if (!TableGetIntVarEx(Vars(drawing), "$PAPERW", &w) || !TableGetIntVarEx(Vars(drawing), "$PAPERH", &h)) return 0;
  *width = w < 0 ? 0 : w;
  *height = h < 0 ? 0 : h;
  return 1;
}

MODLX_API int32_t MODLX_CALL DrawingSetPaperSize(DrawingRecord* drawing, int32_t width, int32_t height) {
  if (!Vars(drawing)) return 0;
  int32_t a = TableSetIntVarEx(Vars(drawing), "$PAPERW", width);
  // The height is set even when setting the width failed, so a result of 0 can still mean that one
  // of them changed.
  int32_t b = TableSetIntVarEx(Vars(drawing), "$PAPERH", height);
  return a && b ? 1 : 0;
}

MODLX_API int32_t MODLX_CALL DrawingGetPaperMargins(DrawingRecord* drawing, double* left, double* top, double* right,
                                                    double* bottom) {
  double* outs[4] = {left, top, right, bottom};
  for (double* o : outs)
    if (o) *o = 0;
  // All four outputs are required, but those that were given have already been zeroed.
  if (!left || !top || !right || !bottom || !Vars(drawing)) return 0;
  const char* names[4] = {"$PGMARGL", "$PGMARGT", "$PGMARGR", "$PGMARGB"};
  double v[4];
  for (int i = 0; i < 4; ++i)
    if (!TableGetNumericVarEx(Vars(drawing), names[i], &v[i])) return 0;
  // Runs after all four reads have succeeded, so a failed read leaves four zeros and not a
  // mixture. The order of names must match that of outs.
  for (int i = 0; i < 4; ++i) *outs[i] = v[i] < 0 ? 0 : v[i];
  return 1;
}

MODLX_API int32_t MODLX_CALL DrawingSetPaperMargins(DrawingRecord* drawing, double left, double top, double right,
                                                    double bottom) {
  if (!Vars(drawing)) return 0;
  int32_t ok = TableSetNumericVarEx(Vars(drawing), "$PGMARGL", left);
  ok &= TableSetNumericVarEx(Vars(drawing), "$PGMARGT", top);
  ok &= TableSetNumericVarEx(Vars(drawing), "$PGMARGR", right);
  ok &= TableSetNumericVarEx(Vars(drawing), "$PGMARGB", bottom);
  return ok ? 1 : 0;
}
