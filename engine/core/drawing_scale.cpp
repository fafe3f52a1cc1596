// Scale, scale systems, coordinate space and the standard number and angle
// texts of a drawing.  The values live in the drawing's variables; the
// unit conversions are the units part's.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>
#include <string>

#include "core/text_internal.h"
#include "core/app.h"
#include "core/drawing.h"
#include "core/heap_internal.h"
#include "core/ini_internal.h"
#include "modlx/units.h"
#include "modlx/variables.h"
#include "core/vertex.h"
#include "modlx/app.h"
#include "modlx/extents.h"
#include "modlx/numeric.h"
#include "modlx/paper.h"
#include "modlx/table.h"
#include "modlx/vertex.h"

namespace qv::engine {
namespace {

// Unit selectors: the variables naming the world and paper units.
constexpr uint16_t kWorldUnit = 20531;   // $LUNAME
constexpr uint16_t kPaperUnit = 20532;   // $LUPAPER1
constexpr uint16_t kPaperUnit2 = 20533;  // $LUPAPER2

// Scales, ratios, limit sizes and paper sizes no larger than this count as zero, which keeps the
// divisions by the limits in DrawingSetScaleFromSystem away from tiny divisors.
constexpr double kTiny = 1e-7;
constexpr int32_t kWorkBuffer = 256;
constexpr double kInchMm = 25.4;
// Paper used when the drawing has no paper width: letter, portrait, in
// tenths of millimetres.
constexpr int32_t kDefaultPaperW = 2159;
constexpr int32_t kDefaultPaperH = 2794;
// Paper sizes at or above this many tenths of millimetres are not stored.
constexpr double kMaxPaperTenths = 32000;

// Stands for DBL_MAX in both directions: DrawingStdNumericToTextEx writes it and
// DrawingStdTextToNumericEx reads it back by exact comparison, so changing it on one side would
// break the round trip.
constexpr const char* kIndeterminate = "Indeterminate";

// Re-entry guards: a nested call (from a variable-change callback, say)
// returns without effect.
bool g_in_set_scale = false;
// Separate from g_in_set_scale because DrawingSetScaleString itself calls DrawingSetScale while
// this flag is set; one shared flag would turn that inner call into a no-op.
bool g_in_set_scale_string = false;

TableRecord* Vars(DrawingRecord* d) { return d ? d->variables : nullptr; }

char LocaleDecimal() { return DecimalSeparator()[0] ? DecimalSeparator()[0] : '.'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Turns '.' into the locale's decimal character (toLocale) or back, where
// it stands next to a digit.
void ScaleStringConvertDecimal(std::string& text, bool to_locale) {
  char locale = LocaleDecimal();
  if (locale == '.') return;
  char from = to_locale ? '.' : locale;
  char to = to_locale ? locale : '.';
  // A separator with no digit on either side is left alone, so the dot of "1 in. = 4 ft" survives
  // while "1.5" becomes "1,5" in a comma locale.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != from) continue;
    bool before = i > 0 && IsDigit(text[i - 1]);
    bool after = i + 1 < text.size() && IsDigit(text[i + 1]);
    if (before || after) text[i] = to;
  }
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// Asks for the length first with a null buffer, then reads into a string with one extra byte for
// the terminator. A missing or empty variable both come back as an empty string, so callers cannot
// tell them apart.
std::string StringVar(TableRecord* vars, const char* name) {
  int32_t n = TableGetStringVarEx(vars, name, nullptr, 0);
  if (n <= 0) return {};
  std::string s(static_cast<size_t>(n) + 1, '\0');
  TableGetStringVarEx(vars, name, s.data(), n + 1);
  s.resize(std::strlen(s.c_str()));
  return s;
}

int32_t CopyOut(const std::string& s, char* buffer, int32_t size) {
  return static_cast<int32_t>(CopyTruncated(buffer, size, s.data(), s.size()));
}

// The size of the unit a selector names, always replaced by the fallback when it is not positive
// (NaN included). With the positive fallbacks used here, callers can divide by the result.
double UnitSize(TableRecord* units, uint16_t selector, double fallback) {
  double v = fallback;
  if (!UnitsGetLUnitValue(units, selector, &v) || !(v > 0)) v = fallback;
  return v;
}

// Overwrites the drawing's shared scratch vertex, so nothing kept there survives this call. The x
// factor alone is enough because DrawingSetScale writes the same number to all three axes. The
// caller must have checked the drawing for null; 0 means no factor is available.
double XFactor(DrawingRecord* d) {
  VertexRecord* v = d->scratch_vertex;
  if (!v) return 0;
  UnitsGetLinearFactors(Vars(d), v);
  return v->x;
}

}  // namespace
}  // namespace qv::engine

using namespace qv::engine;

MODLX_API void MODLX_CALL DrawingGetScale(DrawingRecord* drawing, VertexRecord* factors) {
  if (drawing && factors) UnitsGetLinearFactors(Vars(drawing), factors);
}

MODLX_API void MODLX_CALL DrawingSetScale(DrawingRecord* drawing, double scale) {
  if (!drawing || g_in_set_scale || !drawing->scratch_vertex) return;
  // Raised before the factors are written, since that write can lead back here through a
  // variable-change callback, which would otherwise refill the scratch vertex while it is in use.
  g_in_set_scale = true;
  VertexSet(drawing->scratch_vertex, scale, scale, scale);
  UnitsSetLinearFactors(Vars(drawing), drawing->scratch_vertex);
  g_in_set_scale = false;
}

MODLX_API int32_t MODLX_CALL DrawingGetScaleSystem(DrawingRecord* drawing, char* buffer, int32_t size) {
  if (!buffer || size < 1) return 0;
  *buffer = 0;
  if (!drawing) return 0;
  return CopyOut(StringVar(Vars(drawing), "$PSCALESYS"), buffer, size);
}

MODLX_API int32_t MODLX_CALL DrawingSetScaleSystem(DrawingRecord* drawing, const char* name) {
  if (!drawing || !name) return 0;
  return TableSetStringVarEx(Vars(drawing), "$PSCALESYS", name);
}

// Sets both the scale text and the factors. The variable keeps the text with '.' as decimal
// character whatever the locale, while the value is parsed from the caller's own text, which is in
// locale form.
MODLX_API void MODLX_CALL DrawingSetScaleString(DrawingRecord* drawing, const char* text) {
  if (!drawing || !text || g_in_set_scale_string) return;
  g_in_set_scale_string = true;
  std::string stored = text;
  ScaleStringConvertDecimal(stored, false);
  TableSetStringVarEx(Vars(drawing), "$PSCALE", stored.c_str());
  double value = DrawingGetScaleValue(drawing, text);
  // A text that does not parse leaves the factors as they are.
  if (value > 0) DrawingSetScale(drawing, value);
  g_in_set_scale_string = false;
}

// Reading can also write: the stored text and the factors are brought back into agreement here. A
// text that gives no value is replaced by one made from the current factor; a text that gives a
// different value wins, and the factors follow it.
MODLX_API int32_t MODLX_CALL DrawingGetScaleString(DrawingRecord* drawing, char* buffer, int32_t size) {
  if (!drawing || !buffer || size < 1) return 0;
  double factor = XFactor(drawing);
  std::string text = StringVar(Vars(drawing), "$PSCALE");
  ScaleStringConvertDecimal(text, true);
  CopyOut(text, buffer, size);
  double value = DrawingGetScaleValue(drawing, buffer);
  if (value == 0) {
    if (DrawingMakeScaleString(drawing, factor, buffer, size) > 0) DrawingSetScaleString(drawing, buffer);
  } else if (DoubleVsDouble(&value, &factor) != 0) {
    DrawingSetScale(drawing, value);
  }
  return static_cast<int32_t>(std::strlen(buffer));
}

MODLX_API double MODLX_CALL DrawingGetScaleValue(DrawingRecord* drawing, const char* text) {
  return UnitsGetScaleValue(Vars(drawing), text);
}

MODLX_API int32_t MODLX_CALL DrawingMakeScaleString(DrawingRecord* drawing, double scale, char* buffer, int32_t size) {
  return UnitsMakeScaleString(Vars(drawing), scale, buffer, size);
}

MODLX_API int32_t MODLX_CALL UnitsMakeScaleString(TableRecord* units, double scale, char* buffer, int32_t size) {
  if (!buffer || size < 1) return 0;
  *buffer = 0;
  // Written as a negated comparison so that NaN is refused along with zero and negative scales.
  // The buffer has already been emptied, so every refusal leaves an empty string.
  if (!(scale > 0) || std::fabs(scale) <= kTiny || !units) return 0;
  double p = UnitSize(units, kPaperUnit, 1.0);
  double w = UnitSize(units, kWorldUnit, 1.0);
  int16_t system = UnitsGetLinearSystem(units);
  double a = 1, b = 1;
  const char* separator = "=";
  // Both branches look for a and b with a * p / (b * w) equal to the scale and the smaller of the
  // two equal to 1. With p = 25.4 (inch), w = 304.8 (foot) and scale 1/48, b = 25.4 / 6.35 = 4,
  // which reads as 1 inch to 4 feet.
  if (system == 4) {
    a = w * scale / p;
    if (a < 1) {
      b = 1 / a;
      a = 1;
    }
  } else {
    b = p / (w * scale);
    if (b < 1) {
      a = 1 / b;
      b = 1;
    }
    // Equal paper and world units make the unit names redundant, so the text becomes a bare ratio
    // such as "1 : 48". Systems 3 and 4 keep the "=" form with units even then.
    if (system != 3 && DoubleVsDouble(&p, &w) == 0) separator = ":";
  }
  bool with_units = separator[0] == '=';
  char left[kWorkBuffer];
  char right[kWorkBuffer];
  // Must match the unit UnitsGetScaleValue assumes for the left side: paper unit with "=", world
  // unit with ":". Otherwise a text made here would not read back as the same scale.
  uint16_t left_unit = with_units ? kPaperUnit : kWorldUnit;
  if (UnitsNumericToTextEx(units, left_unit, left_unit, a, left, kWorkBuffer, nullptr, with_units) <= 0) return 0;
  if (UnitsNumericToTextEx(units, kWorldUnit, kWorldUnit, b, right, kWorkBuffer, nullptr, with_units) <= 0)
    return 0;
  std::string text = std::string(left) + " " + separator + " " + right;
  return CopyOut(text, buffer, size);
}

// Returns 0 for any text that is not two positive lengths around ':' or '='. A real scale is
// positive, so callers use 0 as the sign of failure.
MODLX_API double MODLX_CALL UnitsGetScaleValue(TableRecord* units, const char* text) {
  if (!units || !text || !*text) return 0;
  while (*text == ' ' || *text == '\t') ++text;
  std::string s = text;
  size_t split = s.find_first_of(":=");
  if (split == std::string::npos) return 0;
  bool equals = s[split] == '=';
  std::string left = Trim(s.substr(0, split));
  std::string right = s.substr(split + 1);
  // A remark in round or square brackets after the right side is cut off before parsing, so "1 = 4
  // (draft)" is read as "1 = 4".
  size_t note = right.find_first_of("([");
  if (note != std::string::npos) right.resize(note);
  right = Trim(right);
  // Both sides are read into millimetres (the selector names the unit of a
  // side typed without one), so that "1 in = 4 ft" gives 1 / 48.
  uint16_t left_unit = equals ? kPaperUnit : kWorldUnit;
  double l = 0, r = 0;
  if (!UnitsTextToNumericEx(units, left_unit, 0, left.c_str(), &l)) return 0;
  if (!UnitsTextToNumericEx(units, kWorldUnit, 0, right.c_str(), &r)) return 0;
  if (!(l > 0) || !(r > 0)) return 0;
  return l / r;
}

// Fits the drawing limits onto the paper and picks a scale from the scale system, or sets the
// exact fitted ratio when no listed scale qualifies. A given paper box is taken in world units;
// without one the drawing's own paper size is used. System 0 means the system named in the
// drawing.
MODLX_API void MODLX_CALL DrawingSetScaleFromSystem(DrawingRecord* drawing, uint16_t system, const Extents* paper) {
  if (!drawing || !Vars(drawing)) return;
  TableRecord* vars = Vars(drawing);
  VertexRecord* lmin = VertexNewEx(0, 0, 0);
  VertexRecord* lmax = VertexNewEx(0, 0, 0);
  if (!lmin || !lmax) {
    VertexDispose(&lmin);
    VertexDispose(&lmax);
    return;
  }
  bool limits_ok = TableGetVertexVarEx(vars, "$LIMMIN", lmin) && TableGetVertexVarEx(vars, "$LIMMAX", lmax);
  double lw = lmax->x - lmin->x, lh = lmax->y - lmin->y;
  VertexDispose(&lmin);
  VertexDispose(&lmax);
  double u = UnitSize(vars, kWorldUnit, kInchMm);
  double pw = 0, ph = 0;
  bool paper_ok;
  if (paper) {
    paper_ok = ExtentsValid(paper) != 0;
    pw = ExtentsGetX2(paper) - ExtentsGetX1(paper);
    ph = ExtentsGetY2(paper) - ExtentsGetY1(paper);
  } else {
    int32_t w = 0, h = 0;
    DrawingGetPaperSize(drawing, &w, &h);
    if (w == 0) {
      w = kDefaultPaperW;
      h = kDefaultPaperH;
    }
    // Tenths of millimetres become world units: with u = 25.4, the default 2159 by 2794 gives 8.5
    // by 11.
    pw = w / u * 0.1;
    ph = h / u * 0.1;
    paper_ok = true;
  }
  // Unusable limits or paper zero all four sizes. Both ratios then fall back to 1.0, and the paper
  // size test at the end fails, so the stored paper size stays untouched.
  if (!limits_ok || !paper_ok || lw < 0 || lh < 0 || pw < 0 || ph < 0) lw = lh = pw = ph = 0;
  // Turns the paper to the orientation of the limits. For limits of 34 by 22, paper of 8.5 by 11
  // becomes 11 by 8.5; the ratios are then about 0.324 and 0.386.
  if ((lw > lh && ph > pw) || (lh > lw && pw > ph)) std::swap(pw, ph);
  double sx = std::fabs(lw) > kTiny ? pw / lw : 1.0;
  if (std::fabs(sx) <= kTiny || sx < 0) sx = 1.0;
  double sy = std::fabs(lh) > kTiny ? ph / lh : 1.0;
  if (std::fabs(sy) <= kTiny || sy < 0) sy = 1.0;
  // The smaller ratio is the one at which both width and height still fit, 0.324 in that example.
  double fitted = sx < sy ? sx : sy;

  AppRecord* app = drawing->app;
  TableRecord* systems = AppGetScaleSystems(app);
  if (!systems) return;
  // Falls back from the named system to the first one in the table, and only that last choice is
  // written to the drawing. A system passed in by the caller is used without being stored.
  if (!system) {
    std::string name = StringVar(vars, "$PSCALESYS");
    uintptr_t it = 0;
    if (!name.empty()) system = TableEntryGetIDFirst(systems, &it, name.c_str());
    if (!system) {
      system = TableEntryFirst(systems, &it);
      if (!system) return;
      char first[64];
      TableEntryGetName(systems, system, first, sizeof first);
      DrawingSetScaleSystem(drawing, first);
    }
  }
  TableRecord* scales = AppGetScaleSystem(app, system, nullptr, nullptr, nullptr, nullptr);
  if (!scales) return;
  const char* chosen = nullptr;
  uintptr_t it = 0;
  // Takes the first entry in table order that is not larger than the fitted ratio, not the nearest
  // one, so the order of the table matters. With 1, 0.5, 0.25 listed and 0.324 fitted, 0.25 is
  // chosen.
  for (uint16_t id = TableEntryFirst(scales, &it); id; id = TableEntryNext(scales, &it)) {
    const char* text = reinterpret_cast<const char*>(TableEntryGetData(scales, id));
    if (!text) continue;
    double value = DrawingGetScaleValue(drawing, text);
    if (DoubleVsDouble(&value, &fitted) <= 0) {
      chosen = text;
      break;
    }
  }
  if (chosen) {
    std::string copy = chosen;  // the variable change may touch the table
    DrawingSetScaleString(drawing, copy.c_str());
  } else {
    DrawingSetScale(drawing, fitted);
  }
  // Back from world units to tenths of millimetres. The sizes may have been swapped above or come
  // from the default sheet, so this also records the new orientation or that default in the
  // drawing.
  double new_w = u * pw * 10, new_h = u * ph * 10;
  if (new_w > kTiny && new_h > kTiny && new_w < kMaxPaperTenths && new_h < kMaxPaperTenths)
    DrawingSetPaperSize(drawing, static_cast<int32_t>(new_w), static_cast<int32_t>(new_h));
}

MODLX_API int32_t MODLX_CALL DrawingReplaceDuplicates(DrawingRecord* drawing) {
  int32_t v = 0;
  if (!drawing || !TableGetIntVarEx(Vars(drawing), "$REPLACEDUPS", &v)) return 0;
  return v != 0 ? 1 : 0;
}

// ---------------------------------------------------------------- coordinate space

MODLX_API int32_t MODLX_CALL DrawingGetCoordSpace(DrawingRecord* drawing) {
  int32_t v = 0;
  if (!Vars(drawing) || !TableGetIntVarEx(Vars(drawing), "$GDSPACE", &v)) return 0;
  return v == 1 ? 1 : 0;
}

MODLX_API void MODLX_CALL DrawingSetCoordSpace(DrawingRecord* drawing, int32_t space) {
  // Any value other than 1 is stored as 0, matching how DrawingGetCoordSpace reads the variable.
  if (Vars(drawing)) TableSetIntVarEx(Vars(drawing), "$GDSPACE", space == 1 ? 1 : 0);
}

// The flag matters only in space 1, where it selects the second paper unit instead of the first;
// otherwise the world unit is returned.
MODLX_API uint16_t MODLX_CALL DrawingGetCoordSpaceUnit(DrawingRecord* drawing, int32_t flag) {
  if (DrawingGetCoordSpace(drawing) != 1) return kWorldUnit;
  return flag ? kPaperUnit2 : kPaperUnit;
}

MODLX_API int32_t MODLX_CALL DrawingStdNumericToText(DrawingRecord* drawing, double value, char* buffer, int32_t size,
                                                     int32_t flag) {
  bool paper = DrawingGetCoordSpace(drawing) == 1;
  return DrawingStdNumericToTextEx(drawing, value, buffer, size, paper ? 1 : 0, DrawingGetCoordSpaceUnit(drawing, flag));
}

MODLX_API int32_t MODLX_CALL DrawingStdNumericToTextEx(DrawingRecord* drawing, double value, char* buffer,
                                                       int32_t size, int32_t scale_flag, uint16_t selector) {
  if (!buffer || size < 1) return 0;
  *buffer = 0;
  // Tested before the drawing is, so the indeterminate text is produced even without a drawing.
  // The result is then 1, not a text length.
  double huge = DBL_MAX;
  if (DoubleVsDouble(&value, &huge) == 0) {
    CopyOut(kIndeterminate, buffer, size);
    return 1;
  }
  if (!drawing) return 0;
  if (scale_flag == 1) {
    double f = XFactor(drawing);
    if (f == 0) return 0;
    // World to paper: at a scale of 1/48, a length of 48 becomes 1. DrawingStdTextToNumericEx
    // divides by the same factor, so the two must change together.
    value *= f;
  }
  return UnitsNumericToTextEx(Vars(drawing), kWorldUnit, selector, value, buffer, size, nullptr, 1);
}

MODLX_API int32_t MODLX_CALL DrawingStdTextToNumeric(DrawingRecord* drawing, const char* text, double* value,
                                                     int32_t flag) {
  bool paper = DrawingGetCoordSpace(drawing) == 1;
  return DrawingStdTextToNumericEx(drawing, text, value, paper ? 1 : 0, DrawingGetCoordSpaceUnit(drawing, flag));
}

MODLX_API int32_t MODLX_CALL DrawingStdTextToNumericEx(DrawingRecord* drawing, const char* text, double* value,
                                                       int32_t scale_flag, uint16_t selector) {
  // Cleared first, so every failure below leaves the caller with 0 instead of an old value.
  if (value) *value = 0;
  if (!drawing || !text || !*text || !value) return 0;
  if (std::strcmp(text, kIndeterminate) == 0) {
    *value = DBL_MAX;
    return 1;
  }
  double v = 0;
  if (!UnitsTextToNumericEx(Vars(drawing), selector, kWorldUnit, text, &v)) return 0;
  if (scale_flag == 1) {
    double f = XFactor(drawing);
    // A missing factor makes the conversion fail rather than divide by zero.
    if (f == 0) return 0;
    v /= f;
  }
  *value = v;
  return 1;
}

MODLX_API int32_t MODLX_CALL DrawingStdAngleToText(DrawingRecord* drawing, double radians, char* buffer, int32_t size,
                                                   int32_t flag) {
  if (!buffer || size < 1) return 0;
  *buffer = 0;
  if (!drawing) return 0;
  return UnitsAngleToTextEx(Vars(drawing), radians, buffer, size, flag);
}

MODLX_API int32_t MODLX_CALL DrawingStdTextToAngle(DrawingRecord* drawing, const char* text, double* radians,
                                                   int32_t flag) {
  // Returns before touching the caller's angle, unlike the length version, which clears its result
  // first.
  if (!drawing || !text || !*text) return 0;
  return UnitsTextToAngleEx(Vars(drawing), text, radians, flag) ? 1 : 0;
}
