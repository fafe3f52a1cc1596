// The text engine's process-wide state and its measuring through GDI
// fonts: the design font (one font unit per design unit), the device font
// of the current mapping, the character-width and extent methods with
// their fallbacks, and TextEngineWidthOf.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gdi/headless.h"
#include "render/text.h"
#include "win/system.h"

namespace qv::engine::text {

// Built on first use and shared by the whole process, so a call to TextEngineSetup changes the
// results of every later measurement that reads the scales.
EngineState& State() {
  static EngineState state;
  return state;
}

// The sign of height matters to GDI: negative asks for a character (em) height, as
// SelectDesignFont does, and positive for a cell height, as CreateDeviceFont does. The structure
// starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the face name stays
// terminated.
LOGFONTA FontFor(int32_t height, int32_t width, int32_t escapement, const char* face, int16_t style) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = 0;
  lf.lfWeight = (style & TEXT_STYLE_BOLD) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (style & TEXT_STYLE_ITALIC) ? 1 : 0;
  lf.lfUnderline = (style & TEXT_STYLE_UNDERLINE) ? 1 : 0;
  lf.lfStrikeOut = (style & TEXT_STYLE_STRIKEOUT) ? 1 : 0;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfOutPrecision = OUT_TT_PRECIS;
  lf.lfClipPrecision = CLIP_TT_ALWAYS;
  lf.lfQuality = PROOF_QUALITY;
  lf.lfPitchAndFamily = DEFAULT_PITCH;
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

void DeleteFont(HFONT font) {
  if (font && !qv::gdi::IsStockObject(font)) DeleteObject(font);
}

// Leaves the font selected in dc. The caller must select previous again before passing the result
// to DeleteFont. If no font can be created, previous is not written.
HFONT SelectDesignFont(HDC dc, const char* face, int16_t style, HGDIOBJ* previous,
                       std::vector<char>* metrics) {
  LOGFONTA lf = FontFor(-2048, 0, 0, face, style);
  HFONT font = CreateFontIndirectA(&lf);
  if (!font) return nullptr;
  HGDIOBJ old = SelectObject(dc, font);
  if (previous) *previous = old;
  auto read = [&]() -> bool {
    // The metrics carry strings after the fixed structure, so the size is asked for first and the
    // buffer made to fit.
    UINT size = GetOutlineTextMetricsA(dc, 0, nullptr);
    if (size < sizeof(OUTLINETEXTMETRICA)) return false;
    metrics->assign(size, 0);
    return GetOutlineTextMetricsA(dc, size, reinterpret_cast<OUTLINETEXTMETRICA*>(metrics->data())) != 0;
  };
  std::vector<char> local;
  if (!metrics) metrics = &local;
  if (!read()) return font;  // not an outline font: measured as it is
  const auto* otm = reinterpret_cast<const OUTLINETEXTMETRICA*>(metrics->data());
  const TEXTMETRICA& tm = otm->otmTextMetrics;
  // The em height is the cell height less the internal leading. If the font's em square is 1000
  // rather than the 2048 first tried, the font is made again at -1000, so that one pixel equals
  // one design unit.
  if (static_cast<LONG>(otm->otmEMSquare) != tm.tmHeight - tm.tmInternalLeading) {
    lf.lfHeight = -static_cast<LONG>(otm->otmEMSquare);
    HFONT again = CreateFontIndirectA(&lf);
    if (again) {
      SelectObject(dc, again);
      DeleteFont(font);
      font = again;
      // The new font needs its own metrics. This may move the buffer, so otm and tm must not be
      // used after it.
      read();
    }
  }
  return font;
}

namespace {

// Adds up widths one character at a time, stopping at a NUL, CR or LF. If a width query fails, the
// whole string is measured by its extent instead. The sum is kept in 64 bits and capped at
// INT32_MAX.
bool CharWidths(HDC dc, const char* chars, int32_t count, int32_t* width, int32_t* height) {
  TEXTMETRICA tm{};
  if (!GetTextMetricsA(dc, &tm)) return false;
  *height = tm.tmHeight;
  int32_t n = 0;
  while (n < count && chars[n] && chars[n] != '\r' && chars[n] != '\n') ++n;
  int64_t w = 0;
  bool ok = true;
  for (int32_t i = 0; i < n && ok; ++i) {
    // Without the cast, characters above 127 could turn negative and become huge codes.
    UINT c = static_cast<unsigned char>(chars[i]);
    if (tm.tmPitchAndFamily & TMPF_TRUETYPE) {
      ABC abc{};
      ok = GetCharABCWidthsA(dc, c, c, &abc) != FALSE;
      w += abc.abcB;
      // Negative bearings at the outer ends are left out, so they do not shorten the line. For A,
      // B, C of -20, 500, 30 and then 40, 600, -10, the width is 500 + 30 + 40 + 600 = 1170.
      if (i != 0 || abc.abcA > 0) w += abc.abcA;
      if (i != n - 1 || abc.abcC > 0) w += abc.abcC;
    } else {
      INT cw = 0;
      ok = GetCharWidth32A(dc, c, c, &cw) != FALSE;
      w += cw;
    }
  }
  if (!ok) {
    SIZE s{};
    if (!GetTextExtentPoint32A(dc, chars, count, &s)) return false;
    w = s.cx;
    *height = s.cy;
  }
  *width = static_cast<int32_t>(std::min<int64_t>(w, INT32_MAX));
  return true;
}

bool Measure(HDC dc, const char* chars, int32_t count, Method method, int32_t* width, int32_t* height) {
  if (method == Method::CharWidth) return CharWidths(dc, chars, count, width, height);
  SIZE s{};
  if (!GetTextExtentPoint32A(dc, chars, count, &s)) return false;
  // An extent of exactly 0x7FFF is not accepted as a width; the characters are summed instead.
  if (s.cx == 0x7FFF) return CharWidths(dc, chars, count, width, height);
  *width = s.cx;
  *height = s.cy;
  return true;
}

// How far a slant reaches sideways over the height, whichever way it leans: a tangent of 0.25 over
// 2000 adds 500.
int32_t Slanted(double slant, int32_t height) {
  return slant != 0 ? static_cast<int32_t>(std::fabs(std::tan(slant) * height)) : 0;
}

}  // namespace

// With fallback set, this always returns true with both sizes at least 1, except that empty input
// may have zero width. It tries the text, then as many letters A, then a token size of 1 high.
// Without fallback, a failed measurement returns false.
bool MeasureExtent(HDC dc, const char* chars, int32_t count, double slant, Method method,
                   bool fallback, int32_t* width, int32_t* height) {
  auto last_resort = [&] {
    *width = slant != 0 ? static_cast<int32_t>(std::fabs(std::tan(slant))) + 1 : 1;
    *height = 1;
    return true;
  };
  if (count <= 0 || !chars) {
    TEXTMETRICA tm{};
    bool ok = GetTextMetricsA(dc, &tm) != FALSE;
    *height = ok ? tm.tmHeight : 0;
    *width = Slanted(slant, *height);
    if (!ok || *height < 1) return fallback ? last_resort() : false;
    return true;
  }
  int32_t w = 0, h = 0;
  bool ok = Measure(dc, chars, count, method, &w, &h);
  if (ok) w += Slanted(slant, h);
  if ((!ok || w < 1 || h < 1) && fallback) {
    std::string as(static_cast<size_t>(count), 'A');
    ok = Measure(dc, as.data(), count, method, &w, &h);
    if (ok) w += Slanted(slant, h);
    if (!ok || w < 1 || h < 1) return last_resort();
  }
  *width = w;
  *height = h;
  return ok;
}

// Reads the scales set by TextEngineSetup. Angles are in radians and GDI wants tenths of a degree,
// so 0.5 becomes 286 after truncation. A font_width of 0 lets GDI choose the width that suits the
// height.
HFONT CreateDeviceFont(double height, double angle, const char* face, int16_t style) {
  const EngineState& s = State();
  auto cell = static_cast<int32_t>(std::fabs(s.scale_y * height));
  int32_t width = s.font_width != 0 ? static_cast<int32_t>(std::fabs(s.font_width * s.scale_x)) : 0;
  int32_t escapement = angle != 0 ? static_cast<int32_t>(angle * 57.29577951308232 * 10) : 0;
  LOGFONTA lf = FontFor(cell, width, escapement, face, style);
  return CreateFontIndirectA(&lf);
}

}  // namespace qv::engine::text

using namespace qv::engine::text;

// Counts users and clears xor_mode on every call, not just the first.
MODLX_API int32_t MODLX_CALL TextEngineInit() {
  EngineState& s = State();
  ++s.users;
  s.xor_mode = false;
  return 1;
}

MODLX_API int32_t MODLX_CALL TextEngineDone() {
  EngineState& s = State();
  if (s.users > 0) --s.users;
  return s.users;
}

// The values are stored even when a scale is too close to zero. In that case ready stays false and
// TextEngineWidthOf returns 0 instead of dividing by such a scale.
MODLX_API int32_t MODLX_CALL TextEngineSetup(double origin_x, double origin_y, double scale_x,
                                             double scale_y) {
  EngineState& s = State();
  s.origin_x = origin_x;
  s.origin_y = origin_y;
  s.scale_x = scale_x;
  s.scale_y = scale_y;
  s.ready = std::fabs(scale_x) > kEps && std::fabs(scale_y) > kEps;
  return s.ready ? 1 : 0;
}

MODLX_API void MODLX_CALL TextUpdateBox(intptr_t, intptr_t) {}

MODLX_API void MODLX_CALL TextEngineDrawInBox(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                                              intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                                              intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                                              intptr_t, intptr_t, intptr_t, intptr_t) {}

MODLX_API int32_t MODLX_CALL TextEngineGetAveWidth() { return 0; }

// Returns the width of the widest line in units before scaling: 300 pixels at a scale_x of 20 give
// 15. It needs a successful TextEngineSetup, and returns 0 for empty text or if no font can be
// made.
MODLX_API double MODLX_CALL TextEngineWidthOf(double height, double angle, double slant, int32_t,
                                              int32_t, int32_t, int32_t, const char* face,
                                              int16_t style, const char* text, int32_t) {
  EngineState& s = State();
  if (!text || !*text || !s.ready) return 0;
  // Resets the shared font width, so the text is measured at the font's normal proportions; the
  // old value is not restored.
  s.font_width = 0;
  HFONT font = CreateDeviceFont(height, angle, face, style);
  if (!font) return 0;
  HDC dc = GetDC(nullptr);
  int mode = SetMapMode(dc, MM_TEXT);
  HGDIOBJ old = SelectObject(dc, font);
  int32_t widest = 0;
  // Every line is measured whole, however long.
  for (const Line& l : SplitLines(text)) {
    std::string t = LineText(l, style);
    int32_t w = 0, h = 0;
    if (MeasureExtent(dc, t.data(), static_cast<int32_t>(t.size()), slant, Method::Extent, true, &w, &h) &&
        w > widest)
      widest = w;
  }
  SetMapMode(dc, mode);
  // The font must leave the DC before it is deleted, and the DC is released last.
  SelectObject(dc, old);
  DeleteFont(font);
  ReleaseDC(nullptr, dc);
  return widest / std::fabs(s.scale_x);
}
