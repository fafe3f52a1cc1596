// Region fills: a region object's scans traced into closed outlines of
// pen-up points, one per run of touching intervals, with the current brush
// (META_PAINTREGION) or a named one (META_FILLREGION).
#include <gtest/gtest.h>

#include "wmf_records.h"
#include "wmf_test_support.h"

namespace {

using wmftest::Metafile;
using namespace wmf;

// One band of a region in device units: rows top to bottom and the x intervals covered there.
// RegionBlock writes xs.size() as the scan's count, so the count is of x values, not of pairs: {0,
// 5, 10, 15} is two intervals and a count of 4.
struct ScanSpec {
  int16_t top, bottom;
  std::vector<int16_t> xs;  // (left, right) pairs
  int trailing_delta = 0;   // a trailing count that disagrees
};

// META_CREATEREGION's parameters for the scans; `size_delta` makes its
// own size word lie.
std::vector<uint8_t> RegionBlock(const std::vector<ScanSpec>& scans, int size_delta = 0, int extra_scans = 0) {
  // Eleven header words. Word 5 is the number of scans; word 4 stays 0 until the scans are
  // appended, as it holds the length of the whole block.
  std::vector<int16_t> w = {0, 6, 0, 0, 0, static_cast<int16_t>(scans.size() + extra_scans), 0, 0, 0, 0, 0};
  for (const ScanSpec& s : scans) {
    w.push_back(static_cast<int16_t>(s.xs.size()));
    w.push_back(s.top);
    w.push_back(s.bottom);
    w.insert(w.end(), s.xs.begin(), s.xs.end());
    // The count is written again after the x values; any trailing_delta but 0 makes the two copies
    // differ.
    w.push_back(static_cast<int16_t>(s.xs.size() + s.trailing_delta));
  }
  // Bytes, header included: one scan with one interval is 11 + 6 = 17 words, so 34 goes here.
  w[4] = static_cast<int16_t>(2 * w.size() + size_delta);
  std::vector<uint8_t> b;
  for (int16_t x : w) Metafile::Word(b, static_cast<uint16_t>(x));
  return b;
}

class WmfRegionTest : public wmftest::ReaderTest {
 protected:
  // True when no vertex has its pen down, which also holds for a graphic without vertices; callers
  // check the vertex count or the points separately.
  static bool AllPenUp(GraphicRecord* g) {
    for (int32_t i = 0; i < GraphicVertexCount(g, 0, -1); ++i)
      if (VertexGetFlags(GraphicVertexAt(g, i)) & VERTEX_PEN_DOWN) return false;
    return true;
  }
  // Plays the region (object 0) painted, then a rectangle.
  int32_t Paint(const std::vector<ScanSpec>& scans) {
    // The region is the first object created, so it gets index 0, which the paint record names.
    Metafile m;
    m.Raw(kCreateRegion, RegionBlock(scans)).Rec(kPaintRegion, {0});
    return Play(m);
  }
};

using P = std::vector<std::pair<double, double>>;

TEST_F(WmfRegionTest, OneRectangleIsOneClosedOutlineWithoutVisibleEdges) {
  Metafile m;
  m.Raw(kCreateRegion, RegionBlock({{0, 10, {0, 20}}})).Rec(kPaintRegion, {0}).Rec(kRectangle, {5, 5, 0, 0});
  ASSERT_EQ(Play(m), 0);
  ASSERT_EQ(Count(), 2);
  // Device y grows downwards and the drawing's y upwards, so rows 0 to 10 become y 0 to -10. The
  // first point is repeated at the end.
  EXPECT_EQ(Points(At(0)), (P{{0, -10}, {0, 0}, {20, 0}, {20, -10}, {0, -10}}));
  EXPECT_TRUE(AllPenUp(At(0)));
  EXPECT_NE(GraphicGetClosed(At(0)), 0);
  // The rectangle after it keeps its visible outline.
  EXPECT_FALSE(AllPenUp(At(1)));
}

TEST_F(WmfRegionTest, OutlinesFollowTheRunsOfTouchingIntervals) {
  struct Case {
    const char* what;
    std::vector<ScanSpec> scans;
    // Each interval in an outline adds four points and the closing point adds one: a U has three
    // intervals, so 3 * 4 + 1 = 13. Corners in a straight side are kept, which is why two equal
    // stacked scans give 9 and not 5.
    std::vector<int32_t> points;  // per outline, with the closing point
  };
  const Case cases[] = {
      {"two rectangles side by side", {{0, 10, {0, 5, 10, 15}}}, {5, 5}},
      {"a rectangle over two scans", {{0, 5, {0, 10}}, {5, 10, {0, 10}}}, {9}},
      {"a gap between scans starts again", {{0, 5, {0, 10}}, {6, 10, {0, 10}}}, {5, 5}},
      {"a U: one outline splitting into two columns", {{0, 5, {0, 10}}, {5, 10, {0, 3, 7, 10}}}, {13}},
      {"an upturned U: two outlines merged", {{0, 5, {0, 3, 7, 10}}, {5, 10, {0, 10}}}, {13}},
      {"an interval touching nothing ends its outline", {{0, 5, {0, 3}}, {5, 10, {7, 10}}}, {5, 5}},
      {"touching counts as overlap", {{0, 5, {0, 3}}, {5, 10, {3, 6}}}, {9}},
      {"an empty scan ends everything", {{0, 5, {0, 3}}, {5, 6, {}}, {6, 10, {0, 3}}}, {5, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Paint(c.scans), 0);
    std::vector<int32_t> got;
    for (int32_t i = 0; i < Count(); ++i) {
      got.push_back(GraphicVertexCount(At(i), 0, -1));
      EXPECT_TRUE(AllPenUp(At(i)));
    }
    // Comparing whole vectors checks the number of outlines as well as the points of each.
    EXPECT_EQ(got, c.points);
  }
}

TEST_F(WmfRegionTest, FillRegionUsesTheNamedBrushAndGivesTheCurrentOneBack) {
  Metafile m;
  // The colour takes two words, low one first: 0x40 in the low word is red, 0x80 in the high word
  // below gives 0x800000.
  m.Rec(kCreateBrushIndirect, {0, 0x40, 0, 0}).Rec(kSelectObject, {0});   // current: red 0x40
  m.Rec(kCreateBrushIndirect, {0, 0, 0x80, 0});                           // object 1: blue 0x80
  m.Raw(kCreateRegion, RegionBlock({{0, 10, {0, 20}}}));                   // object 2
  // The region comes first, then the brush. The rectangle drawn next shows which brush is current
  // after the fill.
  m.Rec(kFillRegion, {2, 1}).Rec(kRectangle, {5, 5, 0, 0});
  // An index beyond the table, a brush given as the region, and a brush painted as a region: each
  // record is skipped without an error, so the count stays at two.
  m.Rec(kFillRegion, {2, 0x7777}).Rec(kFillRegion, {1, 1}).Rec(kPaintRegion, {0});  // name nothing
  ASSERT_EQ(Play(m), 0);
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(GraphicGetBrushColor(At(0)), 0x800000);
  EXPECT_EQ(GraphicGetBrushColor(At(1)), 0x40);
}

TEST_F(WmfRegionTest, RegionsWhoseCountsDisagreeWithTheirData) {
  struct Case {
    const char* what;
    std::vector<uint8_t> block;
    int32_t result;
    int32_t outlines;
  };
  // The block is 19 words, 38 bytes. Dropping four bytes removes the last x and the trailing
  // count, while the scan still announces four x values.
  std::vector<uint8_t> cut = RegionBlock({{0, 10, {0, 20, 30, 40}}});
  cut.resize(cut.size() - 4);
  // Byte 8 is the low byte of the size word. Setting it to 34 makes the size agree again, so the
  // reader gets past that check and fails on the interval count instead.
  cut[8] = static_cast<uint8_t>(cut.size());
  const Case cases[] = {
      {"own size word differs", RegionBlock({{0, 10, {0, 20}}}, 2), kLoadError, 0},
      {"scan count past the data", RegionBlock({{0, 10, {0, 20}}}, 0, 1), kReadError, 0},
      {"interval count past the data", cut, kReadError, 0},
      {"trailing count differs: the scans stop there",
       RegionBlock({{0, 5, {0, 20}}, {5, 10, {0, 20}, 2}, {10, 15, {0, 20}}}), 0, 1},
      {"no scans", RegionBlock({}), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Metafile m;
    m.Raw(kCreateRegion, c.block).Rec(kPaintRegion, {0});
    // Lying size or count words fail the whole read, while a differing trailing count or an empty
    // region still returns 0.
    ASSERT_EQ(Play(m), c.result);
    EXPECT_EQ(Count(), c.outlines);
  }
}

}  // namespace
