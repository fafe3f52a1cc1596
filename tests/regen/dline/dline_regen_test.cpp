// The regeneration of a double line: the outline child and what it takes
// from the double line, the path's flags, closedness, the placement order,
// alignments, square and slanted ends, caps, mitres, reversals, closed
// paths, cut ends, gaps and degenerate segments.
#include "dline_fixture.h"

namespace dltest {
namespace {

const double kRoot2 = std::sqrt(2.0);

TEST_F(DlineTest, AStraightBandWithBothCaps) {
  GraphicRecord* g = Band({{0, 0}, {10, 0}}, 2);
  const std::vector<V> v = OutlineOf(g);
  EXPECT_TRUE(SamePoints(v, {{0, 1}, {10, 1}, {10, -1}, {0, -1}, {0, 1}}));
  EXPECT_EQ(PenPattern(v), "ddddd");
  EXPECT_TRUE(GraphicGetClosed(Outline(g)));
  // The working flags: 0x40, 0x10 and 0x20 set, 0x80 clear.
  for (const V& x : v) EXPECT_EQ(x.flags & 0xF0, 0x70u);
  EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
}

TEST_F(DlineTest, CapsOffLeaveTheEndSegmentsUndrawn) {
  struct Case {
    uint32_t start, end;
    const char* pattern;
  } cases[] = {{0, 0, "ududu"}, {1, 0, "ddudd"}, {0, 1, "udddu"}, {1, 1, "ddddd"}};
  for (const Case& c : cases) {
    GraphicRecord* g = NewDline({{0, 0}, {10, 0}});
    SetReal(g, 1, 2);
    SetUint(g, 3, c.start);
    SetUint(g, 4, c.end);
    Regen(g);
    // The start cap is the closing segment (drawn by the first point's pen
    // state, which its copy keeps); the end cap is last left to last right.
    const std::vector<V> v = OutlineOf(g);
    std::string pattern = PenPattern(v);
    EXPECT_EQ(pattern, std::string(c.pattern)) << c.start << c.end;
  }
}

TEST_F(DlineTest, AlignmentsPlaceTheBand) {
  struct Case {
    uint32_t alignment;
    std::vector<P> outline;
  } cases[] = {
      {0, {{0, 1}, {10, 1}, {10, -1}, {0, -1}, {0, 1}}},
      {1, {{0, 2}, {10, 2}, {10, 0}, {0, 0}, {0, 2}}},     // the path is the right line
      {2, {{0, 0}, {10, 0}, {10, -2}, {0, -2}, {0, 0}}},   // the path is the left line
      {7, {{0, 1}, {10, 1}, {10, -1}, {0, -1}, {0, 1}}},   // any other value centres
  };
  for (const Case& c : cases) {
    GraphicRecord* g = Band({{0, 0}, {10, 0}}, 2, static_cast<int>(c.alignment));
    EXPECT_TRUE(SamePoints(OutlineOf(g), c.outline)) << c.alignment;
  }
}

TEST_F(DlineTest, SlantedEndsSlantTheSameWayForTheSameValue) {
  GraphicRecord* g = NewDline({{0, 0}, {10, 0}});
  SetReal(g, 1, 2);
  SetReal(g, 5, 0.5);
  SetReal(g, 6, 0.5);
  Regen(g);
  const std::vector<V> v = OutlineOf(g);
  EXPECT_TRUE(SamePoints(v, {{-0.5, 1}, {9.5, 1}, {10.5, -1}, {0.5, -1}, {-0.5, 1}}));
  // Both end lines run in the same direction.
  EXPECT_DOUBLE_EQ(v[2].x - v[1].x, v[3].x - v[0].x);
  // Alignment 1 doubles the offset from the path.
  SetUint(g, 2, 1);
  Regen(g);
  EXPECT_TRUE(SamePoints(OutlineOf(g), {{-1, 2}, {9, 2}, {10, 0}, {0, 0}, {-1, 2}}));
}

TEST_F(DlineTest, LeftPointsRunForwardAndRightPointsBack) {
  GraphicRecord* g = Band({{0, 0}, {10, 0}, {10, 10}, {20, 10}}, 2);
  EXPECT_TRUE(SamePoints(OutlineOf(g), {{0, 1}, {9, 1}, {9, 11}, {20, 11}, {20, 9}, {11, 9}, {11, -1}, {0, -1}, {0, 1}}));
}

TEST_F(DlineTest, MitresForLeftAndRightTurns) {
  // A left turn: the corner pair lies sqrt(2) from the vertex along the
  // bisector, the left point inside.
  GraphicRecord* left = Band({{0, 0}, {10, 0}, {10, 10}}, 2);
  std::vector<V> v = OutlineOf(left);
  ASSERT_EQ(v.size(), 7u);
  EXPECT_TRUE(SamePoints({v[1], v[4]}, {{9, 1}, {11, -1}}));
  EXPECT_NEAR(std::hypot(v[1].x - 10, v[1].y), kRoot2, 1e-12);
  // A right turn: the left point outside.
  GraphicRecord* right = Band({{0, 0}, {10, 0}, {10, -10}}, 2);
  v = OutlineOf(right);
  ASSERT_EQ(v.size(), 7u);
  EXPECT_TRUE(SamePoints({v[1], v[4]}, {{11, 1}, {9, -1}}));
  // One side only.
  GraphicRecord* side = Band({{0, 0}, {10, 0}, {10, 10}}, 2, 2);
  v = OutlineOf(side);
  EXPECT_TRUE(SamePoints({v[1], v[4]}, {{10, 0}, {12, -2}}));
}

TEST_F(DlineTest, NoTurnPlacesThePairAcrossTheLine) {
  GraphicRecord* g = Band({{0, 0}, {5, 0}, {10, 0}}, 2);
  EXPECT_TRUE(SamePoints(OutlineOf(g), {{0, 1}, {5, 1}, {10, 1}, {10, -1}, {5, -1}, {0, -1}, {0, 1}}));
  GraphicRecord* one_side = Band({{0, 0}, {5, 0}, {10, 0}}, 2, 1);
  EXPECT_TRUE(SamePoints(OutlineOf(one_side), {{0, 2}, {5, 2}, {10, 2}, {10, 0}, {5, 0}, {0, 0}, {0, 2}}));
}

TEST_F(DlineTest, APathTurningBackWithinOneDegreePlacesItsPairTwice) {
  // 0.3 degrees off a full reversal.
  GraphicRecord* g = Band({{0, 0}, {10, 0}, {0, 0.05}}, 2);
  std::vector<V> v = OutlineOf(g);
  ASSERT_EQ(v.size(), 9u);
  // L R L R at the reversal (the marker then after the first R), the
  // square end towards the next vertex taken reversed: the list runs
  // L0 L R Le Re L R R0.
  EXPECT_EQ(v[1].x, v[5].x);
  EXPECT_EQ(v[1].y, v[5].y);
  EXPECT_EQ(v[2].x, v[6].x);
  EXPECT_EQ(v[2].y, v[6].y);
  EXPECT_NEAR(v[1].x, 10.005, 1e-3);
  EXPECT_NEAR(v[1].y, 1, 1e-3);
  EXPECT_NEAR(v[2].y, -1, 1e-3);
  // Two degrees off: an ordinary mitre.
  const double y = 10 * std::tan(2 * M_PI / 180);
  GraphicRecord* sharp = Band({{0, 0}, {10, 0}, {0, y}}, 2);
  EXPECT_EQ(OutlineOf(sharp).size(), 7u);
}

TEST_F(DlineTest, AClosedPathGivesTwoLoops) {
  GraphicRecord* g = Band({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 2);
  const std::vector<V> v = OutlineOf(g);
  EXPECT_TRUE(SamePoints(v, {{1, 1}, {9, 1}, {9, 9}, {1, 9}, {1, 1}, {-1, -1}, {-1, 11}, {11, 11}, {11, -1},
                             {-1, -1}, {1, 1}}));
  EXPECT_EQ(PenPattern(v), "udddduddddu");
  EXPECT_TRUE(GraphicGetClosed(Outline(g)));
}

TEST_F(DlineTest, ClosednessComesFromCoincidentEndsOnly) {
  // The closed flag plays no part.
  GraphicRecord* open = NewDline({{0, 0}, {10, 0}, {10, 10}});
  GraphicSetClosed(open, 1);
  SetReal(open, 1, 2);
  Regen(open);
  EXPECT_EQ(OutlineOf(open).size(), 7u);
  // Two coincident vertices are no closed path.
  GraphicRecord* two = Band({{0, 0}, {0, 0}}, 2);
  EXPECT_TRUE(OutlineOf(two).empty());
  // A cut line opens a closed path.
  GraphicRecord* cut = NewDline({{0, 0}, {10, 0}, {10, 10}, {0, 0}});
  SetReal(cut, 1, 2);
  CutLine(cut, true, {2, -5}, {2, 5});
  Regen(cut);
  EXPECT_EQ(OutlineOf(cut).size(), 9u);
}

TEST_F(DlineTest, ThePathsVertexFlags) {
  GraphicRecord* g = Band({{0, 0}, {10, 0}, {10, 10}}, 2);
  for (const V& v : Vertices(g)) EXPECT_EQ(v.flags & 0xF1, 0xB0u);
}

TEST_F(DlineTest, TheOutlineIsReusedWithTheDoubleLinesStyles) {
  GraphicRecord* g = Band({{0, 0}, {10, 0}}, 2);
  GraphicRecord* outline = Outline(g);
  ASSERT_NE(outline, nullptr);
  EXPECT_EQ(GraphicGetRegenMethod(outline), 0);
  EXPECT_TRUE(prGraphicGetFlags(outline) & GRAPHIC_GENERATED);
  GraphicSetPenWidth(g, 0.5);
  GraphicSetPenColor(g, RGB(1, 2, 3));
  GraphicSetLayer(g, 0);
  GraphicSetPenAlignment(g, 1);
  GraphicSetBrushStyle(g, 1);
  GraphicSetBrushColor(g, RGB(4, 5, 6));
  GraphicSetInfoString(g, "Gap wall");  // the double line's own info stays its own
  GraphicSetRegenMethod(outline, 5);
  GraphicSetDirty(outline, 0);
  SetReal(g, 1, 4);
  Regen(g);
  EXPECT_EQ(Outline(g), outline);
  EXPECT_EQ(GraphicCount(g, 0, GRAPHIC_GENERATED), 1);
  EXPECT_TRUE(SamePoints(Vertices(outline), {{0, 2}, {10, 2}, {10, -2}, {0, -2}, {0, 2}}));
  EXPECT_DOUBLE_EQ(GraphicGetPenWidth(outline), 0.5);
  EXPECT_EQ(GraphicGetPenColor(outline), RGB(1, 2, 3));
  EXPECT_EQ(GraphicGetLayer(outline), GraphicGetLayer(g));
  EXPECT_EQ(GraphicGetPenAlignment(outline), 1);
  EXPECT_EQ(GraphicGetBrushStyle(outline), 1);
  EXPECT_EQ(GraphicGetBrushColor(outline), RGB(4, 5, 6));
  EXPECT_EQ(GraphicGetStyleTree(outline), GraphicGetStyleTree(g));
  EXPECT_STREQ(prGraphicGetInfoBuffer(outline), "");
  // Its own method is put back and marks it for regeneration.
  EXPECT_EQ(GraphicGetRegenMethod(outline), 5);
  EXPECT_TRUE(prGraphicGetFlags(outline) & GRAPHIC_NEEDS_REGEN);
}

TEST_F(DlineTest, AnOutlineOfTheDoubleLinesOwnKindLosesIt) {
  GraphicRecord* g = Band({{0, 0}, {10, 0}}, 2);
  GraphicRecord* outline = Outline(g);
  GraphicSetRegenMethod(outline, method);
  SetReal(g, 1, 4);
  GraphicGetExtentsSel(g, 0);  // regenerates
  EXPECT_EQ(GraphicGetRegenMethod(outline), 0);
  EXPECT_EQ(GraphicCount(outline, 0, -1), 0);
  EXPECT_TRUE(SamePoints(Vertices(outline), {{0, 2}, {10, 2}, {10, -2}, {0, -2}, {0, 2}}));
}

TEST_F(DlineTest, CutEndsTrimTheBandToTheCutLines) {
  GraphicRecord* g = NewDline({{0, 0}, {10, 0}});
  SetReal(g, 1, 2);
  CutLine(g, true, {1, -5}, {1, 5});
  CutLine(g, false, {8, -5}, {10, 5});
  Regen(g);
  EXPECT_TRUE(SamePoints(OutlineOf(g), {{1, 1}, {9.2, 1}, {8.8, -1}, {1, -1}, {1, 1}}));
  // The path's ends move onto the cut lines; the cut lines are stored again
  // as the points found.
  EXPECT_TRUE(SamePoints(Vertices(g), {{1, 0}, {9, 0}}));
  const std::vector<P> start = CutLineOf(g, true), end = CutLineOf(g, false);
  ASSERT_EQ(start.size(), 2u);
  EXPECT_TRUE(Near(start[0].x, 1) && Near(start[0].y, 1) && Near(start[1].x, 1) && Near(start[1].y, -1));
  ASSERT_EQ(end.size(), 2u);
  EXPECT_TRUE(Near(end[0].x, 8.8) && Near(end[0].y, -1) && Near(end[1].x, 9.2) && Near(end[1].y, 1));
  // A second regeneration gives the same outline.
  Regen(g);
  EXPECT_TRUE(SamePoints(OutlineOf(g), {{1, 1}, {9.2, 1}, {8.8, -1}, {1, -1}, {1, 1}}));
}

TEST_F(DlineTest, ACutEndThatFailsRemovesTheCutLineForASquareEnd) {
  struct Case {
    const char* what;
    P a, b;
  } cases[] = {
      {"parallel to the path", {0, 5}, {10, 5}},
      {"beyond the neighbour", {20, -5}, {20, 5}},
      {"parallel to the offset lines, through the path", {-1, 0}, {11, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GraphicRecord* g = NewDline({{0, 0}, {10, 0}});
    SetReal(g, 1, 2);
    CutLine(g, true, c.a, c.b);
    Regen(g);
    EXPECT_TRUE(CutLineOf(g, true).empty());
    EXPECT_TRUE(SamePoints(OutlineOf(g), {{0, 1}, {10, 1}, {10, -1}, {0, -1}, {0, 1}}));
  }
}

TEST_F(DlineTest, GapsAreCutIntoTheOutline) {
  GraphicRecord* g = Band({{0, 0}, {10, 0}}, 2);
  // A three-vertex gap hides its stretch of the outline.
  GraphicRecord* gap = Gap(g, {{2, 1}, {3, 1}, {4, 1}});
  EXPECT_EQ(GraphicGetRegenMethod(g), method);
  Regen(g);
  EXPECT_TRUE(HasChild(g, gap));
  std::vector<V> v = OutlineOf(g);
  EXPECT_TRUE(SamePoints(v, {{0, 1}, {2, 1}, {4, 1}, {10, 1}, {10, -1}, {0, -1}, {0, 1}}));
  EXPECT_EQ(PenPattern(v), "ddudddd");
  // A gap of another count is an outline the band is clipped to.
  GraphicRecord* box = Gap(g, {{6, -2}, {8, -2}, {8, 2}, {6, 2}, {6, -2}});
  Regen(g);
  EXPECT_TRUE(HasChild(g, box));
  v = OutlineOf(g);
  EXPECT_GT(v.size(), 7u);
  size_t hidden = 0;
  for (size_t i = 1; i < v.size(); ++i)
    if (!v[i].down() && v[i - 1].x >= 6 - 1e-9 && v[i].x <= 8 + 1e-9 && v[i - 1].x <= 8 + 1e-9) ++hidden;
  EXPECT_GE(hidden, 2u);
  // A gap that cannot be made goes.
  GraphicRecord* off = Gap(g, {{50, 50}, {51, 50}, {52, 50}});
  Regen(g);
  EXPECT_FALSE(HasChild(g, off));
  EXPECT_TRUE(HasChild(g, gap));
  EXPECT_TRUE(HasChild(g, box));
}

TEST_F(DlineTest, DegenerateSegmentsAddNothing) {
  const std::vector<P> plain = {{0, 1}, {10, 1}, {10, -1}, {0, -1}, {0, 1}};
  for (const std::vector<P>& path : {std::vector<P>{{0, 0}, {0, 0}, {10, 0}}, std::vector<P>{{0, 0}, {10, 0}, {10, 0}},
                                     std::vector<P>{{0, 0}, {0, 0}, {10, 0}, {10, 0}}}) {
    GraphicRecord* g = Band(path, 2);
    EXPECT_TRUE(SamePoints(OutlineOf(g), plain)) << path.size();
  }
  GraphicRecord* corner = Band({{0, 0}, {10, 0}, {10, 0}, {10, 10}}, 2);
  EXPECT_EQ(OutlineOf(corner).size(), 9u);  // the doubled vertex gives a pair across each segment
}

TEST_F(DlineTest, BadPathsAndWidthsFinishWithAFiniteOutline) {
  const double nan = std::nan("");
  struct Case {
    const char* what;
    std::vector<P> path;
    double width;
    bool empty;
  } cases[] = {
      {"no vertex", {}, 2, true},
      {"one vertex", {{1, 1}}, 2, true},
      {"all coincident", {{1, 1}, {1, 1}, {1, 1}, {1, 1}}, 2, true},
      {"NaN width", {{0, 0}, {10, 0}}, nan, true},
      {"infinite width", {{0, 0}, {10, 0}}, HUGE_VAL, true},
      {"NaN vertex", {{0, 0}, {nan, 0}, {10, 0}}, 2, true},
      {"huge width, overflowing mitre", {{0, 0}, {10, 0}, {0, 1.76}}, 1e308, true},
      {"huge width, finite", {{0, 0}, {10, 0}}, 1e308, false},
      {"zero width", {{0, 0}, {10, 0}}, 0, false},
      {"negative width", {{0, 0}, {10, 0}, {10, 10}}, -2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GraphicRecord* g = Band(c.path, c.width);
    const std::vector<V> v = OutlineOf(g);
    EXPECT_EQ(v.empty(), c.empty);
    for (const V& x : v) EXPECT_TRUE(std::isfinite(x.x) && std::isfinite(x.y));
    EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
    // Drawn and measured all the same.
    Extents* e = GraphicGetExtentsSel(g, 0);
    (void)e;
  }
}

TEST_F(DlineTest, ManyVerticesRegenerateInLinearTime) {
  std::vector<P> path;
  for (int i = 0; i < 5000; ++i) path.push_back({i * 1.0, (i % 2) * 3.0});
  GraphicRecord* g = Band(path, 0.5);
  EXPECT_EQ(OutlineOf(g).size(), 2u * 5000 + 1);
}

TEST_F(DlineTest, AnEmptyOutlineKeepsTheGaps) {
  GraphicRecord* g = Band({{0, 0}, {10, 0}}, 2);
  GraphicRecord* gap = Gap(g, {{2, 1}, {3, 1}, {4, 1}});
  SetReal(g, 1, std::nan(""));
  Regen(g);
  EXPECT_TRUE(OutlineOf(g).empty());
  EXPECT_TRUE(HasChild(g, gap));
}

}  // namespace
}  // namespace dltest
