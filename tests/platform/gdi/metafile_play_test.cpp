// Playing metafiles: a recorded metafile played back draws what the same
// calls draw directly, EnumMetaFile hands out the records with a handle
// table and stops when asked, and damaged metafiles enumerate nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gdi/dib_check.h"
#include "gdi_test_util.h"
#include "support/test_env.h"

namespace {

// The figures of the comparison: objects, state, lines, shapes, a DIB.
void DrawFigures(HDC dc) {
  // The pen and both brushes are selected out before they are deleted, so old_pen and old_brush
  // have to be kept until then.
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(200, 0, 0));
  HBRUSH brush = CreateHatchBrush(HS_CROSS, RGB(0, 0, 180));
  HGDIOBJ old_pen = SelectObject(dc, pen);
  HGDIOBJ old_brush = SelectObject(dc, brush);
  // The gaps of a hatch brush are painted in the background colour, so a lost SetBkColor would
  // show inside the rectangle and the ellipse.
  SetBkColor(dc, RGB(255, 255, 0));
  Rectangle(dc, 4, 4, 40, 30);
  Ellipse(dc, 44, 4, 76, 36);
  SelectObject(dc, old_brush);
  DeleteObject(brush);
  const POINT line[] = {{2, 60}, {30, 44}, {60, 70}, {78, 50}};
  Polyline(dc, line, 4);
  const POINT tri[] = {{10, 75}, {30, 95}, {2, 95}};
  HBRUSH solid = CreateSolidBrush(RGB(0, 160, 0));
  SelectObject(dc, solid);
  Polygon(dc, tri, 3);
  SelectObject(dc, old_brush);
  DeleteObject(solid);
  SelectObject(dc, old_pen);
  DeleteObject(pen);
  // The position is DC state that LineTo picks up, so a playback has to carry it from one record
  // to the next.
  MoveToEx(dc, 40, 80, nullptr);
  LineTo(dc, 76, 96);
  // A 2 by 2 bitmap stretched over 16 by 16 pixels.
  struct {
    BITMAPINFOHEADER h;
    uint32_t px[4];
  } dib{};
  dib.h.biSize = sizeof dib.h;
  // A positive height stores the bottom row first: px[0] and px[1], red and green, are the lower
  // half, blue and black the upper. At 32 bits there is no colour table, so the pixels follow the
  // header directly.
  dib.h.biWidth = 2, dib.h.biHeight = 2, dib.h.biPlanes = 1, dib.h.biBitCount = 32;
  dib.px[0] = 0xFF0000, dib.px[1] = 0x00FF00, dib.px[2] = 0x0000FF, dib.px[3] = 0x000000;
  // Each source pixel becomes 8 by 8, which puts blue at x 50 to 57 and y 70 to 77.
  StretchDIBits(dc, 50, 70, 16, 16, 0, 0, 2, 2, dib.px, reinterpret_cast<BITMAPINFO*>(&dib.h), DIB_RGB_COLORS,
                SRCCOPY);
}

// The null name keeps the metafile in memory. CloseMetaFile ends the DC, and the caller must
// delete the handle returned.
HMETAFILE Recorded() {
  HDC dc = CreateMetaFileA(nullptr);
  DrawFigures(dc);
  return CloseMetaFile(dc);
}

std::vector<uint8_t> Bits(HMETAFILE mf) {
  // With a null buffer the call returns the size needed, which the second call then fills.
  std::vector<uint8_t> b(GetMetaFileBitsEx(mf, 0, nullptr));
  GetMetaFileBitsEx(mf, static_cast<UINT>(b.size()), b.data());
  return b;
}

TEST(MetafilePlayTest, PlayedBackDrawsWhatTheCallsDraw) {
  gditest::MemoryDc direct(80, 100), played(80, 100);
  DrawFigures(direct);
  HMETAFILE mf = Recorded();
  ASSERT_NE(mf, nullptr);
  EXPECT_TRUE(PlayMetaFile(played, mf));
  const std::vector<uint32_t> want = qv::gdi::CopyPixels(direct), got = qv::gdi::CopyPixels(played);
  ASSERT_EQ(got.size(), want.size());
  size_t differ = 0, inked = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    differ += got[i] != want[i];
    inked += want[i] != 0xFFFFFF;
  }
  // A floor on the drawn pixels: without it two blank surfaces would count as equal.
  EXPECT_GT(inked, 1500u);
  EXPECT_EQ(differ, 0u);
  // Played into a scaled mapping, the picture scales with it.
  gditest::MemoryDc half(40, 50);
  // The mode has to come first, because the fixed modes ignore changes to the extents. DrawFigures
  // sets no mapping of its own, so the one set here holds throughout the play.
  SetMapMode(half, MM_ANISOTROPIC);
  SetWindowExtEx(half, 80, 100, nullptr);
  SetViewportExtEx(half, 40, 50, nullptr);
  EXPECT_TRUE(PlayMetaFile(half, mf));
  // GetPixel takes logical coordinates: (54, 74) is device pixel (27, 37), in the middle of the
  // blue quarter after halving.
  EXPECT_EQ(GetPixel(half, 54, 74), RGB(0, 0, 255)) << "the stretched bitmap's blue quarter, at half size";
  EXPECT_TRUE(DeleteMetaFile(mf));
}

// What Collect gathers over one enumeration, and when it should stop.
struct Seen {
  std::vector<uint16_t> functions;
  // Stays -1 when the callback has not run.
  int objects = -1;
  // The default lies beyond the number of records used here, so the enumeration runs to its end.
  size_t stop_after = 1000;
};

// The LPARAM carries a Seen pointer that must outlive the enumeration. Returning 0 stops it: with
// stop_after = 3 the third call finds 3 < 3 false, so that record is still collected.
int Collect(HDC, HANDLETABLE* table, METARECORD* record, int objects, LPARAM data) {
  auto* seen = reinterpret_cast<Seen*>(data);
  EXPECT_NE(table, nullptr);
  seen->objects = objects;
  seen->functions.push_back(record->rdFunction);
  return seen->functions.size() < seen->stop_after ? 1 : 0;
}

TEST(MetafilePlayTest, EnumeratesRecordsAndStopsWhenAsked) {
  HMETAFILE mf = Recorded();
  gditest::MemoryDc dc(10, 10);
  Seen all;
  EXPECT_TRUE(EnumMetaFile(dc, mf, Collect, reinterpret_cast<LPARAM>(&all)));
  const std::vector<uint8_t> b = Bits(mf);
  // The object count is the little-endian word at bytes 10 and 11 of the header.
  EXPECT_EQ(all.objects, b[10] | b[11] << 8) << "the handle table has the header's object count";
  ASSERT_GT(all.functions.size(), 10u);
  // CreatePen names no DC, so the pen can enter the recording only when it is selected.
  EXPECT_EQ(all.functions.front(), 0x02FA) << "the pen's create record first";
  // 0x0F43 is the StretchDIBits record, the last drawing call in DrawFigures.
  EXPECT_EQ(all.functions.back(), 0x0F43) << "the end record is not handed out";
  Seen three;
  three.stop_after = 3;
  EXPECT_FALSE(EnumMetaFile(dc, mf, Collect, reinterpret_cast<LPARAM>(&three)));
  EXPECT_EQ(three.functions.size(), 3u);
  // Collect would dereference its null data here, so this also relies on the callback not being
  // called.
  EXPECT_FALSE(EnumMetaFile(dc, nullptr, Collect, 0));
  DeleteMetaFile(mf);
}

// A small metafile: header, records, end; the header's object count 1.
std::vector<uint8_t> Metafile(const std::vector<std::vector<uint16_t>>& records) {
  // The nine header words: type, header size, version, total size in two words, object count,
  // largest record in two words, and an unused one.
  std::vector<uint16_t> w = {1, 9, 0x300, 0, 0, 1, 0, 0, 0};
  for (const auto& r : records) w.insert(w.end(), r.begin(), r.end());
  // The end record has just the three words that a record needs at least: two of size and function
  // 0.
  w.insert(w.end(), {3, 0, 0});
  // Sizes count 16-bit words, not bytes. A single pen record gives 9 + 8 + 3 = 20 words, or 40
  // bytes. Only the low word is filled, so the total must stay below 65536.
  w[3] = static_cast<uint16_t>(w.size());
  std::vector<uint8_t> b(w.size() * 2);
  // Copied as they lie in memory, which matches the little-endian format on a little-endian
  // machine.
  std::memcpy(b.data(), w.data(), b.size());
  return b;
}

TEST(MetafilePlayTest, DamagedMetafilesEnumerateNothing) {
  // Eight words: two of size, the function, the style, the width as x and y, and a colour of two
  // words.
  const std::vector<uint16_t> pen = {8, 0, 0x02FA, 0, 1, 0, 0, 0};
  const std::vector<uint16_t> select0 = {4, 0, 0x012D, 0};
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    // The answer expected from the check, the enumeration and the play. The header declares one
    // object slot, so index 0 is valid while 1 and 7 are not; sizes of 0 and 2 fall below the
    // three-word minimum, and a size of 0 would not move a walk forward at all.
    bool sound;
  } cases[] = {
      {"sound", Metafile({pen, select0, {4, 0, 0x012D, 0}}), true},
      {"unknown records are skipped", Metafile({{5, 0, 0x7777, 1, 2}, pen}), true},
      {"record of two words", Metafile({{2, 0, 0x0213}}), false},
      {"record of no words", Metafile({{0, 0, 0x0213}}), false},
      {"record past the end", Metafile({{400, 0, 0x0213, 1, 1}}), false},
      {"selected object past the table", Metafile({pen, {4, 0, 0x012D, 1}}), false},
      {"deleted object past the table", Metafile({{4, 0, 0x01F0, 7}}), false},
      {"select without its index", Metafile({{3, 0, 0x012D}}), false},
  };
  for (const Case& c : cases) {
    size_t size = 0;
    EXPECT_EQ(qv::gdi::CheckMetafileBits(c.bytes.data(), c.bytes.size(), &size), c.sound) << c.what;
    // A handle is made even for damaged records, so the refusal has to come when the metafile is
    // used.
    HMETAFILE mf = SetMetaFileBitsEx(static_cast<UINT>(c.bytes.size()), c.bytes.data());
    ASSERT_NE(mf, nullptr) << c.what;
    gditest::MemoryDc dc(10, 10);
    Seen seen;
    EXPECT_EQ(EnumMetaFile(dc, mf, Collect, reinterpret_cast<LPARAM>(&seen)) != FALSE, c.sound) << c.what;
    if (!c.sound) {
      // The refusal comes before the first callback: the case with a sound pen record ahead of its
      // bad select hands out nothing either.
      EXPECT_TRUE(seen.functions.empty()) << c.what;
    }
    // Only the sound cases must play; for damaged ones either result passes.
    EXPECT_TRUE(PlayMetaFile(dc, mf) || !c.sound) << c.what;
    DeleteMetaFile(mf);
  }
  // A total size beyond the bytes present makes no metafile at all.
  std::vector<uint8_t> b = Metafile({pen});
  // The header still says 20 words, 40 bytes, while 38 are passed.
  EXPECT_EQ(SetMetaFileBitsEx(static_cast<UINT>(b.size() - 2), b.data()), nullptr);
  EXPECT_FALSE(qv::gdi::CheckMetafileBits(b.data(), b.size() - 2, nullptr));
}

TEST(MetafilePlayTest, RecordsWithShortParametersAreRefused) {
  gditest::MemoryDc dc(20, 20);
  // HANDLETABLE ends in an array of handles, so a plain array of one slot can stand for a table of
  // one object.
  HGDIOBJ slots[1] = {nullptr};
  auto* table = reinterpret_cast<HANDLETABLE*>(slots);
  // Laid out like a METARECORD: size in words, function, then parameters, with room for 3 + 8 = 11
  // words.
  struct {
    uint32_t size;
    uint16_t function;
    uint16_t params[8];
  } r{};
  for (uint16_t function : {0x041B, 0x0324, 0x0538, 0x0521, 0x0A32, 0x0F43, 0x02FA, 0x02FB, 0x012D, 0x01F0}) {
    // Four words leave room for one parameter, too few for the drawing and create records. Select
    // and delete need no more than one, and fail because 40 is past the single slot.
    r.size = 4;
    r.function = function;
    r.params[0] = 40;  // counts and lengths that run past the record
    EXPECT_FALSE(PlayMetaFileRecord(dc, table, reinterpret_cast<METARECORD*>(&r), 1)) << std::hex << function;
  }
  // A refused create record must not leave a handle in the table.
  EXPECT_EQ(slots[0], nullptr);
  // A pen in the table, selected, then deleted.
  r = {};
  // The colour and style stay 0 from the reset; params[1] is the pen's width.
  r.size = 8, r.function = 0x02FA, r.params[1] = 1;
  EXPECT_TRUE(PlayMetaFileRecord(dc, table, reinterpret_cast<METARECORD*>(&r), 1));
  EXPECT_NE(slots[0], nullptr);
  r.size = 4, r.function = 0x012D, r.params[0] = 0;
  EXPECT_TRUE(PlayMetaFileRecord(dc, table, reinterpret_cast<METARECORD*>(&r), 1));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), slots[0]);
  // Size and index are kept from the select record. The slot must return to null, so that it
  // counts as free again.
  r.function = 0x01F0;
  EXPECT_TRUE(PlayMetaFileRecord(dc, table, reinterpret_cast<METARECORD*>(&r), 1));
  EXPECT_EQ(slots[0], nullptr);
}

TEST(MetafilePlayTest, RestoresOnlyTheStatesItSaved) {
  gditest::MemoryDc dc(40, 40);
  const int outer = SaveDC(dc);
  // Moved after the save, so the origin tells the states apart: 0 is the saved one, 5 the caller's
  // current one, 30 the metafile's.
  SetViewportOrgEx(dc, 5, 5, nullptr);
  // A restore of the caller's state, then a saved and restored one.
  const std::vector<uint16_t> restore_caller = {4, 0, 0x0127, 0xFFFF};
  const std::vector<uint16_t> save = {3, 0, 0x001E}, restore_own = {4, 0, 0x0127, 0xFFFF};
  const std::vector<uint16_t> origin = {5, 0, 0x020D, 30, 30};
  // The first restore must do nothing; the save, the move to 30 and the second restore cancel out.
  // The last one names level 1 outright, which is again the caller's. Honouring either outer
  // restore would leave the origin at 0.
  const std::vector<uint8_t> b = Metafile({restore_caller, save, origin, restore_own, {4, 0, 0x0127, 1}});
  HMETAFILE mf = SetMetaFileBitsEx(static_cast<UINT>(b.size()), b.data());
  EXPECT_TRUE(PlayMetaFile(dc, mf));
  POINT o{};
  GetViewportOrgEx(dc, &o);
  EXPECT_EQ(o.x, 5) << "the caller's state is not restored by the metafile";
  EXPECT_EQ(o.y, 5);
  EXPECT_TRUE(RestoreDC(dc, outer)) << "the caller's saved state is still there";
  GetViewportOrgEx(dc, &o);
  EXPECT_EQ(o.x, 0);
  DeleteMetaFile(mf);
}

// Metafiles of other programs (tests/data/wmf): sound, and played into a
// 200 by 200 view of their placeable box they draw inside it.
TEST(MetafilePlayTest, PlaysOtherProgramsMetafiles) {
  for (const char* name : {"editor_gvim", "editor_tablet", "office_dependencies"}) {
    SCOPED_TRACE(name);
    std::string file = qvtest::ReadFile(QV_TEST_SOURCE_DIR "/../../data/wmf/" + std::string(name) + ".wmf");
    // 40 bytes are the 22-byte placeable header and the 18-byte header after it.
    ASSERT_GT(file.size(), 40u);
    // The editor counts its placeable header into the total size, which
    // then runs past the bytes: such a metafile is refused as it is ...
    uint32_t total = 0;
    // The total size sits 6 bytes into the header proper. It is copied out because that offset
    // need not be aligned.
    std::memcpy(&total, file.data() + 22 + 6, 4);
    // The total is in words; widening it to 64 bits keeps the doubling from wrapping for a huge
    // value.
    if (uint64_t{total} * 2 > file.size() - 22) {
      EXPECT_FALSE(qv::gdi::CheckMetafileBits(file.data() + 22, file.size() - 22, nullptr));
      // ... and plays with the total of the bytes it has.
      total = static_cast<uint32_t>((file.size() - 22) / 2);
      std::memcpy(file.data() + 22 + 6, &total, 4);
    }
    const auto* b = reinterpret_cast<const uint8_t*>(file.data());
    // The box is stored as signed little-endian words, so the cast is needed for negative edges.
    auto s16 = [&](size_t at) { return static_cast<int16_t>(b[at] | b[at + 1] << 8); };
    const int left = s16(6), top = s16(8), right = s16(10), bottom = s16(12);
    size_t size = 0;
    ASSERT_TRUE(qv::gdi::CheckMetafileBits(b + 22, file.size() - 22, &size));
    HMETAFILE mf = SetMetaFileBitsEx(static_cast<UINT>(size), b + 22);
    ASSERT_NE(mf, nullptr);
    // Counted before the DC exists and compared after its scope has closed, so the DC's own
    // objects do not enter the difference.
    const int64_t objects = qv::gdi::LiveObjectCount();
    {
      gditest::MemoryDc dc(220, 220);
      SetMapMode(dc, MM_ANISOTROPIC);
      // Origin and extents together map the box onto device pixels 10 to 209 in both directions.
      SetWindowOrgEx(dc, left, top, nullptr);
      SetWindowExtEx(dc, right - left, bottom - top, nullptr);
      SetViewportOrgEx(dc, 10, 10, nullptr);
      SetViewportExtEx(dc, 200, 200, nullptr);
      EXPECT_TRUE(PlayMetaFile(dc, mf));
      const std::vector<uint32_t> px = qv::gdi::CopyPixels(dc);
      size_t inside = 0, outside = 0;
      for (size_t i = 0; i < px.size(); ++i) {
        // The bounds 8 to 211 allow two pixels beyond the view on each side, so a line's width on
        // the edge still counts as inside.
        const size_t x = i % 220, y = i / 220;
        if (px[i] == 0xFFFFFF) continue;
        (x >= 8 && x < 212 && y >= 8 && y < 212 ? inside : outside)++;
      }
      EXPECT_GT(inside, 500u);
      EXPECT_EQ(outside, 0u);
    }
    EXPECT_EQ(qv::gdi::LiveObjectCount(), objects) << "the played objects are deleted";
    DeleteMetaFile(mf);
  }
}

// A font's height is in the metafile's logical units: played into a tenth
// of the size, the text is a tenth as tall.
TEST(MetafilePlayTest, FontsTakeTheMappingOfThePlay) {
  if (!qv::gdi::FontsAvailable()) GTEST_SKIP() << "no fonts";
  HDC rec = CreateMetaFileA(nullptr);
  LOGFONTA lf{};
  // A negative height is the character height without internal leading: 200 units here, 20 pixels
  // at a tenth.
  lf.lfHeight = -200;
  std::strcpy(lf.lfFaceName, "Arial");
  HFONT font = CreateFontIndirectA(&lf);
  HGDIOBJ old = SelectObject(rec, font);
  TextOutA(rec, 100, 300, "HH", 2);
  SelectObject(rec, old);
  // The font is gone before the play, so the metafile must hold its description and not its
  // handle.
  DeleteObject(font);
  HMETAFILE mf = CloseMetaFile(rec);
  gditest::MemoryDc dc(100, 100);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 1000, 1000, nullptr);
  SetViewportExtEx(dc, 100, 100, nullptr);
  EXPECT_TRUE(PlayMetaFile(dc, mf));
  const std::vector<uint32_t> px = qv::gdi::CopyPixels(dc);
  // Both start outside the picture so that the first drawn pixel replaces them; with no ink,
  // bottom - top is -101 and the checks fail.
  int top = 100, bottom = -1;
  for (size_t i = 0; i < px.size(); ++i)
    if (px[i] != 0xFFFFFF) top = std::min(top, static_cast<int>(i / 100)), bottom = std::max(bottom, static_cast<int>(i / 100));
  // The point (100, 300) lands on (10, 30), and text hangs below its point by default.
  EXPECT_GE(top, 30) << "the text starts at its point";
  EXPECT_GT(bottom - top, 8);
  EXPECT_LT(bottom - top, 22) << "a 20-pixel font, not a 200-pixel one";
  DeleteMetaFile(mf);
}

TEST(PackedDibCheckTest, HeadersAndSizes) {
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colours[2];
    uint32_t rows[3];
  } dib{};
  // The negative height means rows from the top down and is reported as 3. Twenty 1-bit pixels
  // round up to 4 bytes, so three rows take 12, after 40 bytes of header and two 4-byte colours.
  dib.h.biSize = 40, dib.h.biWidth = 20, dib.h.biHeight = -3, dib.h.biPlanes = 1, dib.h.biBitCount = 1;
  qv::gdi::PackedDibLayout l;
  ASSERT_TRUE(qv::gdi::CheckPackedDib(&dib, sizeof dib, &l));
  EXPECT_EQ(l.header, 40u);
  EXPECT_EQ(l.table, 8u);
  EXPECT_EQ(l.image, 12u);
  EXPECT_EQ(l.height, 3);
  EXPECT_FALSE(qv::gdi::CheckPackedDib(&dib, sizeof dib - 1, nullptr)) << "a row short";
  // With SIZE_MAX the length cannot be the reason for a refusal, so just the header is judged;
  // with() depends on this.
  EXPECT_TRUE(qv::gdi::CheckPackedDib(&dib, SIZE_MAX, nullptr));
  // Applies one change to a fresh copy, so each refusal below has a single cause.
  auto with = [&](auto change) {
    auto d = dib;
    change(d);
    return qv::gdi::CheckPackedDib(&d, SIZE_MAX, nullptr);
  };
  EXPECT_FALSE(with([](auto& d) { d.h.biSize = 41; }));
  EXPECT_FALSE(with([](auto& d) { d.h.biWidth = 0; }));
  EXPECT_FALSE(with([](auto& d) { d.h.biHeight = 0; }));
  EXPECT_FALSE(with([](auto& d) { d.h.biBitCount = 3; }));
  EXPECT_FALSE(with([](auto& d) { d.h.biPlanes = 2; }));
  EXPECT_FALSE(with([](auto& d) { d.h.biCompression = 1; }));
  // One bit per pixel can address two colours, so three is too many.
  EXPECT_FALSE(with([](auto& d) { d.h.biClrUsed = 3; }));
  EXPECT_FALSE(with([](auto& d) { d.h.biWidth = 40000; }));
  // A core header: 3-byte colours.
  struct {
    BITMAPCOREHEADER h;
    RGBTRIPLE colours[16];
    uint32_t rows[2];
  } core{};
  // Size 12, 3 by 2 pixels, one plane, 4 bits. Sixteen 3-byte colours take 48 bytes; a 12-bit row
  // rounds up to 4 bytes, so two rows take 8.
  core.h = BITMAPCOREHEADER{12, 3, 2, 1, 4};
  ASSERT_TRUE(qv::gdi::CheckPackedDib(&core, sizeof core, &l));
  EXPECT_EQ(l.table, 48u);
  EXPECT_EQ(l.image, 8u);
}

}  // namespace
