// Files of older versions, made by writing a drawing and patching the
// version word of its header: every repair driven by the header version
// flags alone, with its edge cases (the old flag word; the 50-byte curve
// block, other lengths left alone; the curve type; arrows raised by 3, 0
// kept; Bezier handles of open and closed curves; repeated points and
// segments without length; user property sets converting nothing; single
// nested groups flattened only at 624; linear dimensions turned in the main
// tree, the property trees and the blocks; bitmap styles dropped) and a
// 656 file getting none.  The files are the fuzz target's seeds of older
// versions (QVW_WRITE_SEEDS=1 rewrites them).
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "old_file_repairs.h"
#include "older_files_fixture.h"

namespace oldfiles {
namespace {

constexpr uint32_t kCurrent = 0x1;  // the current layout, doubles
constexpr uint32_t k30 = 0x101;

class OldFilesTest : public OlderFilesTest {
 protected:
  // The drawing written in the current layout (its values exactly as in
  // memory) and given the version.
  Bytes OldFile(uint16_t version) { return WithVersion(Save(kCurrent), version); }
  // The first graphic read back, and the one of a kind's method.
  GraphicRecord* FirstBack() {
    auto all = Children(Root(back_));
    return all.empty() ? nullptr : all[0];
  }
  GraphicRecord* AddData(GraphicRecord* g, const Bytes& bytes) {
    GraphicRecord* c = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_DATA, nullptr, 1);
    void* data = MODLXNewEx(static_cast<int32_t>(bytes.size()));
    std::memcpy(data, bytes.data(), bytes.size());
    MODLXDisposeEx(GraphicSetKindData(c, data, static_cast<int32_t>(bytes.size())));
    GraphicAdd(g, c);
    return c;
  }
  static Bytes PropertySet() {
    Bytes b(40, 0);
    const uint8_t head[8] = {0xEF, 0xFF, 0xFF, 0xFF, 'P', 'S', 'E', 'C'};
    std::memcpy(b.data(), head, 8);
    return b;
  }
  // An old curve block: size 50, three entries {id, value offset, type 18, value}.
  static Bytes OldCurveBlock(uint16_t segments, uint16_t frame, uint16_t type) {
    Bytes b(50, 0);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
    put32(0, 50);
    put32(4, 3);
    const uint16_t values[3] = {segments, frame, type};
    for (uint32_t n = 1; n <= 3; ++n) {
      const size_t at = 8 + (n - 1) * 14;
      put32(at, n);
      put32(at + 4, static_cast<uint32_t>(at + 8));
      put32(at + 8, 18);
      std::memcpy(&b[at + 12], &values[n - 1], 2);
    }
    return b;
  }
  ::testing::AssertionResult SamePoints(GraphicRecord* g, const std::vector<std::pair<double, double>>& want) {
    std::vector<P> got = Points(g);
    if (got.size() != want.size())
      return ::testing::AssertionFailure() << got.size() << " points, expected " << want.size();
    for (size_t i = 0; i < got.size(); ++i)
      if (std::fabs(got[i].x - want[i].first) > 1e-9 || std::fabs(got[i].y - want[i].second) > 1e-9)
        return ::testing::AssertionFailure() << "point " << i << " is (" << got[i].x << ", " << got[i].y << ")";
    return ::testing::AssertionSuccess();
  }
  static std::vector<bool> HandleMarks(GraphicRecord* g) {
    std::vector<bool> out;
    for (const P& p : Points(g)) out.push_back((p.flags & kHandle) != 0);
    return out;
  }
};

TEST_F(OldFilesTest, TheOldFlagWordGivesHatchCrossAndWinding) {
  qvw::NativeFileContext c;
  c.drawing = drawing_;
  ASSERT_EQ(qvw::MakeCoderState(c, 0), 0);
  const uint32_t v = qvw::ConvertOldFlagWord(c, 1u | (1u << 17) | (1u << 19));
  EXPECT_EQ(v, 1u | 0x20000000u | 0x40000000u);
  EXPECT_EQ(GraphicGetHatchCross(c.scratch_graphic), 1);
  EXPECT_EQ(GraphicGetBrushWinding(c.scratch_graphic), 1);
  EXPECT_EQ(qvw::ConvertOldFlagWord(c, 0x1F << 17) & (0x1Fu << 17), 0u);  // bits 17 to 21 cleared
  EXPECT_EQ(GraphicGetHatchCross(c.scratch_graphic), 3);
  qvw::FreeCoderState(c);

  // Through a file: the 3.0 writer's word, read as a 630 file.
  GraphicRecord* g = Poly({{0, 0}, {1, 0}, {1, 1}});
  GraphicSetHatchCross(g, 2);
  GraphicSetBrushWinding(g, 1);
  ASSERT_EQ(Load(WithVersion(Save(k30), 630)), 0);
  ASSERT_NE(FirstBack(), nullptr);
  EXPECT_EQ(GraphicGetHatchCross(FirstBack()), 2);
  EXPECT_EQ(GraphicGetBrushWinding(FirstBack()), 1);
  EXPECT_EQ(prGraphicGetFlags(FirstBack()) & (0x1Fu << 17), 0u);
}

TEST_F(OldFilesTest, AFiftyByteCurveBlockBecomesCurrentOtherLengthsStay) {
  GraphicRecord* curve = Poly({{0, 0}, {3, 0}, {3, 3}}, curve_);
  AddData(curve, OldCurveBlock(12, 1, 1));
  GraphicRecord* odd = Poly({{0, 0}, {3, 0}, {3, 3}}, curve_);
  Bytes odd_block = OldCurveBlock(12, 1, 1);
  odd_block.resize(60);
  AddData(odd, odd_block);
  ASSERT_EQ(Load(OldFile(640)), 0);
  auto back = Children(Root(back_));
  ASSERT_EQ(back.size(), 2u);
  auto data = DataChildren(back[0]);
  ASSERT_EQ(data.size(), 1u);
  ASSERT_EQ(GraphicGetKindDataLength(data[0]), 78);
  const Bytes old = OldCurveBlock(12, 1, 1);
  // The old bytes lie over the new block (the type value then swapped).
  EXPECT_EQ(std::memcmp(GraphicGetKindDataBytes(data[0]), old.data(), 48), 0);
  EXPECT_EQ(Get(back[0], 1), 12);
  EXPECT_EQ(Get(back[0], 2), 1);
  EXPECT_EQ(Get(back[0], 3), 0);  // the old Bezier value, swapped
  EXPECT_EQ(Get(back[0], 4), 1);  // the later entries keep their defaults
  EXPECT_EQ(Get(back[0], 5), 1);
  auto odd_data = DataChildren(back[1]);
  ASSERT_EQ(odd_data.size(), 1u);
  EXPECT_EQ(GraphicGetKindDataLength(odd_data[0]), 60);
  // A current file keeps the 50 bytes as they are.
  DrawingDispose(&back_);
  back_ = NewDrawing();
  ASSERT_EQ(Load(Save(kCurrent)), 0);
  EXPECT_EQ(GraphicGetKindDataLength(DataChildren(FirstBack())[0]), 50);
}

TEST_F(OldFilesTest, OldBezierCurvesGetCatmullRomHandles) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, double>> points;
    bool closed;
    std::vector<std::pair<double, double>> want;
  };
  const double t = 4.0 / 3, e = 8.0 / 3, s = 16.0 / 3;
  const Case cases[] = {
      {"open", {{0, 0}, {3, 0}, {3, 3}}, false, {{0, 0}, {2, 0}, {2, -1}, {3, 0}, {4, 1}, {3, 1}, {3, 3}}},
      {"repeated point", {{0, 0}, {3, 0}, {3, 0}, {3, 3}}, false,
       {{0, 0}, {2, 0}, {2, -1}, {3, 0}, {4, 1}, {3, 1}, {3, 3}}},
      {"closed",
       {{0, 0}, {4, 0}, {4, 4}, {0, 0}},
       true,
       {{0, 0}, {0, -t}, {e, -t}, {4, 0}, {s, t}, {s, 4}, {4, 4}, {e, 4}, {0, t}, {0, 0}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    GraphicRecord* curve = Poly(k.points, curve_);
    GraphicSetClosed(curve, k.closed ? 1 : 0);
    Set(curve, 3, 0);  // the old numbering: 0 was Bezier
    ASSERT_EQ(Load(OldFile(640)), 0);
    GraphicRecord* back = FirstBack();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Get(back, 3), 1);
    EXPECT_TRUE(SamePoints(back, k.want));
    std::vector<bool> marks = HandleMarks(back);
    for (size_t i = 0; i < marks.size(); ++i) EXPECT_EQ(marks[i], i % 3 != 0) << i;
    // Handles start from the knot's flags, gain 0x1800 and lose 0x61.
    EXPECT_EQ(Points(back)[1].flags, (0xF2u | 0x1800u) & ~0x61u);
    EXPECT_EQ(Points(back)[4].flags, (0xF3u | 0x1800u) & ~0x61u);
    GraphicDispose(&curve);
    DrawingDispose(&back_);
    back_ = NewDrawing();
  }
}

TEST_F(OldFilesTest, ASegmentWithoutLengthGetsItsHandlesOnItsKnots) {
  GraphicRecord* curve = Poly({{0, 0}, {3, 0}}, curve_);
  VertexRecord* v = VertexNewEx(3, 5e-8, 1);  // not equal, but within 1e-7 in x and y
  GraphicVertexAdd(curve, v);
  VertexSet(v, 3, 3, 0);
  GraphicVertexAdd(curve, v);
  VertexDispose(&v);
  Set(curve, 3, 0);
  ASSERT_EQ(Load(OldFile(640)), 0);
  GraphicRecord* back = FirstBack();
  ASSERT_NE(back, nullptr);
  std::vector<P> p = Points(back);
  ASSERT_EQ(p.size(), 10u);  // four knots, 2 * (4 - 1) handles
  std::vector<bool> marks = HandleMarks(back);
  for (size_t i = 0; i < marks.size(); ++i) EXPECT_EQ(marks[i], i % 3 != 0) << i;
  EXPECT_EQ(p[4].x, p[3].x);  // the pair of the short segment lies on its knots
  EXPECT_EQ(p[4].y, p[3].y);
  EXPECT_EQ(p[5].x, p[6].x);
  EXPECT_EQ(p[5].y, p[6].y);
}

TEST_F(OldFilesTest, OldCurveTypeOneBecomesZeroWithItsVerticesUnchanged) {
  GraphicRecord* curve = Poly({{0, 0}, {3, 0}, {3, 3}}, curve_);
  Set(curve, 3, 1);
  ASSERT_EQ(Load(OldFile(640)), 0);
  ASSERT_NE(FirstBack(), nullptr);
  EXPECT_EQ(Get(FirstBack(), 3), 0);
  EXPECT_TRUE(SamePoints(FirstBack(), {{0, 0}, {3, 0}, {3, 3}}));
}

TEST_F(OldFilesTest, ArrowheadKindsAreRaisedByThreeAndZeroStays) {
  GraphicRecord* dim = Poly({{0, 0}, {10, 0}}, dim_ang_);
  Set(dim, 4, 2);
  Set(dim, 5, 0);
  ASSERT_EQ(Load(OldFile(640)), 0);
  ASSERT_NE(FirstBack(), nullptr);
  EXPECT_EQ(Get(FirstBack(), 4), 5);
  EXPECT_EQ(Get(FirstBack(), 5), 0);
}

TEST_F(OldFilesTest, AUserPropertySetConvertsNothingAgain) {
  GraphicRecord* dim = Poly({{0, 0}, {10, 0}}, dim_ang_);
  Set(dim, 4, 2);
  AddData(dim, PropertySet());
  // A curve whose property set comes first: no default block is made ahead
  // of the file's own.
  GraphicRecord* curve = Poly({{0, 0}, {3, 0}, {3, 3}}, curve_);
  AddData(curve, PropertySet());
  Set(curve, 3, 1);
  ASSERT_EQ(DataChildren(curve).size(), 2u);
  ASSERT_EQ(Load(OldFile(640)), 0);
  auto back = Children(Root(back_));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(Get(back[0], 4), 5);  // raised once
  EXPECT_EQ(DataChildren(back[1]).size(), 2u);
  EXPECT_EQ(Get(back[1], 3), 0);  // swapped once
  EXPECT_TRUE(SamePoints(back[1], {{0, 0}, {3, 0}, {3, 3}}));
}

TEST_F(OldFilesTest, SingleNestedGroupsAreFlattenedOnlyAt624) {
  GraphicRecord* outer = Poly({});
  GraphicRecord* inner = Poly({}, 0, outer);
  Poly({{0, 0}, {1, 1}}, 0, inner);
  Poly({{2, 2}, {3, 3}}, 0, inner);
  GraphicSetLayer(outer, 0);
  GraphicSetLayer(inner, 0);
  struct Case {
    uint16_t version;
    bool flattened;
  };
  for (const Case& k : {Case{624, true}, Case{630, false}, Case{616, false}, Case{600, false}, Case{656, false}}) {
    SCOPED_TRACE(k.version);
    DrawingDispose(&back_);
    back_ = NewDrawing();
    ASSERT_EQ(Load(WithVersion(Save(k30), k.version)), 0);
    auto top = Children(Root(back_));
    ASSERT_EQ(top.size(), 1u);
    auto below = Children(top[0]);
    if (k.flattened) {
      EXPECT_EQ(below.size(), 2u);  // the inner group is now under the root
      EXPECT_EQ(GraphicGetLayer(top[0]), 1);
    } else {
      ASSERT_EQ(below.size(), 1u);
      EXPECT_EQ(Children(below[0]).size(), 2u);
    }
  }
}

TEST_F(OldFilesTest, LinearDimensionsAreTurnedEverywhereAt624AndBelow) {
  Poly({{0, 0}, {10, 0}}, dim_lin_);
  Poly({{0, 0}, {10, 0}}, dim_ang_);  // other dimension kinds stay
  GraphicRecord* tree = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicRecord* in_tree = Poly({{1, 1}, {4, 1}}, dim_lin_, tree);
  (void)in_tree;
  ASSERT_NE(BlocksAddBlock(DrawingGetPropertyTrees(drawing_), "Dims", tree), 0);
  GraphicRecord* block = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  Poly({{0, 0}, {0, 5}}, dim_lin_, block);
  ASSERT_NE(BlocksAddBlock(BlocksFromDrawing(drawing_), "DimBlock", block), 0);
  for (uint16_t version : {624, 616, 630}) {
    SCOPED_TRACE(version);
    DrawingDispose(&back_);
    back_ = NewDrawing();
    ASSERT_EQ(Load(WithVersion(Save(k30), version)), 0);
    const bool turned = version <= 624;
    auto top = Children(Root(back_));
    ASSERT_EQ(top.size(), 2u);
    EXPECT_TRUE(SamePoints(top[0], turned ? std::vector<std::pair<double, double>>{{10, 10}, {10, 0}}
                                          : std::vector<std::pair<double, double>>{{0, 0}, {10, 0}}));
    EXPECT_TRUE(SamePoints(top[1], {{0, 0}, {10, 0}}));
    auto* t = reinterpret_cast<GraphicRecord*>(
        TableEntryGetData(DrawingGetPropertyTrees(back_), PropertyTreeGetID(back_, "Dims")));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(Children(t).size(), 1u);
    EXPECT_TRUE(SamePoints(Children(t)[0], turned ? std::vector<std::pair<double, double>>{{4, 4}, {4, 1}}
                                                  : std::vector<std::pair<double, double>>{{1, 1}, {4, 1}}));
    GraphicRecord* b = BlockGetGraphic(BlocksFromDrawing(back_), BlocksFindBlock(BlocksFromDrawing(back_), "DimBlock"));
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(Children(b).size(), 1u);
    EXPECT_TRUE(SamePoints(Children(b)[0], turned ? std::vector<std::pair<double, double>>{{-5, 5}, {0, 5}}
                                                  : std::vector<std::pair<double, double>>{{0, 0}, {0, 5}}));
  }
}

TEST_F(OldFilesTest, BitmapStylesAreDroppedAt624AndBelow) {
  TableRecord* brushes = DrawingGetTable(drawing_, "_BrushStyles_");
  int16_t pic = BrushStyleNew(brushes, "Pic", 0);
  const uint8_t px[4] = {1, 2, 3, 4};
  BrushStyleSetBitmapData(brushes, pic, px, 4);
  for (uint16_t version : {630, 624, 600}) {
    DrawingDispose(&back_);
    back_ = NewDrawing();
    ASSERT_EQ(Load(WithVersion(Save(k30), version)), 0);
    EXPECT_EQ(BrushStyleGetID(DrawingGetTable(back_, "_BrushStyles_"), "Pic") != 0, version > 624) << version;
  }
}

TEST_F(OldFilesTest, ACurrentFileGetsNoneOfTheRepairs) {
  GraphicRecord* curve = Poly({{0, 0}, {3, 0}, {3, 3}}, curve_);
  Set(curve, 3, 1);
  GraphicRecord* old_block = Poly({{0, 0}, {3, 0}, {3, 3}}, curve_);
  AddData(old_block, OldCurveBlock(12, 1, 0));
  GraphicRecord* dim = Poly({{0, 0}, {10, 0}}, dim_lin_);
  Set(dim, 4, 2);
  GraphicRecord* outer = Poly({});
  Poly({{0, 0}, {1, 1}}, 0, Poly({}, 0, outer));
  qvw::HeaderVersionFlags flags = 99;
  ASSERT_EQ(Load(Save(kCurrent), 7, nullptr, &flags), 0);
  EXPECT_EQ(flags, 0u);
  auto back = Children(Root(back_));
  ASSERT_EQ(back.size(), 4u);
  EXPECT_EQ(Get(back[0], 3), 1);
  EXPECT_TRUE(SamePoints(back[0], {{0, 0}, {3, 0}, {3, 3}}));
  EXPECT_EQ(GraphicGetKindDataLength(DataChildren(back[1])[0]), 50);
  EXPECT_EQ(Get(back[2], 4), 2);
  EXPECT_TRUE(SamePoints(back[2], {{0, 0}, {10, 0}}));
  EXPECT_EQ(Children(back[3]).size(), 1u);
  EXPECT_EQ(Children(Children(back[3])[0]).size(), 1u);
}

// A read that fails keeps the repairs after the end section away.
TEST_F(OldFilesTest, ACutFileIsNotRepairedAfterTheEnd) {
  Poly({{0, 0}, {10, 0}}, dim_lin_);
  Bytes b = WithVersion(Save(k30), 624);
  b.resize(b.size() - 12);  // into the graphics section
  EXPECT_LT(Load(b), 0);
  auto back = Children(Root(back_));
  for (GraphicRecord* g : back) EXPECT_TRUE(SamePoints(g, {{0, 0}, {10, 0}}));
}

// The fuzz target's seeds: a 3.0 file and the older versions of it.
TEST_F(OldFilesTest, SeedsOfEveryOlderVersionRead) {
  GraphicRecord* curve = Poly({{0, 0}, {3, 0}, {3, 3}, {5, 1}}, curve_);
  Set(curve, 3, 1);
  GraphicRecord* dim = Poly({{0, 0}, {10, 0}}, dim_lin_);
  Set(dim, 4, 5);
  GraphicSetHatchCross(Poly({{0, 0}, {1, 0}, {1, 1}}), 1);
  GraphicRecord* outer = Poly({});
  Poly({{0, 0}, {1, 1}}, 0, Poly({}, 0, outer));
  AddData(Poly({{1, 1}, {2, 2}}, curve_), OldCurveBlock(8, 0, 0));
  TableRecord* brushes = DrawingGetTable(drawing_, "_BrushStyles_");
  const uint8_t px[4] = {1, 2, 3, 4};
  BrushStyleSetBitmapData(brushes, BrushStyleNew(brushes, "Pic", 0), px, 4);
  const Bytes file30 = Save(0x107);
  for (uint16_t version : {640, 630, 624, 616, 600}) {
    SCOPED_TRACE(version);
    const std::string seed =
        std::string(QV_SOURCE_ROOT) + "/fuzz/seeds/qvw_read/version_" + std::to_string(version) + ".bin";
    if (const char* w = std::getenv("QVW_WRITE_SEEDS"); w && *w == '1') {
      const Bytes b = WithVersion(file30, version);
      std::ofstream(seed, std::ios::binary)
          .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    std::ifstream in(seed, std::ios::binary);
    Bytes committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(committed.empty()) << seed;
    DrawingDispose(&back_);
    back_ = NewDrawing();
    EXPECT_EQ(Load(committed), 0);
  }
}

}  // namespace
}  // namespace oldfiles
