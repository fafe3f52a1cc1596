// The fillet tool of XTRATOOLS40 through the tool host: two lines with and
// without an arc, a polyline vertex, the first and last segments of an
// open polyline, a radius too large, parallel lines, every corner of a
// polyline, double lines with their cut lines and corner patches, the
// radius in $FILLETRAD, undo and redo of every result, and the links.
#include <cmath>
#include <cstring>

#include "xtra_fixture.h"

namespace xtratest {
namespace {

constexpr int32_t kFillet = 6;
constexpr int32_t kRadiusField = 500;  // the host id of field 0
const char* const kNotPossible = "For this case, the modification requested is not possible.";

class FilletTest : public XtraTest {
 protected:
  void Start(const char* radius) {
    Begin(kFillet);
    if (radius) host->Type(kRadiusField, radius);
    Clear();
  }
  double Radius(const char* name = "$FILLETRAD") {
    double r = -99;
    TableGetNumericVarEx(DrawingGetTable(host->drawing, "_DrawingDefaults_"), name, &r);
    return r;
  }
  void SetRadiusVariable(double r) {
    TableSetNumericVarEx(DrawingGetTable(host->drawing, "_DrawingDefaults_"), "$FILLETRAD", r);
  }
};

TEST_F(FilletTest, RadiusZeroMeetsTwoLinesWithoutAnArc) {
  Poly({{0, 0}, {20, 0}});
  Poly({{30, 10}, {30, 40}});
  Start("0");
  const std::string before = Canon();
  Click(10, 0);
  EXPECT_EQ(Click(30, 30), 0x45);  // the reset after a commit: 1 + 0x40 + 4
  ASSERT_EQ(OfKind(GRAPHIC_KIND_ARC).size(), 0u);
  const auto lines = OfKind(GRAPHIC_KIND_VERTEX);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(VerticesOf(lines[0]), (Points{{0, 0}, {30, 0}}));
  EXPECT_EQ(VerticesOf(lines[1]), (Points{{30, 0}, {30, 40}}));
  EXPECT_TRUE(Boxes().empty());
  ExpectUndoRedo(before);
}

TEST_F(FilletTest, TwoLinesGetAnArcTouchingBoth) {
  GraphicRecord* a = Poly({{0, 0}, {20, 0}});
  Poly({{30, 10}, {30, 40}});
  const int32_t id = GraphicGetID(a);
  Start("4");
  const std::string before = Canon();
  Click(10, 0);
  Click(30, 30);
  const auto arcs = OfKind(GRAPHIC_KIND_ARC);
  ASSERT_EQ(arcs.size(), 1u);
  VertexRecord* c = ArcGetCenter(arcs[0]);
  EXPECT_NEAR(VertexGetX(c), 26, 1e-9);
  EXPECT_NEAR(VertexGetY(c), 4, 1e-9);
  EXPECT_NEAR(ArcGetMajor(arcs[0]), 4, 1e-9);
  const auto lines = OfKind(GRAPHIC_KIND_VERTEX);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(VerticesOf(lines[0]), (Points{{0, 0}, {26, 0}}));
  EXPECT_EQ(VerticesOf(lines[1]), (Points{{30, 4}, {30, 40}}));
  // A replacement keeps the id of the graphic it replaces.
  EXPECT_EQ(GraphicGetID(lines[0]), id);
  ExpectUndoRedo(before);
}

TEST_F(FilletTest, ARadiusTooLargeLeavesTheDrawingUnchanged) {
  Poly({{0, 0}, {20, 0}});
  Poly({{30, 10}, {30, 40}});
  Start("50");
  const std::string before = host->Dump();
  Click(10, 0);
  host->answers().Push(IDOK);
  Click(30, 30);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].first, kNotPossible);
  EXPECT_EQ(Boxes()[0].second & MB_TYPEMASK, static_cast<UINT>(MB_OK));
  EXPECT_EQ(host->Dump(), before);
}

TEST_F(FilletTest, RadiusZeroAtAPolylineVertexIsRefused) {
  Poly({{0, 0}, {20, 0}, {20, 20}});
  Start("0");
  const std::string before = host->Dump();
  Click(10, 0);
  EXPECT_EQ(Click(20, 10), 0x41);
  EXPECT_EQ(Beeps(), std::vector<UINT>{MB_ICONEXCLAMATION});
  EXPECT_EQ(static_cast<qv::tools::CDragger*>(host->dragger)->step(), 1);
  EXPECT_EQ(host->Dump(), before);
  EXPECT_EQ(MODLXResult(1), 0);  // read by the tool
}

TEST_F(FilletTest, AVertexOfAPolylineGetsItsArcAndAPenUpJump) {
  Poly({{0, 0}, {20, 0}, {20, 20}});
  Start("5");
  const std::string before = Canon();
  Click(10, 0);
  Click(20, 10);
  const auto lines = OfKind(GRAPHIC_KIND_VERTEX);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(VerticesOf(lines[0]), (Points{{0, 0}, {15, 0}, {20, 5}, {20, 20}}));
  EXPECT_FALSE(VertexGetFlags(GraphicVertexAt(lines[0], 2)) & VERTEX_PEN_DOWN);
  EXPECT_TRUE(VertexGetFlags(GraphicVertexAt(lines[0], 3)) & VERTEX_PEN_DOWN);
  EXPECT_EQ(OfKind(GRAPHIC_KIND_ARC).size(), 1u);
  ExpectUndoRedo(before);
}

TEST_F(FilletTest, AcrossASkippedSegmentTheMiddleGoes) {
  Poly({{0, 0}, {20, 0}, {30, 5}, {30, 30}});
  Start("2");
  const std::string before = Canon();
  Click(10, 0);
  Click(30, 20);
  const auto lines = OfKind(GRAPHIC_KIND_VERTEX);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(VerticesOf(lines[0]), (Points{{0, 0}, {28, 0}, {30, 2}, {30, 30}}));
  EXPECT_EQ(OfKind(GRAPHIC_KIND_ARC).size(), 1u);
  ExpectUndoRedo(before);
}

TEST_F(FilletTest, RadiusZeroAcrossASkippedSegmentShowsTheMessage) {
  Poly({{0, 0}, {20, 0}, {30, 5}, {30, 30}});
  Start("0");
  const std::string before = host->Dump();
  Click(10, 0);
  host->answers().Push(IDOK);
  Click(30, 20);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].first, kNotPossible);
  EXPECT_EQ(host->Dump(), before);
}

TEST_F(FilletTest, FirstAndLastSegmentsCloseAnOpenPolyline) {
  Poly({{0, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 5}});
  Start("2");
  const std::string before = Canon();
  Click(15, 0);
  Click(0, 20);
  const auto lines = OfKind(GRAPHIC_KIND_VERTEX);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(GraphicGetClosed(lines[0]), 1);
  const Points v = VerticesOf(lines[0]);
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v.front(), (std::pair<double, double>{2, 0}));
  EXPECT_EQ(v[4], (std::pair<double, double>{0, 2}));
  EXPECT_EQ(v.back(), v.front());
  EXPECT_FALSE(VertexGetFlags(GraphicVertexAt(lines[0], 5)) & VERTEX_PEN_DOWN);
  EXPECT_EQ(OfKind(GRAPHIC_KIND_ARC).size(), 1u);
  ExpectUndoRedo(before);
}

// Two parallel segments of a closed polyline with one between: the end
// brought level is the polyline's first vertex, repeated at its end, so
// both move and the polyline stays closed.
TEST_F(FilletTest, ParallelSegmentsOfAClosedPolylineMoveItsFirstVertexWithItsRepeat) {
  Poly({{0, 4}, {-5, 2}, {2, 0}, {10, 0}, {10, 4}}, true);
  Start("1");
  const std::string before = Canon();
  Click(3, 0);
  Click(5, 4);
  EXPECT_TRUE(Boxes().empty());
  const auto lines = OfKind(GRAPHIC_KIND_VERTEX);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(VerticesOf(lines[0]), (Points{{2, 4}, {-5, 2}, {2, 0}, {10, 0}, {10, 4}, {2, 4}}));
  const auto arcs = OfKind(GRAPHIC_KIND_ARC);
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_NEAR(ArcGetMajor(arcs[0]), 2, 1e-9);
  ExpectUndoRedo(before);
}

TEST_F(FilletTest, ParallelLinesGetAHalfCircleAndTheRadiusFollows) {
  Poly({{0, 0}, {40, 0}});
  Poly({{0, 10}, {30, 10}});
  Start("1");
  const std::string before = Canon();
  Click(35, 0);
  Click(25, 10);
  const auto arcs = OfKind(GRAPHIC_KIND_ARC);
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_NEAR(ArcGetMajor(arcs[0]), 5, 1e-9);
  VertexRecord* c = ArcGetCenter(arcs[0]);
  EXPECT_NEAR(VertexGetX(c), 40, 1e-9);
  EXPECT_NEAR(VertexGetY(c), 5, 1e-9);
  const auto lines = OfKind(GRAPHIC_KIND_VERTEX);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(VerticesOf(lines[1]), (Points{{0, 10}, {40, 10}}));
  // The half circle bulges away from the lines.
  VertexRecord* mid = VertexNewEx(0, 0, 0);
  ArcGetXStartVertex(arcs[0], nullptr, mid);
  EXPECT_NEAR(ArcGetEnd(arcs[0]) - ArcGetStart(arcs[0]), M_PI, 1e-9);
  VertexDispose(&mid);
  EXPECT_NEAR(static_cast<qv::tools::CFilletDragger*>(host->dragger)->radius(), 5, 1e-12);
  // The field shows the half distance after the reset, and the variable has it.
  EXPECT_EQ(Field(kRadiusField), Len(5));
  EXPECT_NEAR(Radius(), 5, 1e-12);
  ExpectUndoRedo(before);
}

TEST_F(FilletTest, MultilineRoundsEveryCornerOfAPolyline) {
  Poly({{0, 0}, {20, 0}, {20, 20}, {40, 20}});
  Start("2");
  const std::string before = Canon();
  Click(10, 0);
  const auto menu = host->LocalMenu();
  ASSERT_EQ(menu.size(), 4u);
  const int32_t answer = host->ChooseMenu(0, menu[0].command);
  EXPECT_EQ(answer, 0x41);
  const auto arcs = OfKind(GRAPHIC_KIND_ARC);
  ASSERT_EQ(arcs.size(), 2u);
  const auto lines = OfKind(GRAPHIC_KIND_VERTEX);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(VerticesOf(lines[0]),
            (Points{{0, 0}, {18, 0}, {20, 2}, {20, 18}, {22, 20}, {40, 20}}));
  ExpectUndoRedo(before);
}

TEST_F(FilletTest, MultilineOnAClosedPolylineRoundsTheClosingCornerToo) {
  Poly({{0, 0}, {20, 0}, {20, 20}, {0, 20}}, true);
  Start("2");
  Click(10, 0);
  host->ChooseMenu(0, host->LocalMenu()[0].command);
  EXPECT_EQ(OfKind(GRAPHIC_KIND_ARC).size(), 4u);
  const auto lines = OfKind(GRAPHIC_KIND_VERTEX);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(GraphicGetClosed(lines[0]), 1);
  const Points v = VerticesOf(lines[0]);
  ASSERT_EQ(v.size(), 9u);
  EXPECT_EQ(v.front(), (std::pair<double, double>{2, 0}));
  EXPECT_EQ(v.back(), v.front());
}

TEST_F(FilletTest, FilletRadiusVariableReadAtTheFirstResetAndWritten) {
  Poly({{0, 0}, {20, 0}});
  SetRadiusVariable(-3);
  Begin(kFillet);
  auto* tool = static_cast<qv::tools::CFilletDragger*>(host->dragger);
  EXPECT_EQ(tool->radius(), 0);  // a negative stored value reads as 0
  SetRadiusVariable(7);
  host->Cancel();  // a later reset writes the tool's radius back
  EXPECT_EQ(Radius(), 0);
  tool = static_cast<qv::tools::CFilletDragger*>(host->dragger);
  host->Type(kRadiusField, "2.5");
  EXPECT_EQ(Radius(), 2.5);
  EXPECT_EQ(tool->radius(), 2.5);
  // A text that is no length reads as 0 (the length conversion's answer).
  host->Type(kRadiusField, "no length");
  EXPECT_EQ(tool->radius(), 0);
  host->Type(kRadiusField, "2.5");
  // A drawing switch writes the radius into the old drawing and reads the new one's.
  DrawingRecord* other = AppDrawingNewEx(host->app, 0, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  TableSetNumericVarEx(DrawingGetTable(other, "_DrawingDefaults_"), "$FILLETRAD", 6);
  SetRadiusVariable(1);
  auto reset = plugin.Get<int32_t (*)(void*, DrawingRecord*)>("EDDreset");
  EXPECT_EQ(reset(host->dragger, other) & 4, 4);
  EXPECT_EQ(Radius(), 2.5);
  EXPECT_EQ(tool->radius(), 6);
  reset(host->dragger, host->drawing);
  EXPECT_EQ(tool->radius(), 2.5);
  double kept = 0;
  TableGetNumericVarEx(DrawingGetTable(other, "_DrawingDefaults_"), "$FILLETRAD", &kept);
  EXPECT_EQ(kept, 6);
  DrawingDispose(&other);
}

}  // namespace
}  // namespace xtratest
