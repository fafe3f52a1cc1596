// Fonts and text of the GDI layer: font metrics, character widths, glyph
// outlines, text output and font enumeration over fontconfig and FreeType.
//
// A font is realised from its LOGFONTA on first use.  The face name is code
// page 1252 text; "Arial", "Times New Roman" and "Courier New" stand for
// their metric-compatible installed faces (FontFaceSubstitute), any other
// name goes to fontconfig as it is.  A negative lfHeight asks for a
// character height (the em square), a positive one for a cell height
// (ascent plus descent from the font's Windows metrics, as GDI computes
// them), 0 for a cell of 16 pixels.  lfWidth, when not 0, scales the font
// horizontally so that its average character width becomes lfWidth.
// Metrics are computed from the font's unscaled design units (no hinting),
// so that a font made at the em square gives one font unit per design unit.
//
// Included from "gdi/gdi.h"; not thread-safe (user-interface thread).
#pragma once

#include <string>

#include "win/types.h"

// Font constants.
#define FW_NORMAL 400
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4
#define CLIP_DEFAULT_PRECIS 0
#define CLIP_TT_ALWAYS 0x20
#define DEFAULT_QUALITY 0
#define PROOF_QUALITY 2
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TMPF_DEVICE 0x08
#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004
#define LF_FACESIZE 32

struct TEXTMETRICA {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
static_assert(sizeof(TEXTMETRICA) == 56, "TEXTMETRICA keeps its Win32 layout");

struct PANOSE {
  BYTE bFamilyType, bSerifStyle, bWeight, bProportion, bContrast, bStrokeVariation, bArmStyle,
      bLetterform, bMidline, bXHeight;
};

struct OUTLINETEXTMETRICA {
  UINT otmSize;
  TEXTMETRICA otmTextMetrics;
  BYTE otmFiller;
  PANOSE otmPanoseNumber;
  UINT otmfsSelection;
  UINT otmfsType;
  int otmsCharSlopeRise;
  int otmsCharSlopeRun;
  int otmItalicAngle;
  UINT otmEMSquare;
  int otmAscent;
  int otmDescent;
  UINT otmLineGap;
  UINT otmsCapEmHeight;
  UINT otmsXHeight;
  RECT otmrcFontBox;
  int otmMacAscent;
  int otmMacDescent;
  UINT otmMacLineGap;
  UINT otmusMinimumPPEM;
  POINT otmptSubscriptSize;
  POINT otmptSubscriptOffset;
  POINT otmptSuperscriptSize;
  POINT otmptSuperscriptOffset;
  UINT otmsStrikeoutSize;
  int otmsStrikeoutPosition;
  int otmsUnderscoreSize;
  int otmsUnderscorePosition;
  // Offsets from the start of the block to the family, face, style and
  // full names, which follow the fixed part.
  uintptr_t otmpFamilyName;
  uintptr_t otmpFaceName;
  uintptr_t otmpStyleName;
  uintptr_t otmpFullName;
};

struct ABC {
  int abcA;
  UINT abcB;
  int abcC;
};

struct FIXED {
  WORD fract;
  SHORT value;
};
struct POINTFX {
  FIXED x, y;
};
struct MAT2 {
  FIXED eM11, eM12, eM21, eM22;
};
struct GLYPHMETRICS {
  UINT gmBlackBoxX;
  UINT gmBlackBoxY;
  POINT gmptGlyphOrigin;
  SHORT gmCellIncX;
  SHORT gmCellIncY;
};
struct TTPOLYGONHEADER {
  DWORD cb;  // bytes of the header and its curve records
  DWORD dwType;
  POINTFX pfxStart;
};
struct TTPOLYCURVE {
  WORD wType;
  WORD cpfx;
  POINTFX apfx[1];
};
static_assert(sizeof(TTPOLYGONHEADER) == 16 && sizeof(POINTFX) == 8, "outline records keep their layout");
#define GGO_METRICS 0
#define GGO_NATIVE 2
#define TT_POLYGON_TYPE 24
#define TT_PRIM_LINE 1
#define TT_PRIM_QSPLINE 2
#define TT_PRIM_CSPLINE 3
#define GDI_ERROR 0xFFFFFFFFu

struct ENUMLOGFONTA {
  LOGFONTA elfLogFont;
  BYTE elfFullName[64];
  BYTE elfStyle[32];
};
using FONTENUMPROCA = int (*)(const LOGFONTA* font, const TEXTMETRICA* metrics, DWORD font_type,
                              LPARAM data);

UINT GetOutlineTextMetricsA(HDC dc, UINT size, OUTLINETEXTMETRICA* out);
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* out);
BOOL GetCharABCWidthsA(HDC dc, UINT first, UINT last, ABC* out);
BOOL GetCharWidth32A(HDC dc, UINT first, UINT last, INT* out);
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* out);
// GGO_METRICS and GGO_NATIVE (TrueType outlines: runs of on-curve points
// as line records, runs of off-curve points with the on-curve point that
// ends them as quadratic-spline records, each contour closed back to its
// start).  With a null buffer or a size of 0 the bytes needed.
DWORD GetGlyphOutlineA(HDC dc, UINT character, UINT format, GLYPHMETRICS* metrics, DWORD size,
                       void* buffer, const MAT2* transform);
int GetTextFaceA(HDC dc, int size, LPSTR out);
// Calls the procedure once per installed face of the family, with the
// family's name as the caller gave it: an outline face once (its metrics at
// a 16-pixel em; TRUETYPE_FONTTYPE for TrueType outlines, 0 for other
// outline formats), a bitmap face once per fixed size with RASTER_FONTTYPE
// and that size's cell height and internal leading.  With a null family
// every family once, under its code page 1252 name (families whose names
// do not convert or do not fit LF_FACESIZE are left out), in name order,
// with TRUETYPE_FONTTYPE when the family has a TrueType face.  The dialog
// faces "MS Sans Serif" and "System" are the screen's bitmap fonts: raster
// fonts at their pixel sizes ("MS Sans Serif" 13, 16, 20, 24, 29 and 37
// pixels, "System" 16), listed where their names sort.  Stops when
// the procedure returns 0.  Returns the last value the procedure returned,
// 1 when it was not called.
int EnumFontFamiliesA(HDC dc, LPCSTR family, FONTENUMPROCA proc, LPARAM data);

namespace qv::gdi {

// The installed family that stands in for a face ("Arial" -> "Liberation
// Sans", compared ignoring ASCII case), or null when the face is its own.
const char* FontFaceSubstitute(const char* face);
// Whether the font services can find installed faces at all.
BOOL FontsAvailable();
// The font file realising a LOGFONTA ("" when none can be found).
std::string FontFilePath(const LOGFONTA& font);

}  // namespace qv::gdi
