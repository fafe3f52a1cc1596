// The pinned sans-serif face read with FreeType directly, as an oracle for
// the text engine's measurements (independent of the GDI layer).
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <gtest/gtest.h>

#include <string>

namespace qv::test {

constexpr const char* kPinnedSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

class FaceOracle {
 public:
  explicit FaceOracle(const char* file = kPinnedSans) {
    EXPECT_EQ(FT_Init_FreeType(&lib_), 0);
    EXPECT_EQ(FT_New_Face(lib_, file, 0, &face_), 0) << file;
  }
  ~FaceOracle() {
    if (face_) FT_Done_Face(face_);
    FT_Done_FreeType(lib_);
  }
  // usWinAscent + usWinDescent: the cell height in font units.
  long Cell() const {
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    return os2->usWinAscent + os2->usWinDescent;
  }
  // The width of a line in font units: the advances, less a negative left
  // bearing of the first character and a negative right bearing of the last.
  long InkWidth(const std::string& s) const {
    long w = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      FT_Load_Char(face_, static_cast<unsigned char>(s[i]), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
      const FT_Glyph_Metrics& m = face_->glyph->metrics;
      long a = m.horiBearingX, b = m.width, c = m.horiAdvance - a - b;
      w += b;
      if (i != 0 || a > 0) w += a;
      if (i + 1 != s.size() || c > 0) w += c;
    }
    return w;
  }
  FT_Face face() const { return face_; }

 private:
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
};

}  // namespace qv::test
