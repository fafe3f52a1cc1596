// The leader's regeneration: its three children, the line from the
// arrowhead through the points with its landing and underline, the text's
// side, angle and vertical place, a dragged text, and hostile points.
#include <cmath>

#include "lin_fixture.h"

namespace dimtest {
namespace {

void ExpectAt(const V& v, double x, double y, const char* what = "") {
  EXPECT_NEAR(v.x, x, 1e-6) << what;
  EXPECT_NEAR(v.y, y, 1e-6) << what;
}

class LeadTest : public LinTest {
 protected:
  void SetUp() override {
    LinTest::SetUp();
    TableSetNumericVar(vars, 20731, 0.09);  // $DIMGAP as the block's own default
  }
  uint16_t LeadFlag(GraphicRecord* g, int32_t number) {
    uint16_t v = 0;
    GraphicGetPropertyEx(g, Id(number, 5), 0, VT_UI2, &v);
    return v;
  }
  void SetLeadFlag(GraphicRecord* g, int32_t number, uint16_t v) { GraphicSetProperty(g, Id(number, 5), VT_UI2, &v); }
  void SetLeadReal(GraphicRecord* g, int32_t number, double v) { SetReal(g, number, v, 5); }
};

TEST_F(LeadTest, TheStandardLeaderWithItsLanding) {
  GraphicRecord* g = Leader({5, 2}, {{0, 0}, {3, 2}});
  RegenLead(g);
  const std::vector<GraphicRecord*> k = Kids(g);
  ASSERT_EQ(k.size(), 3u);
  EXPECT_EQ(GraphicGetKind(k[0]), GRAPHIC_KIND_VERTEX);
  EXPECT_EQ(GraphicGetKind(k[1]), GRAPHIC_KIND_VERTEX);
  EXPECT_EQ(GraphicGetKind(k[2]), GRAPHIC_KIND_TEXT);
  // The arrowhead: its tip at (0, 0), its back towards (3, 2).
  const std::vector<V> a = Vertices(k[1]);
  ASSERT_EQ(a.size(), 5u);
  ExpectAt(a[1], 0, 0, "tip");
  const double u[2] = {3 / std::sqrt(13.0), 2 / std::sqrt(13.0)};
  ExpectAt(a[0], 0.18 * u[0], 0.18 * u[1], "back");
  // The line: from the arrowhead's back to (3, 2), then the landing (the
  // text box, which begins where the landing ends, may add a vertex there).
  const std::vector<V> l = Vertices(k[0]);
  ASSERT_GE(l.size(), 3u);
  ExpectAt(l[0], a[0].x, a[0].y, "start");
  ExpectAt(l[1], 3, 2);
  ExpectAt(l[2], 3.18, 2, "landing");
  EXPECT_FALSE(l[0].down());
  EXPECT_TRUE(l[1].down() && l[2].down());
  EXPECT_NEAR(l.back().x, 3.18, 1e-6);
  // The text: left-justified and centred on the line at (3.27, 2).
  const std::vector<V> t = Vertices(k[2]);
  ExpectAt(t[0], 3.27, 2, "text");
  EXPECT_EQ(GraphicTextGetRefPointJustEx(k[2]), 4);
  EXPECT_NEAR(t[1].x, 3.27, 1e-6);
  EXPECT_EQ(Text(k[2]), "NOTE");
  ExpectAt(Vertices(g)[0], 3.27, 2, "V0");
  ExpectAt(Vertices(g)[1], 3.27, 2, "V1");
  EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
  // Every generated vertex carries 0x10.
  for (GraphicRecord* c : k)
    for (const V& v : Vertices(c)) EXPECT_TRUE(v.flags & 0x10);
  // Regenerated again, the line is brought back first: no second landing.
  RegenLead(g);
  RegenLead(g);
  EXPECT_EQ(Vertices(k[0]).size(), l.size());
  EXPECT_EQ(Kids(g), k);
  // The last point moved: the line and its landing follow.
  VertexSet(GraphicVertexAt(g, 3), 4, 2, 0);
  RegenLead(g);
  const std::vector<V> moved = Vertices(k[0]);
  ExpectAt(moved[1], 4, 2);
  ExpectAt(moved[2], 4.18, 2, "landing");
  EXPECT_EQ(moved.size(), l.size());
}

TEST_F(LeadTest, AboveTheLineTheTextIsUnderlined) {
  GraphicRecord* g = Leader({5, 2}, {{0, 0}, {3, 2}});
  SetLeadFlag(g, kTad, 1);
  RegenLead(g);
  const std::vector<GraphicRecord*> k = Kids(g);
  const std::vector<V> t = Vertices(k[2]);
  EXPECT_NEAR(t[2].y, 2.09, 1e-6);  // the text's bottom
  EXPECT_EQ(GraphicTextGetRefPointJustEx(k[2]), 8);
  const double w = t[3].x - t[2].x;
  const std::vector<V> l = Vertices(k[0]);
  ExpectAt(l[2], 3.18, 2, "landing");
  ExpectAt(l.back(), 3.18 + w + 0.09, 2, "underline");
  RegenLead(g);
  EXPECT_EQ(Vertices(k[0]).size(), l.size());
}

TEST_F(LeadTest, ALastSegmentToTheLeftPutsTheTextOnTheLeft) {
  GraphicRecord* g = Leader({0, 0}, {{5, 0}, {2, 2}});
  RegenLead(g);
  const std::vector<GraphicRecord*> k = Kids(g);
  const std::vector<V> l = Vertices(k[0]);
  ExpectAt(l.back(), 1.82, 2, "landing to the left");
  const std::vector<V> t = Vertices(k[2]);
  EXPECT_EQ(GraphicTextGetRefPointJustEx(k[2]), 6);
  EXPECT_NEAR(t[3].x, 1.73, 1e-6);  // the right edge
}

TEST_F(LeadTest, AlignedTextFollowsTheLastSegmentAndNeverReadsUpsideDown) {
  for (double sx : {1.0, -1.0}) {
    SCOPED_TRACE(sx);
    GraphicRecord* g = Leader({9, 9}, {{0, 0}, {3 * sx, 3}});
    SetLeadFlag(g, kTih, 0);
    SetLeadFlag(g, kToh, 0);
    RegenLead(g);
    GraphicRecord* t = Kids(g)[2];
    EXPECT_NEAR(Angle(t), sx * M_PI / 4, 1e-9);
    // No landing: the line ends at the last point.
    ExpectAt(Vertices(Kids(g)[0]).back(), 3 * sx, 3, "last point");
  }
}

TEST_F(LeadTest, VerticalPositionInTextHeights) {
  GraphicRecord* g = Leader({5, 2}, {{0, 0}, {3, 2}});
  SetLeadReal(g, kTvp, 1);
  RegenLead(g);
  ExpectAt(Vertices(Kids(g)[2])[0], 3.27, 2.18);
}

TEST_F(LeadTest, CoincidentPointsAndAShortFirstSegment) {
  // The last point repeated: the one before it that differs gives the side.
  GraphicRecord* g = Leader({5, 2}, {{0, 0}, {3, 2}, {3, 2}});
  RegenLead(g);
  ExpectAt(Vertices(Kids(g)[0]).back(), 3.18, 2, "landing to the right");
  // Every point on one spot: the arrowhead is a point, the regeneration
  // finishes.
  GraphicRecord* z = Leader({1, 1}, {{1, 1}, {1, 1}});
  RegenLead(z);
  ASSERT_EQ(Kids(z).size(), 3u);
  EXPECT_EQ(Vertices(Kids(z)[1]).size(), 1u);
  EXPECT_FALSE(prGraphicGetFlags(z) & GRAPHIC_NEEDS_REGEN);
  // A first segment shorter than 1.5 arrow sizes: the arrowhead is a point.
  GraphicRecord* s = Leader({5, 2}, {{0, 0}, {0.2, 0}, {3, 2}});
  RegenLead(s);
  const std::vector<V> a = Vertices(Kids(s)[1]);
  ASSERT_EQ(a.size(), 1u);
  ExpectAt(a[0], 0, 0);
}

TEST_F(LeadTest, AZeroScaleIsTakenAsOne) {
  GraphicRecord* g = Leader({5, 2}, {{0, 0}, {3, 2}});
  SetLeadReal(g, kScale, 0);
  RegenLead(g);
  EXPECT_NEAR(TextGetH(Kids(g)[2], nullptr), 0.18, 1e-9);
}

TEST_F(LeadTest, ADraggedTextStaysWhereItWasPut) {
  GraphicRecord* g = Leader({5, 2}, {{0, 0}, {3, 2}});
  RegenLead(g);
  VertexSet(GraphicVertexAt(g, 0), 10, 10, 0);
  RegenLead(g);
  ExpectAt(Vertices(Kids(g)[2])[0], 10, 10, "held");
  ExpectAt(Vertices(g)[1], 3.27, 2, "computed");
  // Onto the tip: the box hides the arrowhead, whatever its kind.
  SetLeadFlag(g, kBlk1, 2);
  VertexSet(GraphicVertexAt(g, 0), 0.05, 0, 0);
  RegenLead(g);
  for (const V& v : Vertices(Kids(g)[1])) EXPECT_FALSE(v.down());
  // Back on the computed position: the text follows again.
  VertexSet(GraphicVertexAt(g, 0), 3.27, 2, 0);
  VertexSet(GraphicVertexAt(g, 3), 4, 2, 0);
  RegenLead(g);
  ExpectAt(Vertices(Kids(g)[2])[0], 4.27, 2, "following");
}

TEST_F(LeadTest, TheTextIsTheLeadersOwn) {
  GraphicRecord* g = Leader({5, 2}, {{0, 0}, {3, 2}}, nullptr);
  RegenLead(g);
  EXPECT_EQ(Text(Kids(g)[2]), "");
  const std::string two = "ONE\r\nTWO";
  void* data = MODLXNewEx(static_cast<int32_t>(two.size()));
  std::memcpy(data, two.data(), two.size());  // no terminator
  MODLXDisposeEx(GraphicSetKindData(g, data, static_cast<int32_t>(two.size())));
  RegenLead(g);
  EXPECT_EQ(Text(Kids(g)[2]), two);
  EXPECT_NEAR(TextGetH(Kids(g)[2], nullptr), 0.36, 1e-9);
}

TEST_F(LeadTest, FewerThanFourVerticesOrPointsThatAreNoNumbers) {
  GraphicRecord* g = NewDim(5);
  VertexRecord* v = VertexNewEx(1, 1, 0);
  for (int i = 0; i < 3; ++i) GraphicVertexAdd(g, v);
  VertexDispose(&v);
  GraphicSetDirty(g, 1);
  RegenLead(g);
  EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
  EXPECT_TRUE(Kids(g).empty());
  for (const V& x : Vertices(g)) EXPECT_EQ(x.flags, 0xF3u);
  GraphicRecord* n = Leader({5, 2}, {{0, 0}, {std::nan(""), 2}});
  RegenLead(n);
  EXPECT_FALSE(prGraphicGetFlags(n) & GRAPHIC_NEEDS_REGEN);
  EXPECT_TRUE(Kids(n).empty());
  // A long leader of many points.
  std::vector<Pt> many;
  for (int i = 0; i < 3000; ++i) many.push_back({i * 0.01, (i % 2) * 0.5});
  GraphicRecord* l = Leader({0, 0}, many);
  RegenLead(l);
  const size_t made = Vertices(Kids(l)[0]).size();
  EXPECT_GE(made, 3001u);  // the points less the tip, and the landing
  RegenLead(l);
  EXPECT_EQ(Vertices(Kids(l)[0]).size(), made);
}

}  // namespace
}  // namespace dimtest
