// Internal side of the font services: a LOGFONTA realised on an installed
// face, with its GDI metrics, shared by the metric, outline and text
// output calls.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "internal.h"

namespace qv::gdi::detail {

struct RealFont {
  LOGFONTA lf{};
  FT_Face face = nullptr;  // shared by every font of the file; never freed
  std::string file, family, style;
  bool truetype = false;
  int upem = 2048;
  double scale = 1.0;   // device units per font unit, vertically
  double xscale = 1.0;  // extra horizontal factor from lfWidth
  int win_ascent = 0, win_descent = 0;  // font units
  int strikeout_size = 0, strikeout_position = 0;    // font units
  int underline_size = 0, underline_position = 0;    // font units
  TEXTMETRICA tm{};
  double sx() const { return scale * xscale; }

  // The unscaled metrics of each code page 1252 byte, read from the face
  // on first use: measuring text asks for the same few characters again
  // and again.  Every realised font has its own table (a font is realised
  // once per LOGFONTA and never freed), so fonts never share entries.
  enum class Glyph : uint8_t { Unread, Loaded, Missing };
  struct GlyphMetrics {
    Glyph state = Glyph::Unread;
    FT_Glyph_Metrics metrics{};
  };
  mutable std::array<GlyphMetrics, 256> glyphs{};
  // The OUTLINETEXTMETRICA answer with its names, made on first request.
  mutable std::vector<char> outline_metrics;
};

// The font realised for a LOGFONTA (cached by value); null when no face
// can be found or read.
const RealFont* Realise(const LOGFONTA& lf);
// The font selected into the DC, realised; null for an unknown DC.
const RealFont* DcFont(HDC dc);
const RealFont* DcFont(Dc& dc);

// The glyph of a code page 1252 byte (0 for the missing glyph).
FT_UInt GlyphOf(const RealFont& f, unsigned char c);
// Loads the glyph unscaled and unhinted into the face's slot; false when
// it cannot be loaded.
bool LoadUnscaled(const RealFont& f, FT_UInt glyph);
// The unscaled, unhinted metrics of a byte's glyph, as the face's slot
// holds them after LoadUnscaled (cached per font); null when the glyph
// cannot be loaded.
const FT_Glyph_Metrics* UnscaledMetrics(const RealFont& f, unsigned char c);
// The advance of a byte in device units (whole numbers, as GDI reports).
int Advance(const RealFont& f, unsigned char c);

// One closed contour of a glyph outline in font units, as GDI groups it:
// the start point, then records of type TT_PRIM_LINE or TT_PRIM_QSPLINE,
// the last ending on the start point.
struct OutlineRecord {
  int type;
  std::vector<FT_Vector> points;
};
struct OutlineContour {
  FT_Vector start{};
  std::vector<OutlineRecord> records;
};
// The contours of a byte's glyph; false when its outline cannot be read
// (no TrueType outline).  A glyph without contours gives none and true.
bool GlyphContours(const RealFont& f, unsigned char c, std::vector<OutlineContour>* out);

}  // namespace qv::gdi::detail
