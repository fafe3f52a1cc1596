// The fillet of double lines through XTRATOOLS40: two double lines rounded
// concentrically with their cut lines set, the corner patch of a filled
// one with its invisible outline, the corner at a vertex, every corner of
// a double line, undo and redo; and the links of replaced graphics.
#include <algorithm>
#include <cmath>

#include "xtra_fixture.h"

namespace xtratest {
namespace {

constexpr int32_t kFillet = 6;

class DLineFilletTest : public XtraTest {
 protected:
  void SetUp() override {
    XtraTest::SetUp();
    if (!DLineKind()) GTEST_SKIP() << "no double-line kind";
  }
  void Start(const char* radius) {
    Begin(kFillet);
    host->Type(500, radius);
    Clear();
  }
  std::vector<GraphicRecord*> OfKind(int32_t kind, bool dline) {
    std::vector<GraphicRecord*> out;
    for (GraphicRecord* g : Graphics())
      if (GraphicGetKind(g) == kind && (GraphicGetRegenMethod(g) == DLineKind()) == dline) out.push_back(g);
    return out;
  }
  bool CutAt(GraphicRecord* d, int32_t index, double* x1 = nullptr, double* y1 = nullptr) {
    VertexRecord* a = VertexNewEx(0, 0, 0);
    VertexRecord* b = VertexNewEx(0, 0, 0);
    const bool has = DoubleLineGetCutLine(d, GraphicVertexAt(d, index), a, b) != 0;
    if (x1) *x1 = VertexGetX(a);
    if (y1) *y1 = VertexGetY(a);
    VertexDispose(&a);
    VertexDispose(&b);
    return has;
  }
  std::string Canon() {
    std::string out = host->Dump();
    out = out.substr(0, out.find("undo \""));
    for (GraphicRecord* g : Graphics()) {
      out += std::to_string(CutAt(g, 0)) + std::to_string(CutAt(g, GraphicVertexCount(g, 0, 0xFFFF) - 1));
    }
    return out;
  }
};

TEST_F(DLineFilletTest, TwoDoubleLinesGetConcentricWallsAndCutLines) {
  DLine({{0, 0}, {40, 0}}, 4);
  DLine({{50, 10}, {50, 50}}, 4);
  Start("5");
  const std::string before = Canon();
  Click(20, 2);
  Click(52, 30);
  EXPECT_TRUE(Boxes().empty());
  const auto arcs = OfKind(GRAPHIC_KIND_ARC, false);
  ASSERT_EQ(arcs.size(), 2u);
  VertexRecord* c0 = ArcGetCenter(arcs[0]);
  VertexRecord* c1 = ArcGetCenter(arcs[1]);
  EXPECT_NEAR(VertexGetX(c0), VertexGetX(c1), 1e-9);
  EXPECT_NEAR(VertexGetY(c0), VertexGetY(c1), 1e-9);
  EXPECT_NEAR(VertexGetX(c0), 45, 1e-9);
  EXPECT_NEAR(VertexGetY(c0), 5, 1e-9);
  const double r0 = ArcGetMajor(arcs[0]), r1 = ArcGetMajor(arcs[1]);
  EXPECT_NEAR(std::min(r0, r1), 3, 1e-9);
  EXPECT_NEAR(std::max(r0, r1), 7, 1e-9);
  const auto dlines = OfKind(GRAPHIC_KIND_VERTEX, true);
  ASSERT_EQ(dlines.size(), 2u);
  double x = 0, y = 0;
  ASSERT_TRUE(CutAt(dlines[0], 1, &x, &y));
  EXPECT_NEAR(x, 45, 1e-9);  // the cut line lies across the first tangent points
  ASSERT_TRUE(CutAt(dlines[1], 0, &x, &y));
  EXPECT_NEAR(y, 5, 1e-9);
  // An unfilled double line gets no patch.
  EXPECT_TRUE(OfKind(GRAPHIC_KIND_VERTEX, false).empty());
  const std::string after = Canon();
  ASSERT_EQ(UndoEngineUndo(host->drawing), 1);
  EXPECT_EQ(Canon(), before);
  ASSERT_EQ(UndoEngineRedo(host->drawing), 1);
  EXPECT_EQ(Canon(), after);
}

TEST_F(DLineFilletTest, AFilledCornerGetsAPatchWithAnInvisibleOutline) {
  GraphicRecord* a = DLine({{0, 0}, {40, 0}}, 4, 0, 1);
  DLine({{50, 10}, {50, 50}}, 4, 0, 1);
  Start("5");
  Click(20, 2);
  Click(52, 30);
  const auto patches = OfKind(GRAPHIC_KIND_VERTEX, false);
  ASSERT_EQ(patches.size(), 1u);
  GraphicRecord* patch = patches[0];
  EXPECT_EQ(GraphicGetClosed(patch), 1);
  EXPECT_EQ(GraphicGetBrushStyle(patch), GraphicGetBrushStyle(a));
  EXPECT_GE(GraphicVertexCount(patch, 0, 0xFFFF), 4);
  TableRecord* styles = LineStyleGetHandle(host->drawing);
  const int16_t invisible = LineStyleGetID(styles, "$INVISIBLE");
  ASSERT_NE(invisible, 0);
  EXPECT_EQ(GraphicGetPenStyle(patch), invisible);
  double dashes[8] = {};
  ASSERT_EQ(LineStyleGetPattern(styles, invisible, dashes), 2);
  EXPECT_EQ(dashes[0], -100);
  EXPECT_EQ(dashes[1], -100);
  // The patch lies in the corner between the two side arcs (centre 45, 5; radii 3 and 7).
  for (const auto& v : VerticesOf(patch)) {
    const double d = std::hypot(v.first - 45, v.second - 5);
    EXPECT_GE(d, 3 - 1e-6);
    EXPECT_LE(d, 7 + 1e-6);
    EXPECT_GE(v.first, 45 - 1e-6);
    EXPECT_LE(v.second, 5 + 1e-6);
  }
}

TEST_F(DLineFilletTest, AVertexOfADoubleLineSplitsItIntoTwoParts) {
  DLine({{0, 0}, {40, 0}, {40, 40}}, 4);
  Start("6");
  Click(20, 2);
  Click(42, 20);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(Beeps().empty());
  const auto dlines = OfKind(GRAPHIC_KIND_VERTEX, true);
  ASSERT_EQ(dlines.size(), 2u);
  // The regeneration brings each path's end onto its cut line, 6 from the corner.
  auto near = [](const Points& got, const Points& want) {
    if (got.size() != want.size()) return false;
    for (size_t i = 0; i < got.size(); ++i)
      if (std::fabs(got[i].first - want[i].first) > 1e-9 || std::fabs(got[i].second - want[i].second) > 1e-9)
        return false;
    return true;
  };
  EXPECT_TRUE(near(VerticesOf(dlines[0]), {{0, 0}, {34, 0}}));
  EXPECT_TRUE(near(VerticesOf(dlines[1]), {{40, 6}, {40, 40}}));
  EXPECT_TRUE(CutAt(dlines[0], 1));
  EXPECT_TRUE(CutAt(dlines[1], 0));
  EXPECT_EQ(OfKind(GRAPHIC_KIND_ARC, false).size(), 2u);
  const std::string after = Canon();
  ASSERT_EQ(UndoEngineUndo(host->drawing), 1);
  ASSERT_EQ(UndoEngineRedo(host->drawing), 1);
  EXPECT_EQ(Canon(), after);
}

// Parallel double-line segments: both run on to the levelled ends (turned
// so when they are separate lines, towards the first pick's end on one
// polyline), their walls joined by two concentric half circles of the
// walls' spacing, the tool's radius their mean.  A closed double line's
// first vertex moves with its repeat and the double line stays closed.
TEST_F(DLineFilletTest, ParallelDoubleLinesGetTwoConcentricHalfCircles) {
  struct Case {
    const char* name;
    std::vector<Points> dlines;
    bool closed;
    std::pair<double, double> p, q, centre;
    double bulge;  // the x direction of the half circles
  };
  for (const Case& c : {Case{"same way", {{{0, 0}, {20, 0}}, {{0, 4}, {20, 4}}}, false, {15, 0.5}, {15, 3.5}, {20, 2}, 1},
                        Case{"opposite ways", {{{0, 0}, {20, 0}}, {{20, 4}, {0, 4}}}, false, {15, 0.5}, {15, 3.5}, {20, 2}, 1},
                        Case{"closed", {{{0, 4}, {-5, 2}, {2, 0}, {10, 0}, {10, 4}}}, true, {3, 0.5}, {5, 3.5}, {2, 2}, -1}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    for (const Points& d : c.dlines) DLine(d, 1, 0, 0, c.closed);
    Start("1");
    const std::string before = HostTest::Canon();
    Click(c.p.first, c.p.second);
    Click(c.q.first, c.q.second);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(Beeps().empty());
    const auto arcs = OfKind(GRAPHIC_KIND_ARC, false);
    ASSERT_EQ(arcs.size(), 2u);
    std::vector<double> radii;
    for (GraphicRecord* a : arcs) {
      VertexRecord* centre = ArcGetCenter(a);
      EXPECT_NEAR(VertexGetX(centre), c.centre.first, 1e-9);
      EXPECT_NEAR(VertexGetY(centre), c.centre.second, 1e-9);
      // A half turn counter-clockwise from its start, bulging away from the kept ends.
      EXPECT_NEAR(std::fabs(std::remainder(ArcGetEnd(a) - ArcGetStart(a), 2 * M_PI)), M_PI, 1e-9);
      EXPECT_GT(std::cos(ArcGetStart(a) + M_PI / 2) * c.bulge, 0.99);
      radii.push_back(ArcGetMajor(a));
    }
    std::sort(radii.begin(), radii.end());
    EXPECT_NEAR(radii[0], 1.5, 1e-9);
    EXPECT_NEAR(radii[1], 2.5, 1e-9);
    EXPECT_NEAR(static_cast<qv::tools::CFilletDragger*>(host->dragger)->radius(), 2, 1e-12);
    const auto d = OfKind(GRAPHIC_KIND_VERTEX, true);
    ASSERT_EQ(d.size(), c.dlines.size());
    if (c.closed) {
      EXPECT_EQ(GraphicGetClosed(d[0]), 1);
      EXPECT_EQ(VerticesOf(d[0]), (Points{{2, 4}, {-5, 2}, {2, 0}, {10, 0}, {10, 4}, {2, 4}}));
    }
    ExpectUndoRedo(before);
  }
}

TEST_F(DLineFilletTest, MultilineRoundsEveryCornerOfADoubleLine) {
  DLine({{0, 0}, {40, 0}, {40, 40}, {80, 40}}, 4);
  Start("6");
  Click(20, 2);
  const auto menu = host->LocalMenu();
  ASSERT_EQ(menu.size(), 4u);
  EXPECT_EQ(host->ChooseMenu(0, menu[0].command), 0x41);
  EXPECT_TRUE(Boxes().empty());
  const auto dlines = OfKind(GRAPHIC_KIND_VERTEX, true);
  ASSERT_EQ(dlines.size(), 3u);
  EXPECT_FALSE(CutAt(dlines[0], 0));
  EXPECT_TRUE(CutAt(dlines[0], 1));
  EXPECT_TRUE(CutAt(dlines[1], 0));
  EXPECT_TRUE(CutAt(dlines[1], 1));
  EXPECT_TRUE(CutAt(dlines[2], 0));
  EXPECT_FALSE(CutAt(dlines[2], 1));
  EXPECT_EQ(OfKind(GRAPHIC_KIND_ARC, false).size(), 4u);
}

class LinkTest : public XtraTest {
 protected:
  // Two lines that the fillet joins with a radius of 2, the first tied to
  // the graphic `tie` through the first of its vertices; the tie's id.
  int32_t TiedCorner(Points tie_points, GraphicRecord** subject) {
    GraphicRecord* a = Poly({{0, 0}, {20, 0}});
    Poly({{30, 10}, {30, 40}});
    GraphicRecord* tie = Poly(std::move(tie_points));
    prVertexSetSomeFlags(GraphicVertexAt(tie, 0), VERTEX_HANDLE, VERTEX_HANDLE);
    LinkTableNew(host->drawing);
    EXPECT_NE(LinkNew(host->drawing, a, tie), 0);
    *subject = a;
    return GraphicGetID(tie);
  }
  void Fillet() {
    Begin(kFillet);
    host->Type(500, "2");
    Click(10, 0);
    Click(30, 30);
  }
};

TEST_F(LinkTest, LinksOfAReplacedSubjectFollowItsCopy) {
  GraphicRecord* a = nullptr;
  const int32_t tie = TiedCorner({{0, 0}, {0, -10}}, &a);
  const int32_t subject = GraphicGetID(a);
  Fillet();
  GraphicRecord* copy = DrawingGetGraphicFromID(host->drawing, subject);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, a);
  EXPECT_TRUE(prGraphicGetFlags(copy) & GRAPHIC_LINK_SUBJECT);
  uintptr_t it = 0;
  const uint16_t link = LinkGetFirst(host->drawing, &it, copy, nullptr);
  ASSERT_NE(link, 0);
  EXPECT_EQ(LinkGetAssociateID(host->drawing, link), tie);
}

TEST_F(LinkTest, AssociatesOfAReplacedSubjectMoveWithIt) {
  GraphicRecord* a = nullptr;
  // Tied to the end of the first line that the fillet moves.
  const int32_t tie_id = TiedCorner({{20, 0}, {20, -10}}, &a);
  Fillet();
  GraphicRecord* now = DrawingGetGraphicFromID(host->drawing, tie_id);
  ASSERT_NE(now, nullptr);
  // The tied end follows the line's end to the tangent point.
  EXPECT_EQ(VerticesOf(now).front(), (std::pair<double, double>{28, 0}));
}

}  // namespace
}  // namespace xtratest
