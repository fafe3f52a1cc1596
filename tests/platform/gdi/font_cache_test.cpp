// The per-font glyph metric cache: widths, ABC widths and glyph metrics
// answered again from the cache equal those computed from the face read
// directly with FreeType, for fonts that differ in one field at a time and
// are measured interleaved, so that no font is answered from another's
// entries.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gdi_test_util.h"

namespace {

const char kDir[] = "/usr/share/fonts/truetype/liberation2/";

struct FontCase {
  const char* face;
  const char* file;  // the pinned file the face is realised on
  int height;        // negative: the em
  int weight;
  bool italic;
  int width;
  int escapement;
};

// Each row differs from another in one field that changes (or, for the
// escapement, does not change) the metrics.
const FontCase kFonts[] = {
    {"Arial", "LiberationSans-Regular.ttf", -2048, 400, false, 0, 0},
    {"Arial", "LiberationSans-Regular.ttf", -13, 400, false, 0, 0},
    {"Arial", "LiberationSans-Regular.ttf", -100, 400, false, 0, 0},
    {"Arial", "LiberationSans-Regular.ttf", -100, 400, false, 90, 0},
    {"Arial", "LiberationSans-Regular.ttf", -100, 400, false, 0, 900},
    {"Arial", "LiberationSans-Bold.ttf", -100, 700, false, 0, 0},
    {"Arial", "LiberationSans-Italic.ttf", -100, 400, true, 0, 0},
    {"Times New Roman", "LiberationSerif-Regular.ttf", -100, 400, false, 0, 0},
    {"Courier New", "LiberationMono-Regular.ttf", -37, 400, false, 0, 0},
};

// Code page 1252 bytes and the characters they stand for.
struct Char {
  unsigned char byte;
  FT_ULong unicode;
};
const Char kChars[] = {{'A', 'A'}, {'W', 'W'}, {'i', 'i'},       {'j', 'j'},          {' ', ' '},
                       {'1', '1'}, {'.', '.'}, {0xE9, 0xE9},     {0x80, 0x20AC},      {0x97, 0x2014}};

LOGFONTA LogFont(const FontCase& f) {
  LOGFONTA lf{};
  lf.lfHeight = f.height;
  lf.lfWidth = f.width;
  lf.lfEscapement = f.escapement;
  lf.lfOrientation = f.escapement;
  lf.lfWeight = f.weight;
  lf.lfItalic = f.italic ? 1 : 0;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfOutPrecision = OUT_TT_PRECIS;
  std::strncpy(lf.lfFaceName, f.face, 31);
  return lf;
}

// What a font's metrics must be, from its file read with a FreeType of its
// own: advances and bearings in font units times the font's scale.
struct Expected {
  int advance;
  ABC abc;
  int origin_x;
};

class Oracle {
 public:
  explicit Oracle(const FontCase& f) {
    EXPECT_EQ(FT_Init_FreeType(&lib_), 0);
    std::string file = std::string(kDir) + f.file;
    EXPECT_EQ(FT_New_Face(lib_, file.c_str(), 0, &face_), 0) << file;
    if (!face_) return;
    scale_ = -static_cast<double>(f.height) / face_->units_per_EM;
    sx_ = scale_;
    if (f.width != 0) {
      auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
      sx_ = scale_ * (f.width / (os2->xAvgCharWidth * scale_));
    }
  }
  ~Oracle() {
    if (face_) FT_Done_Face(face_);
    FT_Done_FreeType(lib_);
  }
  bool ok() const { return face_ != nullptr; }
  Expected Of(const Char& c) const {
    FT_Load_Char(face_, c.unicode, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    const FT_Glyph_Metrics& m = face_->glyph->metrics;
    auto r = [&](FT_Pos v) { return static_cast<int>(std::lround(v * sx_)); };
    Expected e{};
    e.advance = r(m.horiAdvance);
    e.abc.abcA = r(m.horiBearingX);
    e.abc.abcB = static_cast<UINT>(std::max(0, r(m.width)));
    e.abc.abcC = e.advance - e.abc.abcA - r(m.width);
    e.origin_x = e.abc.abcA;
    return e;
  }

 private:
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
  double scale_ = 1, sx_ = 1;
};

// One DC per font, all alive at once, the font selected.
struct Measured {
  std::unique_ptr<gditest::MemoryDc> dc;
  HFONT font = nullptr;
  HGDIOBJ old = nullptr;
  std::unique_ptr<Oracle> oracle;
};

class FontCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const FontCase& f : kFonts) {
      Measured m;
      m.dc = std::make_unique<gditest::MemoryDc>(8, 8);
      LOGFONTA lf = LogFont(f);
      m.font = CreateFontIndirectA(&lf);
      m.old = SelectObject(*m.dc, m.font);
      m.oracle = std::make_unique<Oracle>(f);
      ASSERT_TRUE(m.oracle->ok());
      ASSERT_EQ(qv::gdi::FontFilePath(lf), std::string(kDir) + f.file) << f.face;
      fonts_.push_back(std::move(m));
    }
  }
  void TearDown() override {
    for (Measured& m : fonts_) {
      SelectObject(*m.dc, m.old);
      DeleteObject(m.font);
    }
  }

  // Every service's answer for one character of one font against the
  // oracle.
  void Check(size_t font, const Char& c, int pass) {
    HDC dc = *fonts_[font].dc;
    const Expected e = fonts_[font].oracle->Of(c);
    const std::string where = std::string(kFonts[font].face) + " " + std::to_string(kFonts[font].height) + " w" +
                              std::to_string(kFonts[font].weight) + " byte " + std::to_string(c.byte) + " pass " +
                              std::to_string(pass);
    INT width = -1;
    ASSERT_TRUE(GetCharWidth32A(dc, c.byte, c.byte, &width)) << where;
    EXPECT_EQ(width, e.advance) << where;
    ABC abc{};
    ASSERT_TRUE(GetCharABCWidthsA(dc, c.byte, c.byte, &abc)) << where;
    EXPECT_EQ(abc.abcA, e.abc.abcA) << where;
    EXPECT_EQ(abc.abcB, e.abc.abcB) << where;
    EXPECT_EQ(abc.abcC, e.abc.abcC) << where;
    const char text[3] = {static_cast<char>(c.byte), static_cast<char>(c.byte), 0};
    SIZE ext{};
    ASSERT_TRUE(GetTextExtentPoint32A(dc, text, 2, &ext)) << where;
    EXPECT_EQ(ext.cx, 2 * e.advance) << where;
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    GLYPHMETRICS gm{};
    ASSERT_NE(GetGlyphOutlineA(dc, c.byte, GGO_METRICS, &gm, 0, nullptr, &identity), GDI_ERROR) << where;
    EXPECT_EQ(gm.gmCellIncX, e.advance) << where;
    EXPECT_EQ(gm.gmptGlyphOrigin.x, e.origin_x) << where;
  }

  std::vector<Measured> fonts_;
};

TEST_F(FontCacheTest, InterleavedFontsAnswerTheirOwnMetricsAgainAndAgain) {
  // Round robin: each character is measured in every font before the next
  // character, then everything again from the cache, in reverse order.
  for (const Char& c : kChars)
    for (size_t f = 0; f < fonts_.size(); ++f) Check(f, c, 1);
  for (size_t k = std::size(kChars); k-- > 0;)
    for (size_t f = fonts_.size(); f-- > 0;) Check(f, kChars[k], 2);
}

TEST_F(FontCacheTest, WholeRangesFromTheCacheEqualSingleCharacters) {
  // A range asked for after single characters (and the other way round
  // for the second font) gives the same widths as each one alone.
  for (size_t f : {size_t{2}, size_t{5}}) {
    HDC dc = *fonts_[f].dc;
    std::vector<INT> single(256);
    std::vector<ABC> abc_single(256);
    if (f == 2) {
      for (UINT c = 0; c < 256; ++c) {
        ASSERT_TRUE(GetCharWidth32A(dc, c, c, &single[c]));
        ASSERT_TRUE(GetCharABCWidthsA(dc, c, c, &abc_single[c]));
      }
    }
    std::vector<INT> range(256);
    std::vector<ABC> abc_range(256);
    ASSERT_TRUE(GetCharWidth32A(dc, 0, 255, range.data()));
    ASSERT_TRUE(GetCharABCWidthsA(dc, 0, 255, abc_range.data()));
    if (f != 2) {
      for (UINT c = 0; c < 256; ++c) {
        ASSERT_TRUE(GetCharWidth32A(dc, c, c, &single[c]));
        ASSERT_TRUE(GetCharABCWidthsA(dc, c, c, &abc_single[c]));
      }
    }
    for (UINT c = 0; c < 256; ++c) {
      EXPECT_EQ(range[c], single[c]) << f << " " << c;
      EXPECT_EQ(abc_range[c].abcA, abc_single[c].abcA) << f << " " << c;
      EXPECT_EQ(abc_range[c].abcB, abc_single[c].abcB) << f << " " << c;
      EXPECT_EQ(abc_range[c].abcC, abc_single[c].abcC) << f << " " << c;
      EXPECT_EQ(static_cast<int>(abc_range[c].abcA + abc_range[c].abcB) + abc_range[c].abcC, range[c]) << c;
    }
  }
}

TEST_F(FontCacheTest, OutlineMetricsAreEachFontsOwnAndAnsweredAlike) {
  for (int pass = 1; pass <= 2; ++pass) {
    for (size_t f = 0; f < fonts_.size(); ++f) {
      HDC dc = *fonts_[f].dc;
      const UINT size = GetOutlineTextMetricsA(dc, 0, nullptr);
      ASSERT_GT(size, sizeof(OUTLINETEXTMETRICA)) << f;
      std::vector<char> block(size);
      auto* otm = reinterpret_cast<OUTLINETEXTMETRICA*>(block.data());
      ASSERT_EQ(GetOutlineTextMetricsA(dc, size, otm), size) << f;
      TEXTMETRICA tm{};
      ASSERT_TRUE(GetTextMetricsA(dc, &tm));
      EXPECT_EQ(otm->otmSize, size) << f;
      EXPECT_EQ(otm->otmTextMetrics.tmHeight, tm.tmHeight) << f << " pass " << pass;
      EXPECT_EQ(otm->otmTextMetrics.tmAveCharWidth, tm.tmAveCharWidth) << f << " pass " << pass;
      const std::string file = kFonts[f].file;
      const std::string style = file.substr(file.find('-') + 1, file.find('.') - file.find('-') - 1);
      EXPECT_STREQ(block.data() + otm->otmpStyleName, style.c_str()) << f << " pass " << pass;
      // Too small a buffer takes the structure alone, without the names.
      std::vector<char> part(sizeof(OUTLINETEXTMETRICA) + 1, 'x');
      EXPECT_EQ(GetOutlineTextMetricsA(dc, static_cast<UINT>(part.size()),
                                       reinterpret_cast<OUTLINETEXTMETRICA*>(part.data())),
                sizeof(OUTLINETEXTMETRICA));
      EXPECT_EQ(part.back(), 'x');
    }
  }
}

}  // namespace
