// Font realisation and metrics: the face behind a LOGFONTA (alias table,
// fontconfig match, FreeType face cache), the GDI text metrics computed
// from the face's unscaled design units, character widths and extents,
// and the font family enumeration.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>
#include <memory>

#include "font_internal.h"
#include "win/system.h"

namespace qv::gdi::detail {
namespace {

// Faces that stand for metric-compatible installed faces.
struct Alias {
  const char* face;
  const char* substitute;
};
constexpr Alias kAliases[] = {
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    // The dialog faces.
    {"MS Sans Serif", "Liberation Sans"},
    {"MS Shell Dlg", "Liberation Sans"},
    {"Helv", "Liberation Sans"},
    {"System", "Liberation Sans"},
};

// Folds only A to Z, independent of the locale; other bytes must match exactly. Neither pointer
// may be null.
bool SameAscii(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
    if (!x) return true;
  }
}

// Loaded once on first use and kept; a failed load is kept as null, and callers test for it.
FcConfig* Config() {
  static FcConfig* config = FcInitLoadConfigAndFonts();
  return config;
}

FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    // The cast gives both returns of the lambda the same type, which its deduced return type
    // requires.
    if (FT_Init_FreeType(&l) != 0) return static_cast<FT_Library>(nullptr);
    return l;
  }();
  return lib;
}

// Opens each file and index pair once and remembers failures as null. The map is never destroyed,
// so the FT_Face kept in a RealFont stays valid. Fonts of different sizes share one face, and with
// it its single glyph slot.
FT_Face OpenFace(const std::string& file, int index) {
  static auto* faces = new std::map<std::pair<std::string, int>, FT_Face>;
  auto key = std::make_pair(file, index);
  auto it = faces->find(key);
  if (it != faces->end()) return it->second;
  FT_Face face = nullptr;
  if (!Library() || FT_New_Face(Library(), file.c_str(), index, &face) != 0) face = nullptr;
  (*faces)[key] = face;
  return face;
}

// A code page 1252 text in UTF-8.
std::string Utf8From1252(const char* face) {
  std::string out;
  for (const char* p = face; *p; ++p) {
    // The cast to unsigned char matters: a signed char above 0x7F would otherwise be passed as a
    // negative number.
    char32_t u = qv::win::Cp1252ToUnicode(static_cast<unsigned char>(*p));
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      // Three bytes suffice, as code page 1252 maps only to characters below U+10000. The euro
      // sign, 0x80, is U+20AC and becomes E2 82 AC.
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

// The UTF-8 family name fontconfig is asked for: the substitute of an
// aliased face, else the 1252 face name converted.
std::string FamilyFor(const char* face) {
  if (const char* s = qv::gdi::FontFaceSubstitute(face)) return s;
  return Utf8From1252(face);
}

struct Match {
  // Empty when nothing was found; FindFile tests this for cached answers as well.
  std::string file;
  int index = 0;
};

// Asks fontconfig for the closest installed outline font, so an unknown family normally still
// yields a file. Answers are cached by family and style, for example "Liberation Sans|bn" for bold
// upright, and failures are cached too.
bool FindFile(const std::string& family, bool bold, bool italic, Match* out) {
  static auto* cache = new std::map<std::string, Match>;
  std::string key = family + (bold ? "|b" : "|r") + (italic ? "i" : "n");
  auto it = cache->find(key);
  if (it != cache->end()) {
    *out = it->second;
    return !out->file.empty();
  }
  Match m;
  FcConfig* config = Config();
  if (config) {
    FcPattern* p = FcPatternCreate();
    if (p) {
      // An empty name is left out of the pattern, so the configured defaults choose the family.
      if (!family.empty()) FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
      FcPatternAddInteger(p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
      FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
      FcPatternAddBool(p, FC_OUTLINE, FcTrue);
      // Fontconfig requires both substitutions before FcFontMatch; they add the configured aliases
      // and fill in the unset properties.
      FcConfigSubstitute(config, p, FcMatchPattern);
      FcDefaultSubstitute(p);
      FcResult r;
      FcPattern* found = FcFontMatch(config, p, &r);
      if (found) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file) {
          // The string belongs to the found pattern, so it is copied before that pattern is
          // destroyed.
          m.file = reinterpret_cast<const char*>(file);
          FcPatternGetInteger(found, FC_INDEX, 0, &index);
          m.index = index;
        }
        FcPatternDestroy(found);
      }
      FcPatternDestroy(p);
    }
  }
  (*cache)[key] = m;
  *out = m;
  return !m.file.empty();
}

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int RoundI(double v) { return static_cast<int>(std::lround(v)); }

// Uses the raw bytes of the structure as the cache key, so a difference in any field, even
// underline, makes a separate font.
std::string KeyOf(const LOGFONTA& lf) {
  LOGFONTA k = lf;
  size_t n = strnlen(k.lfFaceName, LF_FACESIZE);
  // Bytes after the name's end may hold leftovers; zeroing them lets equal fonts share one key.
  std::memset(k.lfFaceName + n, 0, LF_FACESIZE - n);
  k.lfFaceName[LF_FACESIZE - 1] = 0;
  return std::string(reinterpret_cast<const char*>(&k), sizeof k);
}

// Finds the face, gathers its measures in design units, then derives the scale and the text
// metrics from them. Returns null when no scalable face can be opened. The order matters: the
// metrics need the scale, and the scale needs a cell height that is not zero.
std::unique_ptr<RealFont> Build(const LOGFONTA& lf) {
  auto f = std::make_unique<RealFont>();
  f->lf = lf;
  // The caller's name may fill the whole array, so it is terminated before being used as a C
  // string.
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  bool bold = lf.lfWeight >= 600;
  bool italic = lf.lfItalic != 0;
  Match m;
  if (!FindFile(FamilyFor(f->lf.lfFaceName), bold, italic, &m)) return nullptr;
  FT_Face face = OpenFace(m.file, m.index);
  // A zero units_per_EM is refused because it is a divisor below.
  if (!face || !FT_IS_SCALABLE(face) || face->units_per_EM == 0) return nullptr;
  f->face = face;
  f->file = m.file;
  f->family = face->family_name ? face->family_name : "";
  f->style = face->style_name ? face->style_name : "";
  FT_ULong glyf_length = 0;
  // With a null buffer and zero length FreeType only reports the table's size, so this tests for a
  // glyf table that is not empty. Fonts with other outline formats are not counted as TrueType.
  f->truetype = FT_IS_SFNT(face) && FT_Load_Sfnt_Table(face, TTAG_glyf, 0, nullptr, &glyf_length) == 0 &&
                glyf_length > 0;
  f->upem = face->units_per_EM;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
  int avg = 0;
  // FreeType sets the version to 0xFFFF when the font has no OS/2 table, so a non-null pointer
  // alone is not enough.
  if (os2 && os2->version != 0xFFFF) {
    f->win_ascent = os2->usWinAscent;
    f->win_descent = os2->usWinDescent;
    f->strikeout_size = os2->yStrikeoutSize;
    f->strikeout_position = os2->yStrikeoutPosition;
    avg = os2->xAvgCharWidth;
  } else {
    f->win_ascent = face->ascender;
    // FreeType's descender is negative below the baseline, whereas win_descent counts downward as
    // a positive number.
    f->win_descent = -face->descender;
    f->strikeout_size = face->underline_thickness;
    f->strikeout_position = f->upem / 4;
  }
  // Keeps the cell above zero, since a positive lfHeight is divided by it.
  if (f->win_ascent + f->win_descent <= 0) {
    f->win_ascent = f->upem;
    f->win_descent = 0;
  }
  f->underline_size = post ? post->underlineThickness : face->underline_thickness;
  f->underline_position = post ? static_cast<int>(post->underlinePosition) : face->underline_position;
  // Without a usable average width, half the widest advance stands in.
  if (avg <= 0) avg = face->max_advance_width / 2;
  // The scale: a negative height is the em, a positive one the cell.
  int cell = f->win_ascent + f->win_descent;
  // Take 2048 units per em, ascent 1854 and descent 434. Height -16 gives 16 / 2048, so ascent 14,
  // descent 3 and a cell of 17. Height 16 gives 16 / 2288, so ascent 13, descent 3 and a cell of
  // 16. A zero height counts as a 16 pixel cell.
  if (lf.lfHeight < 0)
    f->scale = -static_cast<double>(lf.lfHeight) / f->upem;
  else
    f->scale = (lf.lfHeight == 0 ? 16.0 : static_cast<double>(lf.lfHeight)) / cell;
  double natural_avg = avg * f->scale;
  // A requested width stretches only horizontally: if the natural average is 7 and 14 is asked
  // for, xscale is 2.
  if (lf.lfWidth != 0 && natural_avg > 0) f->xscale = std::abs(static_cast<double>(lf.lfWidth)) / natural_avg;
  TEXTMETRICA& tm = f->tm;
  tm.tmAscent = RoundI(f->win_ascent * f->scale);
  tm.tmDescent = RoundI(f->win_descent * f->scale);
  // Summed from the rounded parts, so ascent plus descent equals the height exactly.
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  tm.tmInternalLeading = tm.tmHeight - RoundI(f->upem * f->scale);
  int line_gap = hhea ? hhea->Line_Gap : 0;
  int hhea_height = hhea ? hhea->Ascender - hhea->Descender : cell;
  // Only the part of the hhea line spacing that the cell does not already cover is external. A gap
  // of 67 with both heights at 2288 leaves 67 units, which at 16 / 2048 rounds to 1 pixel.
  int external = line_gap - (cell - hhea_height);
  tm.tmExternalLeading = external > 0 ? RoundI(external * f->scale) : 0;
  tm.tmAveCharWidth = lf.lfWidth != 0 ? std::abs(lf.lfWidth) : RoundI(natural_avg);
  tm.tmMaxCharWidth = RoundI(face->max_advance_width * f->sx());
  tm.tmWeight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x1E;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = lf.lfItalic ? 0xFF : 0;
  tm.tmUnderlined = lf.lfUnderline ? 0xFF : 0;
  tm.tmStruckOut = lf.lfStrikeOut ? 0xFF : 0;
  BYTE family_bits = 0;
  if (os2 && os2->version != 0xFFFF) {
    // The sans serif styles are tested first, so a fixed-width sans serif face gets 0x20 and not
    // 0x30.
    switch (os2->panose[0] == 2 ? os2->panose[1] : 0) {
      case 11: case 12: case 13: family_bits = 0x20; break;  // sans serif
      default: family_bits = os2->panose[3] == 9 ? 0x30 : 0x10; break;
    }
  }
  // TMPF_FIXED_PITCH has the reverse of its name's meaning in GDI: the bit is set for variable
  // pitch, so a fixed-width face leaves it clear.
  tm.tmPitchAndFamily = static_cast<BYTE>(family_bits | (FT_IS_FIXED_WIDTH(face) ? 0 : TMPF_FIXED_PITCH) |
                                          TMPF_VECTOR | (f->truetype ? TMPF_TRUETYPE : 0));
  tm.tmCharSet = ANSI_CHARSET;
  return f;
}

}  // namespace

// Builds a font once per distinct LOGFONTA and keeps it for the life of the process, so callers
// may hold the pointer but must not free it. A failed build is cached as null and not tried again.
const RealFont* Realise(const LOGFONTA& lf) {
  static auto* cache = new std::map<std::string, std::unique_ptr<RealFont>>;
  std::string key = KeyOf(lf);
  auto it = cache->find(key);
  if (it != cache->end()) return it->second.get();
  auto f = Build(lf);
  // Taken before the move below, which leaves f empty.
  const RealFont* out = f.get();
  (*cache)[key] = std::move(f);
  return out;
}

// Remembers the result in the font object itself, sparing the key lookup on each call. The
// separate realised_known flag is needed because null is a valid remembered answer. A later change
// to logfont would not be noticed.
const RealFont* DcFont(Dc& dc) {
  auto& o = dc.state.font;
  if (!o || o->kind != Kind::Font) return nullptr;
  const auto& font = static_cast<const Font&>(*o);
  if (!font.realised_known) {
    font.realised = Realise(font.logfont);
    font.realised_known = true;
  }
  return font.realised;
}

const RealFont* DcFont(HDC h) {
  Dc* dc = FindDc(h);
  return dc ? DcFont(*dc) : nullptr;
}

// FreeType answers 0 for a character the face lacks, which is the index of its missing-glyph
// shape, so such characters still get measures.
FT_UInt GlyphOf(const RealFont& f, unsigned char c) {
  return FT_Get_Char_Index(f.face, qv::win::Cp1252ToUnicode(c));
}

// Loads in design units, independent of any size selected on the face. The result sits in the
// face's one glyph slot, which the next load overwrites.
bool LoadUnscaled(const RealFont& f, FT_UInt glyph) {
  return FT_Load_Glyph(f.face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0;
}

// Reads each character's metrics once per font and copies them out of the shared slot. Failures
// are remembered as Missing and give null. The pointer refers to the font's own cache.
const FT_Glyph_Metrics* UnscaledMetrics(const RealFont& f, unsigned char c) {
  RealFont::GlyphMetrics& g = f.glyphs[c];
  if (g.state == RealFont::Glyph::Unread) {
    if (LoadUnscaled(f, GlyphOf(f, c))) {
      g.metrics = f.face->glyph->metrics;
      g.state = RealFont::Glyph::Loaded;
    } else {
      g.state = RealFont::Glyph::Missing;
    }
  }
  return g.state == RealFont::Glyph::Loaded ? &g.metrics : nullptr;
}

// Rounds each character on its own, so a text's width is a sum of whole pixels: three advances of
// 7.4 give 21, not 22. A glyph that cannot be loaded counts as 0.
int Advance(const RealFont& f, unsigned char c) {
  const FT_Glyph_Metrics* m = UnscaledMetrics(f, c);
  return m ? RoundI(m->horiAdvance * f.sx()) : 0;
}

namespace {

bool Abc(const RealFont& f, unsigned char c, ABC* out) {
  const FT_Glyph_Metrics* found = UnscaledMetrics(f, c);
  if (!found) return false;
  const FT_Glyph_Metrics& m = *found;
  int adv = RoundI(m.horiAdvance * f.sx());
  int a = RoundI(m.horiBearingX * f.sx());
  int b = RoundI(m.width * f.sx());
  out->abcA = a;
  out->abcB = static_cast<UINT>(b < 0 ? 0 : b);
  // C takes what is left of the rounded advance instead of being rounded separately: an advance of
  // 9 with A 1 and B 7 gives 1. It is negative when the glyph reaches past its advance.
  out->abcC = adv - a - b;
  return true;
}

}  // namespace
}  // namespace qv::gdi::detail

using namespace qv::gdi::detail;

namespace qv::gdi {

// Gives null for a null name or one without an alias. The result is a static string that the
// caller must not free.
const char* FontFaceSubstitute(const char* face) {
  if (!face) return nullptr;
  for (const Alias& a : kAliases)
    if (SameAscii(face, a.face)) return a.substitute;
  return nullptr;
}

// Triggers the first load of both libraries if that has not happened yet.
BOOL FontsAvailable() { return Config() != nullptr && Library() != nullptr; }

// Realises the font as a side effect, and gives an empty string when that fails.
std::string FontFilePath(const LOGFONTA& font) {
  const RealFont* f = Realise(font);
  return f ? f->file : std::string();
}

}  // namespace qv::gdi

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* out) {
  const RealFont* f = DcFont(dc);
  if (!f || !out) return FALSE;
  *out = f->tm;
  return TRUE;
}

namespace {

// The whole OUTLINETEXTMETRICA answer of a TrueType font: the structure,
// then its family, face, style and full names.
std::vector<char> OutlineMetricsBlock(const RealFont* f) {
  // The style is added to the face name unless it is Regular, so a bold face of Liberation Sans is
  // named "Liberation Sans Bold".
  std::string family = f->family, face = f->family + (f->style == "Regular" ? "" : " " + f->style);
  // Adding '\0' as a character keeps the terminators inside the string. The order family, face,
  // style, full name must match the offsets set below; the full name repeats the face name.
  std::string names = family + '\0' + face + '\0' + f->style + '\0' + face + '\0';
  UINT need = static_cast<UINT>(sizeof(OUTLINETEXTMETRICA) + names.size());
  OUTLINETEXTMETRICA o{};
  o.otmSize = need;
  o.otmTextMetrics = f->tm;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f->face, FT_SFNT_OS2));
  auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(f->face, FT_SFNT_HHEA));
  auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(f->face, FT_SFNT_POST));
  double s = f->scale;
  auto R = [](double v) { return static_cast<int>(std::lround(v)); };
  // Without an OS/2 table these fields keep the zeros of the initialiser.
  if (os2 && os2->version != 0xFFFF) {
    std::memcpy(&o.otmPanoseNumber, os2->panose, sizeof o.otmPanoseNumber);
    o.otmfsSelection = os2->fsSelection;
    o.otmfsType = os2->fsType;
    o.otmAscent = R(os2->sTypoAscender * s);
    o.otmDescent = R(os2->sTypoDescender * s);
    o.otmLineGap = static_cast<UINT>(R(os2->sTypoLineGap * s));
    o.otmsCapEmHeight = static_cast<UINT>(R(os2->sCapHeight * s));
    o.otmsXHeight = static_cast<UINT>(R(os2->sxHeight * s));
    o.otmptSubscriptSize = {R(os2->ySubscriptXSize * s), R(os2->ySubscriptYSize * s)};
    o.otmptSubscriptOffset = {R(os2->ySubscriptXOffset * s), R(os2->ySubscriptYOffset * s)};
    o.otmptSuperscriptSize = {R(os2->ySuperscriptXSize * s), R(os2->ySuperscriptYSize * s)};
    o.otmptSuperscriptOffset = {R(os2->ySuperscriptXOffset * s), R(os2->ySuperscriptYOffset * s)};
  }
  o.otmsCharSlopeRise = 1;
  // The angle is 16.16 fixed point in degrees and the result is in tenths, so -12 degrees becomes
  // -120; the shift drops the fraction.
  o.otmItalicAngle = post ? static_cast<int>(post->italicAngle >> 16) * 10 : 0;
  o.otmEMSquare = static_cast<UINT>(f->upem);
  // Design units grow upward, so the top is yMax and the bottom yMin.
  o.otmrcFontBox = {R(f->face->bbox.xMin * s), R(f->face->bbox.yMax * s), R(f->face->bbox.xMax * s),
                    R(f->face->bbox.yMin * s)};
  if (hhea) {
    o.otmMacAscent = R(hhea->Ascender * s);
    o.otmMacDescent = R(hhea->Descender * s);
    o.otmMacLineGap = static_cast<UINT>(R(hhea->Line_Gap * s));
  }
  o.otmusMinimumPPEM = 9;
  o.otmsStrikeoutSize = static_cast<UINT>(R(f->strikeout_size * s));
  o.otmsStrikeoutPosition = R(f->strikeout_position * s);
  o.otmsUnderscoreSize = R(f->underline_size * s);
  o.otmsUnderscorePosition = R(f->underline_position * s);
  // The name fields hold byte offsets from the start of the structure, not addresses. The first
  // name follows the structure directly, and each later offset skips the one before it and its
  // terminator.
  o.otmpFamilyName = sizeof(OUTLINETEXTMETRICA);
  o.otmpFaceName = o.otmpFamilyName + family.size() + 1;
  o.otmpStyleName = o.otmpFaceName + face.size() + 1;
  o.otmpFullName = o.otmpStyleName + f->style.size() + 1;
  std::vector<char> block(need);
  std::memcpy(block.data(), &o, sizeof o);
  std::memcpy(block.data() + sizeof o, names.data(), names.size());
  return block;
}

}  // namespace

// A null out asks for the size needed. A buffer that holds the structure but not the names gets
// the structure alone, and one smaller than that gets nothing and 0.
UINT GetOutlineTextMetricsA(HDC dc, UINT size, OUTLINETEXTMETRICA* out) {
  const RealFont* f = DcFont(dc);
  if (!f || !f->truetype) return 0;
  // Built once per font: text layout asks for it on every measure.
  if (f->outline_metrics.empty()) f->outline_metrics = OutlineMetricsBlock(f);
  const std::vector<char>& block = f->outline_metrics;
  const UINT need = static_cast<UINT>(block.size());
  if (!out) return need;
  if (size < sizeof(OUTLINETEXTMETRICA)) return 0;
  // In the short case otmSize still gives the full size, and the name offsets point past the bytes
  // copied.
  const size_t copied = size >= need ? need : sizeof(OUTLINETEXTMETRICA);
  std::memcpy(out, block.data(), copied);
  return static_cast<UINT>(copied);
}

// Serves TrueType fonts only, for single-byte characters. If a glyph fails partway, the entries
// before it have already been written.
BOOL GetCharABCWidthsA(HDC dc, UINT first, UINT last, ABC* out) {
  const RealFont* f = DcFont(dc);
  if (!f || !out || first > last || last > 0xFF || !f->truetype) return FALSE;
  for (UINT c = first; c <= last; ++c)
    if (!Abc(*f, static_cast<unsigned char>(c), &out[c - first])) return FALSE;
  return TRUE;
}

// Works for any realised font, and a glyph that cannot be loaded gives width 0 instead of failing
// the call.
BOOL GetCharWidth32A(HDC dc, UINT first, UINT last, INT* out) {
  const RealFont* f = DcFont(dc);
  if (!f || !out || first > last || last > 0xFF) return FALSE;
  for (UINT c = first; c <= last; ++c) out[c - first] = Advance(*f, static_cast<unsigned char>(c));
  return TRUE;
}

// Adds up the rounded advances without kerning. An empty text is valid, even with a null pointer,
// and has width 0 and the font's full height.
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* out) {
  const RealFont* f = DcFont(dc);
  if (!f || !out || length < 0 || (length > 0 && !text)) return FALSE;
  int64_t w = 0;
  for (int i = 0; i < length; ++i) w += Advance(*f, static_cast<unsigned char>(text[i]));
  // The sum is kept in 64 bits and capped, so a very long text cannot wrap to a negative width.
  out->cx = static_cast<LONG>(std::min<int64_t>(w, INT32_MAX));
  out->cy = f->tm.tmHeight;
  return TRUE;
}

// Reports the name the font was created with, not the face that draws it. Counts include the
// terminator: "Arial" needs 6, and with size 4 the result is "Ari" and 4.
int GetTextFaceA(HDC dc, int size, LPSTR out) {
  Dc* d = FindDc(dc);
  if (!d || !d->state.font || d->state.font->kind != Kind::Font) return 0;
  const char* face = static_cast<const Font&>(*d->state.font).logfont.lfFaceName;
  int n = static_cast<int>(strnlen(face, LF_FACESIZE - 1));
  if (!out) return n + 1;
  if (size <= 0) return 0;
  int k = std::min(n, size - 1);
  std::memcpy(out, face, static_cast<size_t>(k));
  out[k] = 0;
  return k + 1;
}

namespace {

// A UTF-8 family name as a code page 1252 face name; false when it has a
// character outside the code page or does not fit LF_FACESIZE.
bool FaceName1252(const char* utf8, char* out) {
  // The out buffer must hold LF_FACESIZE bytes; on false it may be partly written and
  // unterminated.
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  int n = 0;
  while (*p) {
    char32_t u;
    int extra;
    if (*p < 0x80) { u = *p; extra = 0; }
    else if ((*p & 0xE0) == 0xC0) { u = *p & 0x1F; extra = 1; }
    else if ((*p & 0xF0) == 0xE0) { u = *p & 0x0F; extra = 2; }
    else if ((*p & 0xF8) == 0xF0) { u = *p & 0x07; extra = 3; }
    else return false;
    ++p;
    for (int i = 0; i < extra; ++i, ++p) {
      // A text cut off inside a character fails here, because its terminator is not a continuation
      // byte; the loop thus does not run past the end.
      if ((*p & 0xC0) != 0x80) return false;
      u = (u << 6) | (*p & 0x3F);
    }
    const int c = qv::win::UnicodeToCp1252(u);
    // One place is kept for the terminator, so the longest name that passes has LF_FACESIZE - 1
    // characters.
    if (c <= 0 || n >= LF_FACESIZE - 1) return false;
    out[n++] = static_cast<char>(c);
  }
  out[n] = 0;
  return n > 0;
}

// What fontconfig says of one installed face.
struct FaceInfo {
  std::string family;
  // False for a bitmap face, which is then described by its fixed sizes.
  bool outline = true;
  bool truetype = false;  // TrueType outlines, which the font services draw
  // These defaults stand when a property was not asked for or is not recorded, as in the listing
  // of all families.
  int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  std::string file;
  int index = 0;
};

// Copies everything out of the pattern, so the result stays valid after the font set is destroyed.
// A missing outline property counts as outline.
FaceInfo Describe(FcPattern* font) {
  FaceInfo f;
  FcChar8* text = nullptr;
  if (FcPatternGetString(font, FC_FAMILY, 0, &text) == FcResultMatch && text)
    f.family = reinterpret_cast<const char*>(text);
  FcBool outline = FcTrue;
  if (FcPatternGetBool(font, FC_OUTLINE, 0, &outline) == FcResultMatch) f.outline = outline != FcFalse;
  text = nullptr;
  f.truetype = f.outline && FcPatternGetString(font, FC_FONTFORMAT, 0, &text) == FcResultMatch && text &&
               std::strcmp(reinterpret_cast<const char*>(text), "TrueType") == 0;
  FcPatternGetInteger(font, FC_WEIGHT, 0, &f.weight);
  FcPatternGetInteger(font, FC_SLANT, 0, &f.slant);
  text = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &text) == FcResultMatch && text) f.file = reinterpret_cast<const char*>(text);
  FcPatternGetInteger(font, FC_INDEX, 0, &f.index);
  return f;
}

// The faces fontconfig lists for a family; for null one entry per family
// and format (without styles and files).
std::vector<FaceInfo> ListFaces(const char* family) {
  std::vector<FaceInfo> out;
  FcConfig* config = Config();
  if (!config) return out;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return out;
  if (family) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  // FcFontList merges fonts that agree in all the requested properties. Leaving out style and file
  // therefore folds a family's faces together, while asking for them keeps the faces apart.
  FcObjectSet* objects =
      family ? FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, FC_OUTLINE, FC_WEIGHT, FC_SLANT, FC_FILE, FC_INDEX, nullptr)
             : FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, FC_OUTLINE, nullptr);
  FcFontSet* set = objects ? FcFontList(config, pattern, objects) : nullptr;
  // The entries must be copied before the set is destroyed, since it owns the patterns.
  for (int i = 0; set && i < set->nfont; ++i) out.push_back(Describe(set->fonts[i]));
  if (set) FcFontSetDestroy(set);
  if (objects) FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return out;
}

// Reduces the weight to bold or normal and counts any slant other than roman as italic. Height and
// width stay 0 for the caller to set.
LOGFONTA FaceLogFont(const FaceInfo& f, const char* face_name) {
  LOGFONTA lf{};
  lf.lfWeight = f.weight >= FC_WEIGHT_BOLD ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = f.slant != FC_SLANT_ROMAN ? 1 : 0;
  lf.lfCharSet = ANSI_CHARSET;
  // The structure starts zeroed and one byte is held back, so the name is terminated even when
  // strncpy cuts it.
  std::strncpy(lf.lfFaceName, face_name, LF_FACESIZE - 1);
  return lf;
}

// The metrics of one fixed size of a bitmap face: the cell height and the
// internal leading (the cell less the pixel size).
TEXTMETRICA StrikeMetrics(FT_Face face, int strike) {
  TEXTMETRICA tm{};
  const FT_Bitmap_Size& size = face->available_sizes[strike];
  // y_ppem is in 64ths of a pixel; adding 32 rounds to the nearest: 800 is 12.5 pixels and gives
  // 13.
  const int ppem = static_cast<int>((size.y_ppem + 32) >> 6);
  tm.tmHeight = size.height;
  tm.tmInternalLeading = std::max(0, size.height - ppem);
  // If the size cannot be selected, the whole cell stays ascent and the descent is 0.
  tm.tmAscent = tm.tmHeight;
  if (FT_Select_Size(face, strike) == 0) {
    // The clamp keeps the descent from going below 0 or above the cell height.
    tm.tmAscent = std::clamp(static_cast<LONG>(face->size->metrics.ascender >> 6), LONG{0}, tm.tmHeight);
  }
  tm.tmDescent = tm.tmHeight - tm.tmAscent;
  tm.tmAveCharWidth = size.width;
  tm.tmMaxCharWidth = size.width;
  tm.tmWeight = (face->style_flags & FT_STYLE_FLAG_BOLD) ? FW_BOLD : FW_NORMAL;
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = (face->style_flags & FT_STYLE_FLAG_ITALIC) ? 0xFF : 0;
  tm.tmPitchAndFamily = FT_IS_FIXED_WIDTH(face) ? 0 : TMPF_FIXED_PITCH;
  tm.tmCharSet = ANSI_CHARSET;
  return tm;
}

// Calls proc for one face: an outline face once (its metrics at 16
// pixels), a bitmap face once per fixed size (only its first with
// `first_size`).  -1 when nothing was called.
int VisitFace(const FaceInfo& f, const char* face_name, FONTENUMPROCA proc, LPARAM data, bool first_size = false) {
  LOGFONTA lf = FaceLogFont(f, face_name);
  if (f.outline) {
    TEXTMETRICA tm{};
    lf.lfHeight = -16;
    // If the font cannot be realised, proc is still called, with metrics that are all zero.
    if (const RealFont* r = Realise(lf)) tm = r->tm;
    return proc(&lf, &tm, f.truetype ? TRUETYPE_FONTTYPE : 0, data);
  }
  FT_Face face = f.file.empty() ? nullptr : OpenFace(f.file, f.index);
  if (!face || face->num_fixed_sizes <= 0) return -1;
  int result = -1;
  for (int i = 0; i < face->num_fixed_sizes; ++i) {
    TEXTMETRICA tm = StrikeMetrics(face, i);
    lf.lfHeight = tm.tmHeight;
    lf.lfWidth = tm.tmAveCharWidth;
    // The weight read from the font file replaces the one derived from fontconfig.
    lf.lfWeight = tm.tmWeight;
    result = proc(&lf, &tm, RASTER_FONTTYPE, data);
    // A zero from proc ends the enumeration.
    if (!result || first_size) break;
  }
  return result;
}

// Calls proc for each installed face of the family (exact family name,
// ignoring ASCII case); -1 when the family has no face, else the last
// result of proc.
int EnumerateExact(const char* listed, const char* family, FONTENUMPROCA proc, LPARAM data) {
  if (!family || !*family) return -1;
  int result = -1;
  for (const FaceInfo& f : ListFaces(family)) {
    const int r = VisitFace(f, listed, proc, data);
    // A face without usable sizes must not overwrite the last answer of proc.
    if (r == -1) continue;
    result = r;
    if (!result) break;
  }
  return result;
}

// The dialog faces "MS Sans Serif" and "System" are the screen's bitmap
// fonts: enumerated as raster fonts at their fixed pixel sizes (drawn in
// their metric substitute all the same).
struct RasterSize {
  // All values are pixels. The descent is not stored; VisitRasterFace takes it as height less
  // ascent, so 13 and 11 give 2.
  LONG height, leading, ascent, ave_width, max_width;
};
struct RasterFace {
  const char* face;
  LONG weight;
  std::vector<RasterSize> sizes;
};
// The first size in each list is the one used when all families are enumerated, so the order
// matters. The vector is kept for good, and pointers to its elements stay valid.
const std::vector<RasterFace>& RasterFaces() {
  static const auto* faces = new std::vector<RasterFace>{
      // 8, 10, 12, 14, 18 and 24 points on the screen.
      {"MS Sans Serif",
       FW_NORMAL,
       {{13, 3, 11, 5, 11}, {16, 3, 13, 7, 14}, {20, 4, 16, 8, 17}, {24, 5, 19, 9, 20}, {29, 6, 23, 12, 26},
        {37, 7, 29, 16, 33}}},
      {"System", FW_BOLD, {{16, 3, 13, 7, 14}}},
  };
  return *faces;
}
// Gives null for a null name, so callers can pass the family argument on unchecked.
const RasterFace* FindRasterFace(const char* family) {
  for (const RasterFace& f : RasterFaces())
    if (family && SameAscii(family, f.face)) return &f;
  return nullptr;
}

// Calls proc once per size of a dialog face (only its first with
// `first_size`), under the name given.
int VisitRasterFace(const RasterFace& f, const char* name, FONTENUMPROCA proc, LPARAM data, bool first_size) {
  int result = 1;
  for (const RasterSize& z : f.sizes) {
    // Both structures are built afresh for each size, so changes proc makes to one do not reach
    // the next.
    LOGFONTA lf{};
    lf.lfHeight = z.height;
    lf.lfWidth = z.ave_width;
    lf.lfWeight = f.weight;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfPitchAndFamily = VARIABLE_PITCH | 0x20 /* FF_SWISS */;
    std::strncpy(lf.lfFaceName, name, LF_FACESIZE - 1);
    TEXTMETRICA tm{};
    tm.tmHeight = z.height;
    tm.tmAscent = z.ascent;
    tm.tmDescent = z.height - z.ascent;
    tm.tmInternalLeading = z.leading;
    tm.tmAveCharWidth = z.ave_width;
    tm.tmMaxCharWidth = z.max_width;
    tm.tmWeight = f.weight;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x80;
    tm.tmBreakChar = 0x20;
    tm.tmPitchAndFamily = TMPF_FIXED_PITCH | 0x20;  // variable pitch, swiss
    tm.tmCharSet = ANSI_CHARSET;
    result = proc(&lf, &tm, RASTER_FONTTYPE, data);
    if (!result || first_size) break;
  }
  return result;
}

}  // namespace

// The device context has no influence. A named family goes to the raster table first, then to the
// installed fonts, then to its alias. A null family walks all of them in name order, one call
// each. The result is the last one from proc, or 1 when it was not called; a zero stops at once.
int EnumFontFamiliesA(HDC, LPCSTR family, FONTENUMPROCA proc, LPARAM data) {
  if (!proc) return 0;
  if (const RasterFace* raster = FindRasterFace(family)) return VisitRasterFace(*raster, family, proc, data, false);
  if (family) {
    // Families are listed under their 1252 names: fontconfig is asked in UTF-8.
    int r = EnumerateExact(family, Utf8From1252(family).c_str(), proc, data);
    // The alias is used only when no face of that very name answers. "Arial" then lists the faces
    // of Liberation Sans, still named "Arial".
    if (r == -1) {
      if (const char* s = qv::gdi::FontFaceSubstitute(family)) r = EnumerateExact(family, s, proc, data);
    }
    // An unknown family is not an error: nothing is called and the result is 1.
    return r == -1 ? 1 : r;
  }
  // Every family once, under its code page 1252 name, in name order: one
  // face standing for it (a TrueType face when it has one).
  std::map<std::string, FaceInfo> families;
  for (FaceInfo& f : ListFaces(nullptr)) {
    char name[LF_FACESIZE];
    // Names that cannot be written in the code page are left out, and the dialog faces are skipped
    // because they are merged in separately below.
    if (!FaceName1252(f.family.c_str(), name) || FindRasterFace(name)) continue;
    auto [it, added] = families.try_emplace(name, f);
    // A family can be listed once per format, so a later TrueType entry replaces one of another
    // kind.
    if (!added && f.truetype && !it->second.truetype) it->second = f;
  }
  // The dialog faces join the list where their names sort, when the face
  // that draws them is installed.
  std::map<std::string, const RasterFace*> rasters;
  // Keyed by name in a map so that both lists share one sort order and can be merged in a single
  // pass.
  for (const RasterFace& f : RasterFaces())
    if (const char* s = qv::gdi::FontFaceSubstitute(f.face); s && !ListFaces(s).empty()) rasters[f.face] = &f;
  int r = 1;
  auto next_raster = rasters.begin();
  // Reports the dialog faces that sort before the given name, or all that are left for null. It
  // moves next_raster on, so each is told once, and returns false when proc has asked to stop.
  auto visit_rasters_before = [&](const std::string* name) {
    for (; r && next_raster != rasters.end() && (!name || next_raster->first < *name); ++next_raster)
      r = VisitRasterFace(*next_raster->second, next_raster->first.c_str(), proc, data, true);
    return r != 0;
  };
  for (auto& [name, f] : families) {
    if (!visit_rasters_before(&name)) return r;
    // A bitmap family is told with its first face's first size.
    if (!f.outline) {
      // The listing of all families carries no file or sizes, so the family is listed again by its
      // fontconfig name to get a face that can be opened.
      const std::vector<FaceInfo> faces = ListFaces(f.family.c_str());
      if (faces.empty()) continue;
      f = faces.front();
    }
    const int k = VisitFace(f, name.c_str(), proc, data, true);
    // A bitmap family whose file gives no sizes is passed over, keeping the earlier result.
    if (k == -1) continue;
    r = k;
    if (!r) return r;
  }
  // Dialog faces that sort after the last installed family are still waiting here.
  visit_rasters_before(nullptr);
  return r;
}
