// The metafile's palette records and colour mapping against the
// application's palette: LoadPalette 0 maps the file's colours to the
// nearest entry and leaves the palette alone; LoadPalette 1 takes colours
// as stored and lets the records animate, resize and replace the palette.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "gdi/gdi.h"
#include "modlx/app_palette.h"
#include "wmf_records.h"
#include "wmf_test_support.h"

namespace {

using wmftest::Metafile;
using namespace wmf;

using Entries = std::vector<PALETTEENTRY>;

// Builds GDI palettes from entry lists and reads them back, so that a test can compare the
// application's palette before and after a metafile is played. The fixture installs a known
// three-entry palette, and each test passes its load_palette value through Load to Play. Palettes
// are handled as raw GDI handles: whoever replaces the application's palette has to delete the one
// that is no longer used.
HPALETTE MakePalette(const Entries& e) {
  // LOGPALETTE already contains one entry, so the block is one entry larger than needed and is
  // never too small, even for an empty list.
  std::vector<uint8_t> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * e.size());
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = static_cast<WORD>(e.size());
  std::memcpy(block.data() + offsetof(LOGPALETTE, palPalEntry), e.data(), sizeof(PALETTEENTRY) * e.size());
  return CreatePalette(lp);
}

// Asks for the entry count with a null buffer first, then copies that many entries; a palette
// without entries gives an empty list.
Entries EntriesOf(HPALETTE p) {
  Entries out(GetPaletteEntries(p, 0, 0, nullptr));
  if (!out.empty()) GetPaletteEntries(p, 0, static_cast<UINT>(out.size()), out.data());
  return out;
}

// A palette block: the first word, the count, then the entries.
std::vector<uint8_t> PaletteBlock(uint16_t first, uint16_t count, const Entries& e) {
  std::vector<uint8_t> b;
  Metafile::Word(b, first);
  Metafile::Word(b, count);
  for (const PALETTEENTRY& x : e) b.insert(b.end(), {x.peRed, x.peGreen, x.peBlue, x.peFlags});
  return b;
}

// Gives each test an application palette whose first two entries are reserved and whose third is
// not. That difference shows which entries the palette records may change.
class WmfPaletteTest : public wmftest::ReaderTest {
 protected:
  void SetUp() override {
    palette_ = MakePalette({{0, 0, 0, PC_RESERVED}, {200, 0, 0, PC_RESERVED}, {0, 0, 200, 0}});
    ASSERT_NE(palette_, nullptr);
    AppSetPalette(d_.app, palette_);
  }
  void TearDown() override {
    // A record may have put another palette in place; that one is deleted here. The application's
    // handle is cleared before palette_ itself is deleted, so it never refers to a deleted object.
    if (HPALETTE now = AppGetPalette(d_.app); now != palette_) DeleteObject(now);
    AppSetPalette(d_.app, nullptr);
    DeleteObject(palette_);
  }
  ImportSettings Load(int32_t load) {
    ImportSettings s;
    s.load_palette = load;
    return s;
  }
  HPALETTE palette_ = nullptr;
};

TEST_F(WmfPaletteTest, ColoursMapToTheNearestEntryOnlyWithoutLoadPalette) {
  Metafile m;
  // A pen of RGB(190, 10, 0), a brush of RGB(10, 0, 180), a text colour of RGB(30, 0, 0).
  m.Rec(kCreatePenIndirect, {0, 0, 0, 190 | (10 << 8), 0}).Rec(kSelectObject, {0});
  m.Rec(kCreateBrushIndirect, {0, 10, 180, 0}).Rec(kSelectObject, {1});
  m.Rec(kSetTextColor, {30, 0}).Rec(kRectangle, {10, 10, 0, 0}).Raw(kTextOut, {1, 0, 'a', 0, 0, 0, 0, 0});
  struct Case {
    int32_t load;
    int32_t pen, brush, text;
  };
  // The nearest entry has the smallest distance: text colour (30, 0, 0) is 30 from black but 170
  // from (200, 0, 0), so it becomes black.
  for (const Case& c : {Case{0, RGB(200, 0, 0), RGB(0, 0, 200), RGB(0, 0, 0)},
                        Case{1, RGB(190, 10, 0), RGB(10, 0, 180), RGB(30, 0, 0)}}) {
    ASSERT_EQ(Play(m, Load(c.load)), 0) << c.load;
    ASSERT_EQ(Count(), 2) << c.load;
    EXPECT_EQ(GraphicGetPenColor(At(0)), c.pen) << c.load;
    EXPECT_EQ(GraphicGetBrushColor(At(0)), c.brush) << c.load;
    // A text graphic carries its text colour as its pen colour.
    EXPECT_EQ(GraphicGetPenColor(At(1)), c.text) << c.load;
  }
  // Without an application palette the colours stay as stored.
  AppSetPalette(d_.app, nullptr);
  ASSERT_EQ(Play(m, Load(0)), 0);
  EXPECT_EQ(GraphicGetPenColor(At(0)), RGB(190, 10, 0));
  // TearDown compares the application's palette with palette_, so the fixture's palette goes back
  // in.
  AppSetPalette(d_.app, palette_);
}

TEST_F(WmfPaletteTest, EveryPaletteRecordChangesThePaletteOnlyWithLoadPalette) {
  const Entries two = {{7, 7, 7, 0}, {9, 9, 9, 0}};
  struct Case {
    const char* what;
    Metafile file;
    int32_t result;
    // The application's palette afterwards: entry count and red bytes.
    std::vector<int> reds;
    bool replaced = false;
  };
  std::vector<Case> cases;
  // Returns a pointer into the vector, which the next push_back may invalidate. Each caller
  // therefore finishes adding records in the same statement.
  auto add = [&](const char* what, int32_t result, std::vector<int> reds, bool replaced = false) {
    cases.push_back({what, Metafile(), result, std::move(reds), replaced});
    return &cases.back().file;
  };
  // The block addresses entries 1 and 2. Entry 1 is reserved and takes red 7; entry 2 is not and
  // keeps red 0.
  add("entries set from 1 (only reserved entries change)", 0, {0, 7, 0})->Raw(kSetPalEntries, PaletteBlock(1, 2, two));
  add("animation from 0 for two", 0, {7, 9, 0})->Raw(kAnimatePalette, PaletteBlock(0, 2, two));
  // Index 3 is the first past the three entries: nothing changes, yet the file still plays without
  // error.
  add("animation from past the palette's end", 0, {0, 200, 0})->Raw(kAnimatePalette, PaletteBlock(3, 2, two));
  // The count promises three entries but the block holds two, so the record fails before any entry
  // is changed.
  add("entry count one past the record", kReadError, {0, 200, 0})->Raw(kAnimatePalette, PaletteBlock(0, 3, two));
  add("resize to 5", 0, {0, 200, 0, 0, 0})->Rec(kResizePalette, {5});
  add("resize to 0", kReadError, {0, 200, 0})->Rec(kResizePalette, {0});
  // Together with the case before, this fixes the accepted range of sizes at 1 to 256.
  add("resize to 257", kReadError, {0, 200, 0})->Rec(kResizePalette, {257});
  // For a created palette the first word is the version 0x300, not a start index. The palette
  // lands in object slot 0, and selecting it puts a new handle into the application.
  add("created and selected", 0, {7, 9}, true)
      ->Raw(kCreatePalette, PaletteBlock(0x300, 2, two))
      .Rec(kSelectPalette, {0});
  add("created and selected as an object", 0, {7, 9}, true)
      ->Raw(kCreatePalette, PaletteBlock(0x300, 2, two))
      .Rec(kSelectObject, {0});
  add("created with a count past the record", kReadError, {0, 200, 0})
      ->Raw(kCreatePalette, PaletteBlock(0x300, 3, two));
  add("created shorter than 8 bytes", kReadError, {0, 200, 0})->Rec(kCreatePalette, {0x300, 0});
  // Slot 0 holds a pen and slot 7 holds nothing, so neither selection reaches the palette.
  add("select-palette naming a pen", 0, {0, 200, 0})
      ->Rec(kCreatePenIndirect, {0, 0, 0, 0, 0})
      .Rec(kSelectPalette, {0})
      .Rec(kSelectPalette, {7});
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // With 1 the case's own expectation applies. With 0 even the malformed records give result 0.
    for (int32_t load : {1, 0}) {
      SCOPED_TRACE(load);
      // A fresh application palette for each run.
      HPALETTE fresh = MakePalette({{0, 0, 0, PC_RESERVED}, {200, 0, 0, PC_RESERVED}, {0, 0, 200, 0}});
      AppSetPalette(d_.app, fresh);
      const int32_t result = Play(c.file, Load(load));
      HPALETTE now = AppGetPalette(d_.app);
      const Entries e = EntriesOf(now);
      std::vector<int> reds;
      for (const PALETTEENTRY& x : e) reds.push_back(x.peRed);
      if (load) {
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(reds, c.reds);
        // Comparing handles tells a replaced palette from one changed in place, which the red
        // bytes alone cannot do.
        EXPECT_EQ(now != fresh, c.replaced);
      } else {
        // Without LoadPalette the records leave the palette alone.
        EXPECT_EQ(result, 0);
        EXPECT_EQ(reds, (std::vector<int>{0, 200, 0}));
        EXPECT_EQ(now, fresh);
      }
      // A replacement is deleted here because nothing else will do it. The fixture's palette is
      // put back before fresh is deleted, so the application never keeps a deleted handle.
      if (now != fresh) DeleteObject(now);
      AppSetPalette(d_.app, palette_);
      DeleteObject(fresh);
    }
  }
  // Without an application palette a resize still checks its size.
  AppSetPalette(d_.app, nullptr);
  struct Resize {
    int32_t size, result;
  };
  for (const Resize& r : {Resize{0, kReadError}, Resize{257, kReadError}, Resize{5, 0}}) {
    Metafile m;
    m.Rec(kResizePalette, {r.size});
    EXPECT_EQ(Play(m, Load(1)), r.result) << r.size;
  }
  AppSetPalette(d_.app, palette_);
}

}  // namespace
