// The fillet of arcs: two circles joined by the candidate nearest the
// picks, full circles left whole, concentric arcs refused, an arc and a
// line with the line cut back in x/y, a middle segment refused.
#include <cmath>

#include "xtra_fixture.h"

namespace xtratest {
namespace {

// Drives the fillet tool as a user would: a radius is typed, two clicks pick the graphics, and the
// resulting arcs and lines are read back from the drawing. The expected centres follow from
// tangency: a fillet of radius r outside a circle of radius R has its centre R + r from the
// circle's, and one inside it R - r. Refusals compare a full dump taken before the picks, while
// most successful fillets are also undone and redone. Where a message box is due, its answer is
// queued before the click that raises it.
constexpr int32_t kFillet = 6;
constexpr int32_t kRadiusField = 500;
const char* const kTooSmall = "Radius is too small for fillet.\r\rTry again\r   or use the local menu.";

class ArcFilletTest : public XtraTest {
 protected:
  // Begin comes first because the radius goes into the running tool's field. Tests take their
  // "before" text after this call, so typing the radius is not part of what they compare.
  void Start(const char* radius) {
    Begin(kFillet);
    host->Type(kRadiusField, radius);
    Clear();
  }
  struct ArcInfo {
    double x, y, r;
    bool complete;
  };
  // The complete flag is what tells an untouched circle from a fillet. The major radius serves as
  // the radius, which holds for circular arcs only.
  ArcInfo Info(GraphicRecord* arc) {
    VertexRecord* c = ArcGetCenter(arc);
    return {VertexGetX(c), VertexGetY(c), ArcGetMajor(arc), ArcIsComplete(arc) != 0};
  }
  // Valid only while a tool is running, since the cast does not check the host's dragger.
  int32_t Step() { return static_cast<qv::tools::CDragger*>(host->dragger)->step(); }
};

TEST_F(ArcFilletTest, TwoCirclesGetTheFilletNearestThePicksAndStayWhole) {
  struct Case {
    double p1[2], p2[2];
    double centre_y;
  };
  // The fillet's centre is 5 + 10 = 15 from both circle centres and halfway between them at x 10,
  // so its height is sqrt(125), about 11.18, above or below the axis.
  const double h = std::sqrt(15.0 * 15.0 - 10.0 * 10.0);
  for (const Case& c : {Case{{3, 4}, {17, 4}, h}, Case{{3, -4}, {17, -4}, -h}}) {
    SCOPED_TRACE(c.centre_y);
    // Each case needs an empty drawing, or the arcs of the first would add to the three counted
    // below.
    TearDown();
    SetUp();
    Circle(0, 0, 5);
    Circle(20, 0, 5);
    Start("10");
    const std::string before = Canon();
    // The picks lie on the circles, as 3² + 4² = 5²; the sign of their y decides which of the two
    // mirrored fillets is expected.
    Click(c.p1[0], c.p1[1]);
    Click(c.p2[0], c.p2[1]);
    EXPECT_TRUE(Boxes().empty());
    const auto arcs = OfKind(GRAPHIC_KIND_ARC);
    ASSERT_EQ(arcs.size(), 3u);
    int whole = 0;
    for (GraphicRecord* a : arcs) {
      const ArcInfo i = Info(a);
      if (i.complete) {
        ++whole;
        EXPECT_NEAR(i.r, 5, 1e-9);
        continue;
      }
      EXPECT_NEAR(i.r, 10, 1e-9);
      EXPECT_NEAR(i.x, 10, 1e-9);
      EXPECT_NEAR(i.y, c.centre_y, 1e-9);
    }
    EXPECT_EQ(whole, 2);
    ExpectUndoRedo(before);
  }
}

TEST_F(ArcFilletTest, TwoArcsAreTrimmedToTheFillet) {
  Circle(0, 0, 5, 0, 3.14159265358979323846);  // the upper half
  Circle(20, 0, 5, 0, 3.14159265358979323846);
  Start("10");
  Click(-3, 4);
  Click(23, 4);
  const auto arcs = OfKind(GRAPHIC_KIND_ARC);
  ASSERT_EQ(arcs.size(), 3u);
  // The first keeps its left end and reaches the fillet's tangent point.
  const double tx = 10 / 3.0, ty = std::sqrt(125.0) / 3.0;
  ArcGeometryRecord g{};
  ASSERT_TRUE(ArcGetCRRSERotF(arcs[0], nullptr, &g));
  // The tangent point lies on the line from the circle's centre to the fillet's at (10,
  // sqrt(125)), 5/15 of the way: about (3.33, 3.73). Arcs run counterclockwise, so the trimmed
  // right end is this arc's start, while for the second arc the trimmed left end is its end.
  EXPECT_NEAR(g.start_x, tx, 1e-6);
  EXPECT_NEAR(g.start_y, ty, 1e-6);
  EXPECT_NEAR(g.end_x, -5, 1e-6);
  ASSERT_TRUE(ArcGetCRRSERotF(arcs[1], nullptr, &g));
  EXPECT_NEAR(g.start_x, 25, 1e-6);
  EXPECT_NEAR(g.end_x, 20 - tx, 1e-6);
  EXPECT_NEAR(g.end_y, ty, 1e-6);
}

TEST_F(ArcFilletTest, ConcentricArcsAreRefusedWithTheRadiusMessage) {
  Circle(0, 0, 5, 0, 1);
  Circle(0, 0, 8, 0, 1);
  Start("1");
  const std::string before = host->Dump();
  // Half a radian is the middle of both arcs, so both picks land on them. No centre can suit both:
  // it would have to be 4 or 6 from the origin for one arc and 7 or 9 for the other.
  Click(5 * std::cos(0.5), 5 * std::sin(0.5));
  host->answers().Push(IDOK);
  Click(8 * std::cos(0.5), 8 * std::sin(0.5));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].first, kTooSmall);
  EXPECT_EQ(host->Dump(), before);
}

TEST_F(ArcFilletTest, ARadiusThatCannotReachGivesTheRadiusMessage) {
  Circle(0, 0, 5);
  Circle(40, 0, 5);
  Start("2");
  const std::string before = host->Dump();
  // A fillet's centre can be at most 5 + 2 = 7 from each circle's centre, but those are 40 apart.
  Click(3, 4);
  host->answers().Push(IDOK);
  Click(37, 4);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].first, kTooSmall);
  EXPECT_EQ(host->Dump(), before);
}

TEST_F(ArcFilletTest, WithoutAWinningCandidateTheMessageAndNoUndoStep) {
  Circle(0, 0, 5);
  Circle(20, 0, 5);
  Start("10");
  const std::string before = host->Dump();  // with the undo list
  // Circles and radius are those that gave a fillet in the first test. Only the picks differ: one
  // is below the axis, the other above it on the far side of the second circle.
  Click(3, -4);
  host->answers().Push(IDOK);
  Click(23, 4);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].first, "For this case, the modification requested is not possible.");
  EXPECT_EQ(host->Dump(), before);
}

TEST_F(ArcFilletTest, AnArcAndALineCutTheLineBackInXY) {
  Circle(0, 0, 5);
  GraphicRecord* line = Poly({{-20, -8}, {20, -8}});
  // Both ends are raised to z 3, so that the zeros checked below can only come from the fillet.
  for (int i = 0; i < 2; ++i) {
    VertexRecord* v = GraphicVertexAt(line, i);
    VertexSet(v, VertexGetX(v), VertexGetY(v), 3);
  }
  Start("2");
  const std::string before = Canon();
  Click(3, -4);
  Click(15, -8);
  EXPECT_TRUE(Boxes().empty());
  const auto lines = OfKind(GRAPHIC_KIND_VERTEX);
  ASSERT_EQ(lines.size(), 1u);
  // The centre is 2 above the line, at y -6, and 5 + 2 = 7 from the origin, which gives x =
  // sqrt(49 - 36), about 3.61. The line is touched straight below it, so the line's new left end
  // has the same x.
  const double cx = std::sqrt(49.0 - 36.0);
  ASSERT_EQ(VerticesOf(lines[0]).size(), 2u);
  EXPECT_NEAR(VerticesOf(lines[0])[0].first, cx, 1e-9);
  EXPECT_EQ(VerticesOf(lines[0])[1], (std::pair<double, double>{20, -8}));
  for (int i = 0; i < 2; ++i) EXPECT_EQ(VertexGetZ(GraphicVertexAt(lines[0], i)), 0);
  const auto arcs = OfKind(GRAPHIC_KIND_ARC);
  ASSERT_EQ(arcs.size(), 2u);
  int fillets = 0;
  for (GraphicRecord* a : arcs) {
    const ArcInfo i = Info(a);
    if (i.complete) continue;
    ++fillets;
    EXPECT_NEAR(i.r, 2, 1e-9);
    EXPECT_NEAR(i.x, cx, 1e-9);
    EXPECT_NEAR(i.y, -6, 1e-9);
  }
  EXPECT_EQ(fillets, 1);
  ExpectUndoRedo(before);
}

TEST_F(ArcFilletTest, ALinesMiddleSegmentIsRefused) {
  Circle(0, 0, 5);
  Poly({{-20, -8}, {0, -8}, {10, -8}, {20, -8}});
  Start("2");
  const std::string before = host->Dump();
  Click(3, -4);
  // This falls between (0, -8) and (10, -8), neither the first nor the last segment.
  Click(5, -8);
  EXPECT_EQ(Beeps(), std::vector<UINT>{MB_ICONEXCLAMATION});
  EXPECT_TRUE(Boxes().empty());
  // The first pick stands, and only the second has to be made again.
  EXPECT_EQ(Step(), 1);
  EXPECT_EQ(host->Dump(), before);
}

}  // namespace
}  // namespace xtratest

namespace xtratest {
namespace {

// Two crossing circles offer fillets in each corner at both crossings: the
// picks beside the upper crossing choose a fillet there.
TEST_F(ArcFilletTest, OfSeveralCandidatesTheOneNearestThePicksWins) {
  Circle(0, 0, 5);
  Circle(6, 0, 5);
  Start("1");
  // (4, 3) is on the first circle and (2, 3) on the second, both just below the upper crossing at
  // (3, 4).
  Click(4, 3);
  Click(2, 3);
  EXPECT_TRUE(Boxes().empty());
  int fillets = 0;
  for (GraphicRecord* a : OfKind(GRAPHIC_KIND_ARC)) {
    const ArcInfo i = Info(a);
    if (i.complete) continue;
    ++fillets;
    EXPECT_NEAR(i.r, 1, 1e-9);
    // Inside both circles, touching each from within, below the upper crossing.
    EXPECT_NEAR(i.x, 3, 1e-9);
    // Touching from within puts the centre 5 - 1 = 4 from both circle centres, so at x 3 its
    // height is sqrt(16 - 9), about 2.65. The matching fillet at the lower crossing would have the
    // negative value.
    EXPECT_NEAR(i.y, std::sqrt(7.0), 1e-9);
  }
  EXPECT_EQ(fillets, 1);
}

}  // namespace
}  // namespace xtratest
