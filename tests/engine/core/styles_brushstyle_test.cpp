// Brush styles, pattern lines and the brush-style INI section.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/brushstyle.h"
#include "core/heap_internal.h"
#include "modlx40.h"
#include "support/test_env.h"

namespace {

// Pi divided by 180. The INI section gives angles in degrees while pattern records hold radians,
// so expected angles are multiplied by this and read ones divided by it.
constexpr double kDegree = 0.017453292519943295;

struct Line {
  double angle, ox, oy, dx, dy;
  std::vector<double> dashes;
};

// Walks a style's list from its head, so the result is in list order, with the line added last at
// index 0. A style without pattern lines gives an empty vector.
std::vector<Line> Lines(TableRecord* table, int16_t id) {
  std::vector<Line> lines;
  BrushPatternRecord* it = nullptr;
  for (BrushPatternRecord* p = BrushStyleGetFirstPattern(table, id, &it); p;
       p = BrushStyleGetNextPattern(table, id, &it)) {
    Line l{};
    int32_t count = -1;
    // Eight is enough room: a pattern line keeps at most eight dashes, whatever count it was
    // given.
    double items[8];
    BrushPatternGetData(p, &l.angle, &l.ox, &l.oy, &l.dx, &l.dy, &count, items);
    l.dashes.assign(items, items + count);
    lines.push_back(l);
  }
  return lines;
}

// Rounded to whole degrees, so that the trip through radians leaves values that compare exactly
// with literals such as 45.
std::vector<double> Angles(TableRecord* table, int16_t id) {
  std::vector<double> angles;
  for (const Line& l : Lines(table, id)) angles.push_back(std::round(l.angle / kDegree));
  return angles;
}

// A stand-in brush-bitmap reader: any file name gives a 64-byte block.
void* SixtyFourBytes(const char*, int32_t* size) {
  *size = 64;
  // Taken from the engine's own allocator, because the style that receives the block frees it and
  // the live block counts include it.
  return MODLXNewEx(64);
}

// A drawing's brush-style table as the drawing constructor makes it, with
// "Solid" as id 1.
class BrushStyleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Counted before the table is made, so that TearDown can compare after the table and
    // everything in it has gone.
    live_ = qv::engine::heap::LiveBlocks();
    // The setter hands back the reader it replaces. Setting null and putting the old one back at
    // once is how the current reader is learned without changing it.
    saved_reader_ = qv::engine::SetBrushBitmapReader(nullptr);
    qv::engine::SetBrushBitmapReader(saved_reader_);
    table_ = TableNew("00000009_BrushStyles_", 32, 0x2102);
    ASSERT_NE(table_, nullptr);
    ASSERT_EQ(BrushStyleNew(table_, "Solid", 2), 1);
  }
  void TearDown() override {
    qv::engine::SetBrushBitmapReader(saved_reader_);
    // The styles go one by one before the table, so that what each one holds is freed too. The
    // iterator starts from 0 on each turn because the entry it last stood on has just been
    // removed.
    while (TableCount(table_)) {
      uintptr_t it = 0;
      BrushStyleDispose(table_, static_cast<int16_t>(TableEntryFirst(table_, &it)));
    }
    TableDispose(&table_);
    EXPECT_EQ(qv::engine::heap::LiveBlocks(), live_);
  }
  // Returns the loader's own answer: the number of times a vector style was started, 0 when there
  // were only hatches and bitmaps, or -1 when a malformed value ended the load.
  int32_t Load(const std::string& body) {
    std::string ini = qvtest::WriteFile(qvtest::NewTempDir("brushes") + "/host.ini",
                                        "[BrushStyle_Table]\n" + body);
    return BrushStyleTableLoadSectionFromINI(table_, ini.c_str(), "BrushStyle_Table");
  }
  TableRecord* table_ = nullptr;
  int64_t live_ = 0;
  qv::engine::BrushBitmapReader saved_reader_ = nullptr;
};

TEST_F(BrushStyleTest, ConsecutiveVectorKeysMakeOneStyleLastLineFirst) {
  // After "T,H" come the angle, the origin x and y, the offset dx and dy, the dash count and the
  // dashes. The third CROSS line therefore has angle 45, origin 0,0, offset 0.5,0.25 and the two
  // dashes 0.5 and -0.25.
  EXPECT_EQ(Load("None=W,H,1\n"
                 "Solid=W,H,1\n"
                 "CROSS=T,H,0,0,0,0,0.125,0\n"
                 "CROSS=T,H,90,1,2,0,0.125,0\n"
                 "CROSS=T,H,45,0,0,0.5,0.25,2,0.5,-0.25\n"),
            1);
  int16_t id = BrushStyleGetID(table_, "CROSS");
  ASSERT_GT(id, 1);
  // Flags 3 mark a style with pattern lines, 2 one with a hatch number and 0 one with a bitmap.
  EXPECT_EQ(BrushStyleGetFlags(table_, id), 3);
  std::vector<Line> lines = Lines(table_, id);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_DOUBLE_EQ(lines[0].angle, 45 * kDegree);
  EXPECT_EQ(lines[0].dx, 0.5);
  EXPECT_EQ(lines[0].dy, 0.25);
  EXPECT_EQ(lines[0].dashes, (std::vector<double>{0.5, -0.25}));
  EXPECT_DOUBLE_EQ(lines[1].angle, 90 * kDegree);
  EXPECT_EQ(lines[1].ox, 1);
  EXPECT_EQ(lines[1].oy, 2);
  EXPECT_TRUE(lines[2].dashes.empty());
  // "None" and "Solid" were skipped: Solid is still the plain hatch style.
  EXPECT_EQ(BrushStyleGetFlags(table_, 1), 2);
  EXPECT_EQ(BrushStyleGetID(table_, "None"), 0);
  EXPECT_EQ(TableCount(table_), 2);
}

TEST_F(BrushStyleTest, AKeyRepeatedAfterAnotherVectorKeyStartsItsStyleAgain) {
  // The keys form four runs: GRID, BRICK, GRID, BRICK. Each run counts as a style made, hence 4,
  // though only two names are added to the table. The second GRID run drops 0 and 90 and leaves
  // 30; the second BRICK run drops its 0 and leaves 45 before 60.
  EXPECT_EQ(Load("GRID=T,H,0,0,0,0,1,0\n"
                 "GRID=T,H,90,0,0,0,1,0\n"
                 "BRICK=T,H,0,0,0,0,2,0\n"
                 "GRID=T,H,30,0,0,0,1,0\n"
                 "BRICK=T,H,60,0,0,0,1,0\n"
                 "BRICK=T,H,45,0,0,0,1,0\n"),
            4);
  EXPECT_EQ(Angles(table_, BrushStyleGetID(table_, "GRID")), std::vector<double>{30});
  EXPECT_EQ(Angles(table_, BrushStyleGetID(table_, "BRICK")), (std::vector<double>{45, 60}));
  EXPECT_EQ(TableCount(table_), 3);
}

TEST_F(BrushStyleTest, KeysAreComparedInTheirFirst32Characters) {
  const std::string stem(32, 'S');
  // Both keys share the same 32 leading characters and differ only after them, so the second line
  // joins the first one's style instead of starting another.
  EXPECT_EQ(Load(stem + "one=T,H,10,0,0,0,1,0\n" + stem + "two=T,H,20,0,0,0,1,0\n"), 1);
  EXPECT_EQ(Angles(table_, BrushStyleGetID(table_, stem.c_str())),
            (std::vector<double>{20, 10}));
}

TEST_F(BrushStyleTest, BuiltInHatchesAndBitmapStyles) {
  EXPECT_EQ(Load("H1=W,H,1\nH2=W,H,2\nH3=W,H,3\nH4=W,H,4\nH5=W,H,5\nH6=W,H,6\n"
                 "H0=W,H,0\nH7=W,H,7\nQ=Q,H,1\nWX=W,X,1\nTX=T,X,0,0,0,0,1,0\n"
                 "PIC=W,B,brick.bmp\nPIC2=W,B,a.bmp,b.bmp\n"),
            0);
  // The hatch stored for INI number n stands at index n - 1: 1 becomes 3 and 6 becomes 1. Number 5
  // becomes 0, so for a hatch style an answer of 0 is a real value and does not mean that nothing
  // is set.
  const intptr_t hatches[] = {3, 4, 5, 2, 0, 1};
  for (int n = 1; n <= 6; ++n) {
    std::string name = "H" + std::to_string(n);
    int16_t id = BrushStyleGetID(table_, name.c_str());
    ASSERT_GT(id, 0) << name;
    EXPECT_EQ(BrushStyleGetFlags(table_, id), 2) << name;
    // A marker address that shows whether the call writes to the pointer: for a hatch style it
    // must not.
    void* out = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(BrushStyleGetBitmap(table_, id, &out), hatches[n - 1]) << name;
    EXPECT_EQ(out, reinterpret_cast<void*>(0x1234)) << name;  // left untouched
  }
  // Unknown letters, hatch numbers outside 1 to 6 and a bitmap value with an extra field are
  // passed over without ending the load, unlike the malformed values in the next test.
  for (const char* skipped : {"H0", "H7", "Q", "WX", "TX", "PIC2"})
    EXPECT_EQ(BrushStyleGetID(table_, skipped), 0) << skipped;
  // Only the exact "None" and "Solid" are skipped; "solid" reaches the
  // table, whose names ignore case, and so rewrites "Solid".
  EXPECT_EQ(Load("none=W,H,2\nsolid=W,H,3\n"), 0);
  int16_t none = BrushStyleGetID(table_, "none");
  ASSERT_GT(none, 1);
  EXPECT_EQ(BrushStyleGetBitmap(table_, none, nullptr), 4);
  EXPECT_EQ(BrushStyleGetBitmap(table_, 1, nullptr), 5);
  // The bitmap style is made; its file is refused, so it has no bitmap.
  int16_t pic = BrushStyleGetID(table_, "PIC");
  ASSERT_GT(pic, 0);
  EXPECT_EQ(BrushStyleGetFlags(table_, pic), 0);
  void* out = nullptr;
  EXPECT_EQ(BrushStyleGetBitmap(table_, pic, &out), 0);
  EXPECT_EQ(out, nullptr);
}

TEST_F(BrushStyleTest, MalformedValuesEndTheLoadAndKeepWhatWasRead) {
  // Too few fields, fewer dashes than the count announces, numbers too large for a double, an
  // empty key and a line without an equals sign.
  for (const char* bad : {"BAD=W\n", "BAD=W,H\n", "BAD=T,H,0,0,0,0\n", "BAD=T,H,0,0,0,0,1\n",
                          "BAD=T,H,0,0,0,0,1,2,0.5\n", "BAD=T,H,1e999,0,0,0,1,0\n",
                          "BAD=T,H,0,0,0,0,1,1,1e999\n", "=\n", "no equals sign\n"}) {
    // The bad line stands between good ones: those before it must stay, LATER must never be
    // reached, and BAD must not leave an empty style behind.
    EXPECT_EQ(Load(std::string("FIRST=T,H,0,0,0,0,1,0\nHATCH=W,H,2\n") + bad +
                   "LATER=T,H,0,0,0,0,1,0\n"),
              -1)
        << bad;
    EXPECT_GT(BrushStyleGetID(table_, "FIRST"), 0) << bad;
    EXPECT_GT(BrushStyleGetID(table_, "HATCH"), 0) << bad;
    EXPECT_EQ(BrushStyleGetID(table_, "LATER"), 0) << bad;
    EXPECT_EQ(BrushStyleGetID(table_, "BAD"), 0) << bad;
  }
}

TEST_F(BrushStyleTest, NegativeAndLargeDashCounts) {
  // A negative count is taken as no dashes, even with numbers following it; a count of 12 is cut
  // to the first eight.
  EXPECT_EQ(Load("NEG=T,H,0,0,0,0,1,-2,5,5\n"
                 "BIG=T,H,0,0,0,0,1,12,1,2,3,4,5,6,7,8,9,10,11,12\n"),
            2);
  EXPECT_TRUE(Lines(table_, BrushStyleGetID(table_, "NEG"))[0].dashes.empty());
  EXPECT_EQ(Lines(table_, BrushStyleGetID(table_, "BIG"))[0].dashes,
            (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));

  const double items[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // The same limits hold when a line is made directly, without the INI reader.
  for (int32_t count : {12, -1}) {
    BrushPatternRecord* line = BrushPatternNew(1, 2, 3, 4, 5, count, items);
    ASSERT_NE(line, nullptr);
    int32_t kept = -5;
    double out[8] = {};
    double angle = 0;
    BrushPatternGetData(line, &angle, nullptr, nullptr, nullptr, nullptr, &kept, out);
    EXPECT_EQ(kept, count < 0 ? 0 : 8);
    EXPECT_EQ(angle, 1);
    // This line was never added to a style, so it still belongs to the caller.
    MODLXDisposeEx(line);
  }
  BrushPatternGetData(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

TEST_F(BrushStyleTest, NamesAndIdsOfNone) {
  char buffer[16];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(BrushStyleGetName(table_, 0, buffer, sizeof buffer), 4);
  EXPECT_STREQ(buffer, "None");
  // Without a buffer the full length is still returned; with one too small, as below, the answer
  // is the number of characters that fitted before the terminator.
  EXPECT_EQ(BrushStyleGetName(table_, 0, nullptr, 0), 4);
  char small[3];
  EXPECT_EQ(BrushStyleGetName(table_, 0, small, sizeof small), 2);
  EXPECT_STREQ(small, "No");
  EXPECT_EQ(BrushStyleGetName(table_, 1, buffer, sizeof buffer), 5);
  EXPECT_STREQ(buffer, "Solid");
  EXPECT_EQ(BrushStyleGetName(nullptr, 1, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");

  // "None" is never a table entry's id, however the table is filled;
  // another spelling is looked up.
  int16_t none = BrushStyleNew(table_, "None", 2);
  ASSERT_GT(none, 1);
  EXPECT_EQ(BrushStyleGetID(table_, "None"), 0);
  EXPECT_EQ(BrushStyleGetID(table_, "none"), none);
  EXPECT_EQ(BrushStyleGetID(nullptr, "Solid"), 0);
  EXPECT_EQ(BrushStyleGetID(table_, "solid"), 1);
}

TEST_F(BrushStyleTest, PatternListsBelongToVectorStylesOnly) {
  int16_t vector = BrushStyleNew(table_, "LINES", 3);
  int16_t hatch = BrushStyleNew(table_, "HATCH", 2);
  int16_t bitmap = BrushStyleNew(table_, "PIC", 0);
  const double dash[1] = {1};
  BrushPatternRecord* a = BrushPatternNew(0, 0, 0, 0, 1, 1, dash);
  BrushPatternRecord* b = BrushPatternNew(1, 0, 0, 0, 1, 0, nullptr);
  EXPECT_EQ(BrushStyleAddPattern(table_, vector, a), 1);
  EXPECT_EQ(BrushStyleAddPattern(table_, vector, b), 1);
  BrushPatternRecord* c = BrushPatternNew(2, 0, 0, 0, 1, 0, nullptr);
  // A refused line is not taken over, so the same one can be offered twice and must then be freed
  // here. Lines accepted above belong to their style.
  EXPECT_EQ(BrushStyleAddPattern(table_, hatch, c), 0);
  EXPECT_EQ(BrushStyleAddPattern(table_, bitmap, c), 0);
  MODLXDisposeEx(c);

  // For a vector style the bitmap value is the head of its pattern list, here b, as it was added
  // last.
  EXPECT_EQ(BrushStyleGetBitmap(table_, vector, nullptr), reinterpret_cast<intptr_t>(b));
  // A junk iterator: the calls on a hatch style must not follow it, and must leave it null.
  BrushPatternRecord* it = reinterpret_cast<BrushPatternRecord*>(0x10);
  EXPECT_EQ(BrushStyleGetFirstPattern(table_, hatch, &it), nullptr);
  EXPECT_EQ(BrushStyleGetNextPattern(table_, hatch, &it), nullptr);
  EXPECT_EQ(it, nullptr);
  EXPECT_EQ(BrushStyleGetFirstPattern(table_, vector, nullptr), b);
  EXPECT_EQ(BrushStyleGetFirstPattern(table_, vector, &it), b);
  EXPECT_EQ(BrushStyleGetNextPattern(table_, vector, &it), a);
  EXPECT_EQ(BrushStyleGetNextPattern(table_, vector, &it), nullptr);

  // The style's own list handed back stays; a hatch number replaces it.
  EXPECT_EQ(BrushStyleSetBitmap(table_, vector, reinterpret_cast<intptr_t>(b)), 1);
  EXPECT_EQ(Lines(table_, vector).size(), 2u);
  int64_t before = qv::engine::heap::LiveBlocks();
  BrushStyleDataDispose(table_, vector);
  // Exactly the two pattern lines go; the style itself stays in the table with an empty list.
  EXPECT_EQ(qv::engine::heap::LiveBlocks(), before - 2);
  EXPECT_EQ(BrushStyleGetFirstPattern(table_, vector, &it), nullptr);

  // Making a style again under its name frees what it held.
  BrushStyleAddPattern(table_, vector, BrushPatternNew(0, 0, 0, 0, 1, 0, nullptr));
  EXPECT_EQ(BrushStyleNew(table_, "lines", 2), vector);
  EXPECT_EQ(qv::engine::heap::LiveBlocks(), before - 2);
  EXPECT_EQ(BrushStyleGetFlags(table_, vector), 2);
  EXPECT_EQ(BrushStyleGetBitmap(table_, vector, nullptr), 0);
}

TEST_F(BrushStyleTest, BitmapsComeThroughTheReaderAndAreOwnedByTheStyle) {
  int16_t pic = BrushStyleNew(table_, "PIC", 0);
  // For a style with flags 0 the value passed is a file name. The call answers 1 even when the
  // reader refuses the file, so success has to be judged by asking for the bitmap.
  EXPECT_EQ(BrushStyleSetBitmap(table_, pic, reinterpret_cast<intptr_t>("brick.bmp")), 1);
  EXPECT_EQ(BrushStyleGetBitmap(table_, pic, nullptr), 0);  // every file refused

  qv::engine::SetBrushBitmapReader(SixtyFourBytes);
  int64_t before = qv::engine::heap::LiveBlocks();
  EXPECT_EQ(BrushStyleSetBitmap(table_, pic, reinterpret_cast<intptr_t>("brick.bmp")), 1);
  void* block = nullptr;
  // The answer is the size in bytes that the reader reported, and the block itself comes back
  // through the pointer.
  EXPECT_EQ(BrushStyleGetBitmap(table_, pic, &block), 64);
  EXPECT_NE(block, nullptr);
  EXPECT_EQ(BrushStyleSetBitmap(table_, pic, reinterpret_cast<intptr_t>("tile.bmp")), 1);
  EXPECT_EQ(qv::engine::heap::LiveBlocks(), before + 1);  // the old bitmap went
  // A value of 0 clears the bitmap and frees its block.
  EXPECT_EQ(BrushStyleSetBitmap(table_, pic, 0), 1);
  EXPECT_EQ(qv::engine::heap::LiveBlocks(), before);
  EXPECT_EQ(BrushStyleGetBitmap(table_, pic, &block), 0);

  EXPECT_EQ(Load("TILE=W,B,tile.bmp\n"), 0);
  EXPECT_EQ(BrushStyleGetBitmap(table_, BrushStyleGetID(table_, "TILE"), nullptr), 64);
  EXPECT_EQ(BrushStyleSetBitmap(table_, 40, 0), 0);  // no such style
}

TEST_F(BrushStyleTest, AMissingFileOrSection) {
  // A missing file is an error, -1, while a file without the section merely yields 0 styles. The
  // CROSS key under the other section must not be picked up, so only "Solid" remains.
  EXPECT_EQ(BrushStyleTableLoadSectionFromINI(table_, "/nonexistent/host.ini", "BrushStyle_Table"),
            -1);
  std::string ini = qvtest::WriteFile(qvtest::NewTempDir("nosection") + "/host.ini",
                                      "[Layer_Table]\nCROSS=T,H,0,0,0,0,1,0\n");
  EXPECT_EQ(BrushStyleTableLoadSectionFromINI(table_, ini.c_str(), "BrushStyle_Table"), 0);
  EXPECT_EQ(TableCount(table_), 1);
}

}  // namespace
