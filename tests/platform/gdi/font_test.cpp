// The font services: face aliases and the pinned font files, GDI metrics
// against the font tables read directly with FreeType, character widths,
// native glyph outlines, TextOutA on pixels and into paths, enumeration.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "gdi_test_util.h"

namespace {

// These paths are compared whole with what FontFilePath returns; the first is also the file the
// oracle opens.
const char kSans[] = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const char kSerifBold[] = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf";
const char kMonoItalic[] = "/usr/share/fonts/truetype/liberation2/LiberationMono-Italic.ttf";

// A negative height asks for the em and a positive one for the whole cell; a weight of 400 is
// regular and 700 is bold.
LOGFONTA Font(const char* face, int height, int weight = 400, bool italic = false) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfItalic = italic ? 1 : 0;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfOutPrecision = OUT_TT_PRECIS;
  lf.lfClipPrecision = CLIP_TT_ALWAYS;
  lf.lfQuality = PROOF_QUALITY;
  // Copying at most 31 characters into the zeroed 32-byte name keeps its terminator.
  std::strncpy(lf.lfFaceName, face, 31);
  return lf;
}

// The pinned face read with FreeType, independently of the services.
class Oracle {
 public:
  // Failures are noted with EXPECT because the ASSERT macros return from the function, which a
  // constructor does not allow.
  explicit Oracle(const char* file) {
    EXPECT_EQ(FT_Init_FreeType(&lib_), 0);
    EXPECT_EQ(FT_New_Face(lib_, file, 0, &face_), 0) << file;
  }
  ~Oracle() {
    // The face belongs to the library and goes first; it is null if the file could not be opened.
    if (face_) FT_Done_Face(face_);
    FT_Done_FreeType(lib_);
  }
  FT_Face face() const { return face_; }
  // The table stays owned by the face, so the pointer is good only as long as this object lives
  // and must not be freed.
  const TT_OS2* os2() const { return static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2)); }
  // Metrics come in font units, unscaled and unhinted. The cast keeps bytes above 127 from turning
  // into huge character codes. The result is a copy, because the next load overwrites the face's
  // one glyph slot.
  FT_Glyph_Metrics Metrics(char c) const {
    FT_Load_Char(face_, static_cast<unsigned char>(c), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
    return face_->glyph->metrics;
  }
  // Width of a line by the ink rule: every advance, less the first
  // character's negative left bearing and the last one's negative right
  // bearing.
  long InkWidth(const std::string& s) const {
    long w = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      FT_Glyph_Metrics m = Metrics(s[i]);
      // The right bearing is what the advance leaves, so a + b + c is the advance. With a = -10, b
      // = 100 and an advance of 80, c is -10; such a character alone counts 100, since neither
      // negative bearing is taken off at the ends.
      long a = m.horiBearingX, b = m.width, c = m.horiAdvance - a - b;
      w += b;
      if (i != 0 || a > 0) w += a;
      if (i + 1 != s.size() || c > 0) w += c;
    }
    return w;
  }

 private:
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
};

// A DC with a font selected; both go with the object.
class FontDc {
 public:
  // The DC is made first and the font selected into it, so an instance can be measured with at
  // once; the small default size is enough for tests that read no pixels.
  explicit FontDc(const LOGFONTA& lf, int w = 8, int h = 8) : mem_(w, h) {
    font_ = CreateFontIndirectA(&lf);
    old_ = SelectObject(mem_, font_);
  }
  ~FontDc() {
    // The old font goes back before the delete, as a font still selected into a DC must not be
    // deleted. The DC itself is a member and outlives this body.
    SelectObject(mem_, old_);
    DeleteObject(font_);
  }
  operator HDC() const { return mem_; }

 private:
  gditest::MemoryDc mem_;
  HFONT font_;
  HGDIOBJ old_;
};

TEST(FontFaceTest, AliasesMapToThePinnedMetricCompatibleFiles) {
  EXPECT_STREQ(qv::gdi::FontFaceSubstitute("Arial"), "Liberation Sans");
  // The lookup ignores case.
  EXPECT_STREQ(qv::gdi::FontFaceSubstitute("times new roman"), "Liberation Serif");
  EXPECT_STREQ(qv::gdi::FontFaceSubstitute("Courier New"), "Liberation Mono");
  // A family that is installed under its own name has no substitute, which is answered with null.
  EXPECT_EQ(qv::gdi::FontFaceSubstitute("Liberation Sans"), nullptr);
  EXPECT_EQ(qv::gdi::FontFilePath(Font("Arial", -2048)), kSans);
  EXPECT_EQ(qv::gdi::FontFilePath(Font("Times New Roman", -20, 700)), kSerifBold);
  EXPECT_EQ(qv::gdi::FontFilePath(Font("Courier New", -20, 400, true)), kMonoItalic);
}

// The face has 2048 units to the em, so a height of -2048 gives a scale of one and the metrics can
// be compared with the tables exactly, without rounding.
TEST(FontMetricsTest, DesignFontGivesOneDeviceUnitPerFontUnit) {
  Oracle o(kSans);
  FontDc dc(Font("Arial", -2048));
  TEXTMETRICA tm{};
  ASSERT_TRUE(GetTextMetricsA(dc, &tm));
  EXPECT_EQ(tm.tmAscent, o.os2()->usWinAscent);
  EXPECT_EQ(tm.tmDescent, o.os2()->usWinDescent);
  EXPECT_EQ(tm.tmHeight, o.os2()->usWinAscent + o.os2()->usWinDescent);
  // Internal leading is the part of the cell above the em: cell height less 2048 here.
  EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 2048);
  EXPECT_EQ(tm.tmAveCharWidth, o.os2()->xAvgCharWidth);
  EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_TRUETYPE);
  // The first call, without a buffer, only asks for the size; the names follow the structure in
  // the same block, so it is larger than the structure may suggest.
  UINT size = GetOutlineTextMetricsA(dc, 0, nullptr);
  ASSERT_GE(size, sizeof(OUTLINETEXTMETRICA));
  std::vector<char> block(size);
  auto* otm = reinterpret_cast<OUTLINETEXTMETRICA*>(block.data());
  ASSERT_EQ(GetOutlineTextMetricsA(dc, size, otm), size);
  EXPECT_EQ(otm->otmEMSquare, 2048u);
  EXPECT_EQ(otm->otmsStrikeoutSize, static_cast<UINT>(o.os2()->yStrikeoutSize));
  EXPECT_EQ(otm->otmsStrikeoutPosition, o.os2()->yStrikeoutPosition);
  auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(o.face(), FT_SFNT_POST));
  ASSERT_NE(post, nullptr);
  EXPECT_EQ(otm->otmsUnderscorePosition, post->underlinePosition);
  EXPECT_EQ(otm->otmsUnderscoreSize, post->underlineThickness);
  // The name member holds an offset from the start of the block, not a pointer that could be read
  // directly.
  EXPECT_STREQ(block.data() + otm->otmpFamilyName, "Liberation Sans");
}

// For a positive height the cell, tmHeight, is checked; for a negative one the em, which is the
// cell less its internal leading. Rounding to whole pixels may cost one either way.
TEST(FontMetricsTest, PositiveHeightIsTheCellNegativeTheEm) {
  for (int h : {12, 37, 100}) {
    FontDc cell(Font("Arial", h));
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(cell, &tm));
    EXPECT_NEAR(tm.tmHeight, h, 1) << h;
    FontDc em(Font("Arial", -h));
    ASSERT_TRUE(GetTextMetricsA(em, &tm));
    EXPECT_NEAR(tm.tmHeight - tm.tmInternalLeading, h, 1) << h;
    EXPECT_GT(tm.tmInternalLeading, 0) << h;
  }
}

// A width of 90 becomes the average character width while the height stays. Text must widen by the
// same factor, 90 over the natural average; the tolerance takes up the rounding of single
// advances.
TEST(FontMetricsTest, WidthScalesTheAverageCharacterAndTheAdvances) {
  FontDc natural(Font("Arial", -100));
  LOGFONTA wide = Font("Arial", -100);
  wide.lfWidth = 90;
  FontDc scaled(wide);
  TEXTMETRICA a{}, b{};
  ASSERT_TRUE(GetTextMetricsA(natural, &a));
  ASSERT_TRUE(GetTextMetricsA(scaled, &b));
  EXPECT_EQ(b.tmAveCharWidth, 90);
  EXPECT_EQ(b.tmHeight, a.tmHeight);
  SIZE sa{}, sb{};
  ASSERT_TRUE(GetTextExtentPoint32A(natural, "MMMM", 4, &sa));
  ASSERT_TRUE(GetTextExtentPoint32A(scaled, "MMMM", 4, &sb));
  EXPECT_NEAR(static_cast<double>(sb.cx) / sa.cx, 90.0 / a.tmAveCharWidth, 0.02);
}

// Advances, ink width and single widths are each worked out twice, from the services and from the
// oracle, at the scale where both are in font units.
TEST(FontWidthTest, WidthsAtTheEmMatchTheFontTables) {
  Oracle o(kSans);
  FontDc dc(Font("Arial", -2048));
  const std::string text = "Wavy jolt";
  SIZE ext{};
  ASSERT_TRUE(GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &ext));
  long advances = 0;
  for (char c : text) advances += o.Metrics(c).horiAdvance;
  EXPECT_EQ(ext.cx, advances);
  std::vector<ABC> abc(256);
  ASSERT_TRUE(GetCharABCWidthsA(dc, 0, 255, abc.data()));
  long ink = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const ABC& w = abc[static_cast<unsigned char>(text[i])];
    ink += w.abcB;
    // The same end rule as the oracle's InkWidth, applied to the ABC widths the service returned.
    if (i != 0 || w.abcA > 0) ink += w.abcA;
    if (i + 1 != text.size() || w.abcC > 0) ink += w.abcC;
  }
  EXPECT_EQ(ink, o.InkWidth(text));
  // Both ends of a character range are included, so 'W' to 'X' fills two entries.
  INT widths[2];
  ASSERT_TRUE(GetCharWidth32A(dc, 'W', 'X', widths));
  EXPECT_EQ(widths[0], o.Metrics('W').horiAdvance);
  // A range whose last character comes before its first is refused.
  EXPECT_FALSE(GetCharABCWidthsA(dc, 'b', 'a', abc.data()));
}

// Walks a GGO_NATIVE buffer into contours of records.
struct Rec {
  int type;
  // The points after the record's start, which is the last point of the record before it or the
  // contour's start point.
  std::vector<POINTFX> pts;
};
struct Contour {
  POINTFX start;
  std::vector<Rec> recs;
};
// Each contour is a header whose cb counts the header and all its records in bytes, so at + cb is
// both the end of the records and the next header. An empty buffer gives no contours.
std::vector<Contour> Walk(const std::vector<uint8_t>& buf) {
  std::vector<Contour> out;
  size_t at = 0;
  while (at + sizeof(TTPOLYGONHEADER) <= buf.size()) {
    TTPOLYGONHEADER h;
    // Headers and records are copied out, as the byte buffer promises no alignment for the
    // structures.
    std::memcpy(&h, &buf[at], sizeof h);
    EXPECT_EQ(h.dwType, static_cast<DWORD>(TT_POLYGON_TYPE));
    Contour c{h.pfxStart, {}};
    size_t p = at + sizeof h, end = at + h.cb;
    while (p < end) {
      WORD type, count;
      std::memcpy(&type, &buf[p], 2);
      std::memcpy(&count, &buf[p + 2], 2);
      Rec r{type, std::vector<POINTFX>(count)};
      std::memcpy(r.pts.data(), &buf[p + 4], count * sizeof(POINTFX));
      c.recs.push_back(r);
      // A record is two 16-bit words, type and count, then 8 bytes a point: with 3 points it takes
      // 4 + 24 = 28 bytes.
      p += 4 + count * sizeof(POINTFX);
    }
    out.push_back(c);
    at = end;
  }
  return out;
}

// Compares whole and fractional parts bit for bit, with no tolerance.
bool Same(const POINTFX& a, const POINTFX& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(GlyphOutlineTest, NativeOutlineGroupsRunsAndClosesEachContour) {
  Oracle o(kSans);
  FontDc dc(Font("Arial", -2048));
  // A FIXED lists its fraction first, so {0, 1} is 1.0 and the matrix leaves the glyph as it is.
  const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  GLYPHMETRICS gm{};
  DWORD size = GetGlyphOutlineA(dc, 'o', GGO_NATIVE, &gm, 0, nullptr, &identity);
  ASSERT_NE(size, GDI_ERROR);
  ASSERT_GT(size, 0u);
  std::vector<uint8_t> buf(size);
  ASSERT_EQ(GetGlyphOutlineA(dc, 'o', GGO_NATIVE, &gm, size, buf.data(), &identity), size);
  EXPECT_EQ(gm.gmCellIncX, o.Metrics('o').horiAdvance);
  std::vector<Contour> cs = Walk(buf);
  // The letter has an outer and an inner contour.
  ASSERT_EQ(cs.size(), 2u);
  FT_Load_Char(o.face(), 'o', FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
  // This refers into the face's glyph slot, so no other character may be loaded from the oracle
  // while the loop below reads it.
  const FT_Outline& ol = o.face()->glyph->outline;
  int first = 0;
  for (size_t k = 0; k < cs.size(); ++k) {
    // FreeType gives the index of each contour's last point: a first contour ending at 10 has 11
    // points, and the next starts at 11.
    int n = ol.contours[k] - first + 1;
    const Contour& c = cs[k];
    ASSERT_FALSE(c.recs.empty());
    EXPECT_TRUE(Same(c.recs.back().pts.back(), c.start)) << "contour " << k << " is closed";
    size_t points = 0;
    for (size_t r = 0; r < c.recs.size(); ++r) {
      const Rec& rec = c.recs[r];
      EXPECT_TRUE(rec.type == TT_PRIM_LINE || rec.type == TT_PRIM_QSPLINE);
      if (rec.type == TT_PRIM_QSPLINE) {
        // A spline needs at least one control point and an end point.
        EXPECT_GE(rec.pts.size(), 2u);
      }
      if (r > 0) {
        // Neighbouring straight runs must be joined into one record, so two line records never
        // follow each other.
        EXPECT_FALSE(rec.type == TT_PRIM_LINE && c.recs[r - 1].type == TT_PRIM_LINE);
      }
      points += rec.pts.size();
    }
    // Every point of the contour once, the start point twice.
    EXPECT_EQ(points, static_cast<size_t>(n)) << k;
    // At this scale the whole part of the start point is the font-unit coordinate itself.
    EXPECT_EQ(c.start.x.value, ol.points[first].x) << k;
    first = ol.contours[k] + 1;
  }
  // A straight glyph is lines only; a space has no outline.
  size = GetGlyphOutlineA(dc, 'l', GGO_NATIVE, &gm, 0, nullptr, &identity);
  buf.assign(size, 0);
  GetGlyphOutlineA(dc, 'l', GGO_NATIVE, &gm, size, buf.data(), &identity);
  for (const Contour& c : Walk(buf))
    for (const Rec& r : c.recs) EXPECT_EQ(r.type, TT_PRIM_LINE);
  // Zero means a glyph without outline data and is a success, unlike GDI_ERROR for the buffer of 8
  // bytes below.
  EXPECT_EQ(GetGlyphOutlineA(dc, ' ', GGO_NATIVE, &gm, 0, nullptr, &identity), 0u);
  EXPECT_EQ(GetGlyphOutlineA(dc, 'o', GGO_NATIVE, &gm, 8, buf.data(), &identity), GDI_ERROR);
}

// Counts exact matches only, so a blended edge pixel is left out. The colour is in the pixels'
// 0x00RRGGBB order, not that of RGB(): RGB(255, 0, 0) is looked for as 0xFF0000. The box starts
// inside out, so the first match sets all four sides; one match at (5, 7) gives 5, 7, 5, 7, with
// right and bottom inclusive. Without a match it stays inside out.
int CountColour(HDC dc, uint32_t colour, RECT* box) {
  int32_t w = 0, h = 0;
  std::vector<uint32_t> px = qv::gdi::CopyPixels(dc, &w, &h);
  int n = 0;
  *box = RECT{w, h, -1, -1};
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (px[static_cast<size_t>(y * w + x)] == colour) {
        ++n;
        box->left = std::min(box->left, x), box->top = std::min(box->top, y);
        box->right = std::max(box->right, x), box->bottom = std::max(box->bottom, y);
      }
  return n;
}

TEST(TextOutTest, DrawsInsideTheCellFromTheTopLeftStart) {
  FontDc dc(Font("Arial", 40), 200, 100);
  // With a transparent background only the glyphs change pixels, so the red box is the ink of the
  // text.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 0, 0));
  ASSERT_TRUE(TextOutA(dc, 20, 30, "Hxg", 3));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SIZE ext{};
  GetTextExtentPoint32A(dc, "Hxg", 3, &ext);
  RECT box;
  // A fair amount of ink must be there before the sides of the box mean anything.
  EXPECT_GT(CountColour(dc, 0xFF0000, &box), 50);
  EXPECT_GE(box.left, 20);
  EXPECT_LE(box.right, 20 + ext.cx);
  EXPECT_GE(box.top, 30);
  EXPECT_LE(box.bottom, 30 + tm.tmHeight);
  // The base line: "H" sits on it, "g" goes below.
  EXPECT_GT(box.bottom, 30 + tm.tmAscent);
}

TEST(TextOutTest, OpaqueBackgroundUnderlineAndEscapement) {
  {
    LOGFONTA lf = Font("Arial", 40);
    lf.lfUnderline = 1;
    FontDc dc(lf, 200, 100);
    // An opaque background fills the text's cell from its start point, which puts the blue corner
    // at (10, 10).
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(0, 0, 255));
    SetTextColor(dc, RGB(255, 0, 0));
    TextOutA(dc, 10, 10, "ii", 2);
    SIZE ext{};
    GetTextExtentPoint32A(dc, "ii", 2, &ext);
    RECT blue, red;
    EXPECT_GT(CountColour(dc, 0x0000FF, &blue), 0);
    EXPECT_EQ(blue.left, 10);
    EXPECT_EQ(blue.top, 10);
    // The underline runs under the gap between the two letters.
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    ASSERT_GT(CountColour(dc, 0xFF0000, &red), 0);
    std::vector<uint32_t> px = qv::gdi::CopyPixels(dc);
    bool bar = false;
    // Looks through the rows from the base line to the cell's bottom for one that is red nearly
    // all across. The letters alone leave a gap, so only the underline can reach the extent less
    // 2. The 200 in the index is the DC's width.
    for (int y = 10 + tm.tmAscent; y < 10 + tm.tmHeight; ++y) {
      int run = 0;
      for (int x = 10; x < 10 + ext.cx; ++x) run += px[static_cast<size_t>(y * 200 + x)] == 0xFF0000;
      bar = bar || run >= ext.cx - 2;
    }
    EXPECT_TRUE(bar);
  }
  {
    LOGFONTA lf = Font("Arial", 30);
    // Escapement is in tenths of a degree, counter-clockwise. At 90 degrees the cell's top edge
    // becomes its left edge, so from (20, 180) the ink lies right of x 20 and climbs above y 180.
    lf.lfEscapement = 900;  // up the device
    FontDc dc(lf, 100, 200);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 0, 0));
    TextOutA(dc, 20, 180, "HHHH", 4);
    RECT red;
    ASSERT_GT(CountColour(dc, 0xFF0000, &red), 0);
    EXPECT_GE(red.left, 20);
    EXPECT_LE(red.bottom, 180);
    EXPECT_LT(red.top, 150);
  }
}

TEST(TextOutTest, InsideAPathAddsTheOutlinesAndRecordsTheCall) {
  HDC rec = qv::gdi::CreateRecordingDC(120, 60);
  LOGFONTA lf = Font("Arial", 40);
  HFONT font = CreateFontIndirectA(&lf);
  HGDIOBJ old = SelectObject(rec, font);
  // The surface is made white before the path begins, so that a count of black pixels shows only
  // what the test draws.
  PatBlt(rec, 0, 0, 120, 60, WHITENESS);
  ASSERT_TRUE(BeginPath(rec));
  TextOutA(rec, 5, 5, "O", 1);
  ASSERT_TRUE(EndPath(rec));
  RECT box;
  EXPECT_EQ(CountColour(rec, 0x000000, &box), 0) << "nothing drawn inside the path";
  ASSERT_TRUE(StrokePath(rec));
  EXPECT_GT(CountColour(rec, 0x000000, &box), 20);
  bool logged = false;
  // Other calls are in the log too, so the text call is searched for rather than expected at a
  // fixed place.
  for (const std::string& l : qv::gdi::RecordedCalls(rec)) logged = logged || l == "TextOut 5 5 O";
  EXPECT_TRUE(logged);
  SelectObject(rec, old);
  DeleteObject(font);
  DeleteDC(rec);
}

TEST(FontEnumTest, FamiliesThroughTheAliasTable) {
  struct Seen {
    int calls = 0;
    DWORD types = 0;
    std::string face;
  };
  // The lambda captures nothing, so that it converts to a plain callback pointer; its state
  // travels through the LPARAM. Returning 1 asks for the next font.
  auto proc = [](const LOGFONTA* lf, const TEXTMETRICA*, DWORD type, LPARAM data) -> int {
    auto* s = reinterpret_cast<Seen*>(data);
    ++s->calls;
    // The types are collected with OR, so a single call of another type would spoil the comparison
    // below.
    s->types |= type;
    s->face = lf->lfFaceName;
    return 1;
  };
  Seen arial;
  EnumFontFamiliesA(nullptr, "Arial", proc, reinterpret_cast<LPARAM>(&arial));
  EXPECT_GE(arial.calls, 1);
  EXPECT_EQ(arial.types, static_cast<DWORD>(TRUETYPE_FONTTYPE));
  // The font is reported under the alias that was asked for, not under its substitute's name.
  EXPECT_EQ(arial.face, "Arial");
  Seen none;
  // With no match the callback is not run and the result is 1, the same as after a walk that was
  // not stopped.
  EXPECT_EQ(EnumFontFamiliesA(nullptr, "No Such Face Anywhere", proc, reinterpret_cast<LPARAM>(&none)), 1);
  EXPECT_EQ(none.calls, 0);
  // Returning 0 ends the walk after the first font, and that 0 becomes the result of the
  // enumeration.
  auto stop = [](const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM data) -> int {
    ++*reinterpret_cast<int*>(data);
    return 0;
  };
  int calls = 0;
  EXPECT_EQ(EnumFontFamiliesA(nullptr, "Liberation Sans", stop, reinterpret_cast<LPARAM>(&calls)), 0);
  EXPECT_EQ(calls, 1);
}

// The dialog faces enumerate as the screen's raster fonts: by name one call
// per pixel size with its cell and internal leading, in the list of every
// family once, where the name sorts; a stop ends either walk.
TEST(FontEnumTest, DialogFacesAreRasterFontsWithTheirPixelHeights) {
  struct Call {
    std::string face;
    DWORD type;
    LONG height, leading, lf_height;
  };
  auto collect = [](const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD type, LPARAM data) -> int {
    reinterpret_cast<std::vector<Call>*>(data)->push_back(
        {lf->lfFaceName, type, tm->tmHeight, tm->tmInternalLeading, lf->lfHeight});
    return 1;
  };
  struct Case {
    const char* family;
    std::vector<LONG> heights;
  } cases[] = {{"MS Sans Serif", {13, 16, 20, 24, 29, 37}}, {"ms sans serif", {13, 16, 20, 24, 29, 37}},
               {"System", {16}}};
  for (const Case& c : cases) {
    std::vector<Call> calls;
    EXPECT_EQ(EnumFontFamiliesA(nullptr, c.family, collect, reinterpret_cast<LPARAM>(&calls)), 1);
    std::vector<LONG> heights;
    for (const Call& k : calls) {
      heights.push_back(k.height);
      EXPECT_EQ(k.type, DWORD{RASTER_FONTTYPE}) << c.family;
      // The name comes back as the caller spelt it, lower case included.
      EXPECT_EQ(k.face, c.family);
      EXPECT_EQ(k.lf_height, k.height);
      EXPECT_GT(k.leading, 0);
    }
    // Comparing the lists checks the order of the sizes as well as their number.
    EXPECT_EQ(heights, c.heights) << c.family;
  }
  // The 8-point size: a 13-pixel cell with 3 pixels of internal leading.
  std::vector<Call> sans;
  EnumFontFamiliesA(nullptr, "MS Sans Serif", collect, reinterpret_cast<LPARAM>(&sans));
  ASSERT_FALSE(sans.empty());
  EXPECT_EQ(sans[0].leading, 3);
  // Every family: each dialog face once, raster, in name order.
  std::vector<Call> all;
  // A null family asks for the list of families instead of the sizes of one.
  EnumFontFamiliesA(nullptr, nullptr, collect, reinterpret_cast<LPARAM>(&all));
  std::vector<std::string> names;
  for (const Call& k : all) {
    names.push_back(k.face);
    if (k.face == "MS Sans Serif" || k.face == "System") {
      EXPECT_EQ(k.type, DWORD{RASTER_FONTTYPE}) << k.face;
    }
  }
  // The order is that of std::string, by character code, so capitals sort before small letters.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(std::count(names.begin(), names.end(), "MS Sans Serif"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "System"), 1);
  auto stop = [](const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM data) -> int {
    ++*reinterpret_cast<int*>(data);
    return 0;
  };
  int calls = 0;
  EXPECT_EQ(EnumFontFamiliesA(nullptr, "MS Sans Serif", stop, reinterpret_cast<LPARAM>(&calls)), 0);
  EXPECT_EQ(calls, 1);
  // Drawn all the same, in the metric substitute.
  LOGFONTA lf{};
  lf.lfHeight = -11;
  std::strcpy(lf.lfFaceName, "MS Sans Serif");
  HFONT font = CreateFontIndirectA(&lf);
  gditest::MemoryDc dc(4, 4);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE extent{};
  EXPECT_TRUE(GetTextExtentPoint32A(dc, "Wide", 4, &extent));
  EXPECT_GT(extent.cx, 0);
  SelectObject(dc, old);
  DeleteObject(font);
}

TEST(FontStockTest, StockFontsHaveFaces) {
  gditest::MemoryDc dc(4, 4);
  for (int stock : {SYSTEM_FONT, ANSI_VAR_FONT, ANSI_FIXED_FONT, DEFAULT_GUI_FONT}) {
    HGDIOBJ old = SelectObject(dc, GetStockObject(stock));
    char face[32] = {};
    // The returned length includes the terminator, so more than 1 means a name that is not empty.
    EXPECT_GT(GetTextFaceA(dc, 32, face), 1) << stock;
    TEXTMETRICA tm{};
    EXPECT_TRUE(GetTextMetricsA(dc, &tm)) << stock;
    EXPECT_GT(tm.tmHeight, 8) << stock;
    // The former font is selected again before the next one; stock fonts are not the test's to
    // delete.
    SelectObject(dc, old);
  }
  SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
  char face[32] = {};
  GetTextFaceA(dc, 32, face);
  EXPECT_STREQ(face, "Courier New");
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
}

}  // namespace
