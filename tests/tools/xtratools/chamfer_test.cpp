// The chamfer tools of XTRATOOLS40: the variants' fields, variables,
// prompts and undo titles; the chamfer points of each variant; two lines,
// a polyline vertex, the ends of an open polyline, every corner of a
// closed polyline, parallel lines, double lines met sharply or joined by a
// piece; refusals that leave the drawing as it was.
#include <cmath>
#include <limits>

#include "chamfer.h"
#include "fillet.h"
#include "xtra_fixture.h"

namespace xtratest {
namespace {

using qv::tools::ChamferSize;
using qv::tools::Pt;

constexpr int32_t kField0 = 500, kField1 = 501;
constexpr double kQuarter = 0.78539816339744830962;
const char* const kNotPossible = "Chamfer is not possible in this case.";

void ExpectNear(const Points& got, const Points& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].first, want[i].first, 1e-9) << i;
    EXPECT_NEAR(got[i].second, want[i].second, 1e-9) << i;
  }
}

class ChamferTest : public XtraTest {
 protected:
  void Start(int32_t tool, const char* v0, const char* v1) {
    Begin(tool);
    if (v0) host->Type(kField0, v0);
    if (v1) host->Type(kField1, v1);
    Clear();
  }
  TableRecord* Vars() { return DrawingGetTable(host->drawing, "_DrawingDefaults_"); }
  double Var(uint16_t id) {
    double v = -99;
    return TableGetNumericVar(Vars(), id, &v) ? v : -99;
  }
  int32_t Call(const char* name, int32_t a) {
    return plugin.Get<int32_t (*)(void*, int32_t)>(name)(host->dragger, a);
  }
  int32_t Call0(const char* name) { return plugin.Get<int32_t (*)(void*)>(name)(host->dragger); }
  qv::tools::CChamferDragger* Dragger() { return static_cast<qv::tools::CChamferDragger*>(host->dragger); }
};

// --- The chamfer points -----------------------------------------------------------

TEST(ChamferPoints, EachVariantOnPerpendicularLines) {
  // First line along x towards the corner at the origin, second along y.
  const Pt a1{10, 0}, a2{3, 0}, b1{0, 10}, b2{0, 4};
  struct Case {
    const char* what;
    ChamferSize size;
    bool ok;
    double a, b;  // the distances cut from each line
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"two distances", {101, 2, 3, kQuarter, 1}, true, 2, 3},
      {"distance and the default angle", {102, 1, 7, kQuarter, 1}, true, 1, 1},
      {"distance and a steeper angle", {102, 2, 0, std::atan(2.0), 1}, true, 2, 4},
      {"length and angle", {103, 0, 0, kQuarter, 4}, true, 4 / std::sqrt(2.0), 4 / std::sqrt(2.0)},
      {"a distance up to the far end", {101, 10, 10, kQuarter, 1}, true, 10, 10},
      {"a distance beyond the far end", {101, 10.5, 1, kQuarter, 1}, false, 0, 0},
      {"the second beyond its far end", {101, 1, 11, kQuarter, 1}, false, 0, 0},
      {"a negative distance", {101, -1, 1, kQuarter, 1}, false, 0, 0},
      {"a negative length", {103, 0, 0, kQuarter, -2}, false, 0, 0},
      {"a distance that is no number", {101, nan, 1, kQuarter, 1}, false, 0, 0},
      {"an angle that is no number", {102, 1, 1, nan, 1}, false, 0, 0},
      {"both distances 0", {101, 0, 0, kQuarter, 1}, true, 0, 0},
  };
  for (const Case& c : cases) {
    Pt pa{-1, -1}, pb{-1, -1};
    EXPECT_EQ(qv::tools::ChamferPoints(c.size, a1, a2, b1, b2, &pa, &pb), c.ok) << c.what;
    if (!c.ok) continue;
    EXPECT_NEAR(pa.x, c.a, 1e-9) << c.what;
    EXPECT_NEAR(pa.y, 0, 1e-9) << c.what;
    EXPECT_NEAR(pb.x, 0, 1e-9) << c.what;
    EXPECT_NEAR(pb.y, c.b, 1e-9) << c.what;
  }
  Pt pa, pb;
  EXPECT_FALSE(qv::tools::ChamferPoints({101, 1, 1, kQuarter, 1}, a1, a2, {0, 5}, {10, 5}, &pa, &pb));  // parallel
}

// --- The variants --------------------------------------------------------------------

TEST_F(ChamferTest, VariantsFieldsVariablesPromptsAndTitles) {
  struct Variant {
    int32_t tool;
    int32_t field[2];
    uint16_t var[2];
    int32_t prompt[2];
    int32_t help[2];
    const char* title;
    const char* typed[2];
    double value[2];
  };
  const Variant variants[] = {
      {0, {1031, 1032}, {20507, 20508}, {400, 403}, {29458, 29461}, "Chamfer (Distance and Distance)", {"2", "3"},
       {2, 3}},
      {1, {1049, 1033}, {20511, 20512}, {401, 404}, {29459, 29462}, "Chamfer (Distance and Angle)", {"2", "45"},
       {2, kQuarter}},
      {2, {1034, 1033}, {20510, 20509}, {402, 405}, {29460, 29463}, "Chamfer (Length and Angle)", {"2", "45"},
       {2, kQuarter}},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.title);
    TearDown();
    SetUp();
    TableSetNumericVar(Vars(), v.var[0], 0.5);
    TableSetNumericVar(Vars(), v.var[1], 0.25);
    Poly({{0, 0}, {20, 0}});
    Poly({{30, 10}, {30, 40}});
    Begin(v.tool);
    // Read at the first reset.
    EXPECT_EQ(Field(kField0), Len(0.5));
    // (an angle as the field shows it)
    EXPECT_NEAR(Dragger()->size().variant == 101 ? Dragger()->size().b : Dragger()->size().angle, 0.25, 1e-4);
    EXPECT_EQ(Call0("EDDvarnumber"), 2);
    EXPECT_EQ(Call("EDDpredefined", 0), v.field[0]);
    EXPECT_EQ(Call("EDDpredefined", 1), v.field[1]);
    EXPECT_EQ(Call("EDDpredefined", 2), 0);
    EXPECT_EQ(Call0("EDDgetpromptID"), v.prompt[0]);
    EXPECT_EQ(Call0("EDDgetHelpID"), v.help[0]);
    EXPECT_EQ(Call0("EDDwantsnextpointfiltered"), 0);
    host->Type(kField0, v.typed[0]);
    host->Type(kField1, v.typed[1]);
    // Not written when typed.
    EXPECT_EQ(Var(v.var[0]), 0.5);
    Click(10, 0);
    EXPECT_EQ(Call0("EDDgetpromptID"), v.prompt[1]);
    EXPECT_EQ(Call0("EDDgetHelpID"), v.help[1]);
    EXPECT_EQ(Call0("EDDwantsnextpointfiltered"), 1);
    Click(30, 30);
    // Written at the reset after the chamfer.
    EXPECT_NEAR(Var(v.var[0]), v.value[0], 1e-12);
    EXPECT_NEAR(Var(v.var[1]), v.value[1], 1e-9);
    char prompt[64] = "";
    UndoEngineUndoPrompt(host->drawing, prompt, sizeof prompt);
    EXPECT_STREQ(prompt, v.title);
  }
}

TEST_F(ChamferTest, StoredValuesThatAreNoNumberReadAsZeroAndTheAngleKeepsItsDisplay) {
  TableSetNumericVar(Vars(), 20507, std::numeric_limits<double>::quiet_NaN());
  TableSetNumericVar(Vars(), 20508, std::numeric_limits<double>::infinity());
  Begin(0);
  EXPECT_EQ(Dragger()->size().a, 0);
  EXPECT_EQ(Dragger()->size().b, 0);
  TearDown();
  SetUp();
  Begin(1);
  host->Type(kField1, "30.123456789");
  const std::string shown = Field(kField1);
  const double kept = Dragger()->size().angle;
  EXPECT_NE(kept, 30.123456789 * 3.14159265358979323846 / 180);
  // The kept angle is the shown one: showing it again changes nothing.
  EXPECT_EQ(Field(kField1), shown);
  EXPECT_EQ(Dragger()->size().angle, kept);
  EXPECT_NEAR(kept, 30.123456789 * 3.14159265358979323846 / 180, 1e-3);
}

TEST_F(ChamferTest, ADrawingSwitchWritesTheValuesIntoTheOldDrawing) {
  Begin(0);
  host->Type(kField0, "4");
  DrawingRecord* old = host->drawing;
  DrawingRecord* other = AppDrawingNewEx(host->app, 0, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  TableSetNumericVar(DrawingGetTable(other, "_DrawingDefaults_"), 20507, 6);
  auto reset = plugin.Get<int32_t (*)(void*, DrawingRecord*)>("EDDreset");
  reset(host->dragger, other);
  EXPECT_EQ(Var(20507), 4);
  EXPECT_EQ(Dragger()->size().a, 6);
  reset(host->dragger, old);
  EXPECT_EQ(Dragger()->size().a, 4);
}

// --- Lines and polylines ------------------------------------------------------------------

TEST_F(ChamferTest, TwoLinesGetAChamferPiece) {
  GraphicRecord* a = Poly({{0, 0}, {20, 0}});
  Poly({{30, 10}, {30, 40}});
  const int32_t id = GraphicGetID(a);
  Start(0, "2", "3");
  const std::string before = Canon();
  Click(10, 0);
  Click(30, 30);
  EXPECT_TRUE(Boxes().empty());
  const auto lines = OfKind(GRAPHIC_KIND_VERTEX);
  ASSERT_EQ(lines.size(), 3u);
  // The piece follows the first picked graphic, before its replacement.
  ExpectNear(VerticesOf(lines[0]), Points{{28, 0}, {30, 3}});
  EXPECT_EQ(VerticesOf(lines[1]), (Points{{0, 0}, {28, 0}}));
  EXPECT_EQ(GraphicGetID(lines[1]), id);
  ExpectNear(VerticesOf(lines[2]), Points{{30, 3}, {30, 40}});
  ExpectUndoRedo(before, "Chamfer (Distance and Distance)");
}

TEST_F(ChamferTest, BothDistancesZeroMeetTheLinesWithoutAPiece) {
  Poly({{0, 0}, {20, 0}});
  Poly({{30, 10}, {30, 40}});
  Start(0, "0", "0");
  Click(10, 0);
  Click(30, 30);
  const auto lines = OfKind(GRAPHIC_KIND_VERTEX);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(VerticesOf(lines[0]), (Points{{0, 0}, {30, 0}}));
  EXPECT_EQ(VerticesOf(lines[1]), (Points{{30, 0}, {30, 40}}));
}

TEST_F(ChamferTest, RefusedChamfersLeaveTheDrawingAsItWas) {
  struct Case {
    const char* a;
    const char* b;
  };
  for (const Case& c : {Case{"31", "1"}, Case{"-1", "1"}, Case{"1", "-2"}}) {
    SCOPED_TRACE(c.a);
    TearDown();
    SetUp();
    Poly({{0, 0}, {20, 0}});
    Poly({{30, 10}, {30, 40}});
    Start(0, c.a, c.b);
    const std::string before = host->Dump();
    Click(10, 0);
    host->answers().Push(IDOK);
    EXPECT_EQ(Click(30, 30), 0x41);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].first, kNotPossible);
    EXPECT_EQ(Beeps(), std::vector<UINT>{MB_ICONEXCLAMATION});
    EXPECT_EQ(Dragger()->step(), 1);  // the second pick may be made again
    EXPECT_EQ(host->Dump(), before);
    EXPECT_EQ(MODLXResult(1), 0);
  }
}

TEST_F(ChamferTest, APolylineVertexBecomesASegment) {
  Poly({{0, 0}, {20, 0}, {20, 20}});
  Start(0, "5", "2");
  const std::string before = Canon();
  Click(10, 0);
  Click(20, 10);
  const auto lines = OfKind(GRAPHIC_KIND_VERTEX);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(VerticesOf(lines[0]), (Points{{0, 0}, {15, 0}, {20, 2}, {20, 20}}));
  EXPECT_TRUE(VertexGetFlags(GraphicVertexAt(lines[0], 2)) & VERTEX_PEN_DOWN);
  ExpectUndoRedo(before, "Chamfer (Distance and Distance)");
}

TEST_F(ChamferTest, AcrossASkippedSegmentTheMiddleGoes) {
  Poly({{0, 0}, {20, 0}, {30, 5}, {30, 30}});
  Start(0, "2", "2");
  Click(10, 0);
  Click(30, 20);
  const auto lines = OfKind(GRAPHIC_KIND_VERTEX);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(VerticesOf(lines[0]), (Points{{0, 0}, {28, 0}, {30, 2}, {30, 30}}));
}

TEST_F(ChamferTest, TheEndsOfAnOpenPolylineCloseIt) {
  Poly({{0, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 5}});
  Start(0, "2", "2");
  const std::string before = Canon();
  Click(15, 0);
  Click(0, 20);
  const auto lines = OfKind(GRAPHIC_KIND_VERTEX);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(GraphicGetClosed(lines[0]), 1);
  EXPECT_EQ(VerticesOf(lines[0]), (Points{{2, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 2}, {2, 0}}));
  // The chamfer is the closing segment, drawn.
  EXPECT_TRUE(VertexGetFlags(GraphicVertexAt(lines[0], 5)) & VERTEX_PEN_DOWN);
  ExpectUndoRedo(before, "Chamfer (Distance and Distance)");
}

TEST_F(ChamferTest, MultilineChamfersEveryCornerOfAClosedPolyline) {
  Poly({{0, 0}, {20, 0}, {20, 20}, {0, 20}}, true);
  Start(0, "2", "3");
  const std::string before = Canon();
  Click(10, 0);
  const auto menu = host->LocalMenu();
  ASSERT_FALSE(menu.empty());
  EXPECT_EQ(host->ChooseMenu(0, menu[0].command), 0x41);
  EXPECT_TRUE(Boxes().empty());
  const auto lines = OfKind(GRAPHIC_KIND_VERTEX);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(GraphicGetClosed(lines[0]), 1);
  ExpectNear(VerticesOf(lines[0]),
             Points{{3, 0}, {18, 0}, {20, 3}, {20, 18}, {17, 20}, {2, 20}, {0, 17}, {0, 2}, {3, 0}});
  ExpectUndoRedo(before, "Chamfer (Distance and Distance)");
}

TEST_F(ChamferTest, MultilineThatDoesNotFitChangesNothing) {
  Poly({{0, 0}, {20, 0}, {20, 2}, {40, 2}});
  Start(0, "3", "3");
  const std::string before = host->Dump();
  Click(10, 0);
  host->answers().Push(IDOK);
  host->ChooseMenu(0, host->LocalMenu()[0].command);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].first, kNotPossible);
  EXPECT_EQ(host->Dump(), before);
}

TEST_F(ChamferTest, ParallelLinesAreSquaredOff) {
  Poly({{0, 0}, {20, 0}});
  Poly({{0, 10}, {25, 10}});
  Start(0, "1", "1");
  const std::string before = Canon();
  Click(10, 0);
  Click(10, 10);
  const auto lines = OfKind(GRAPHIC_KIND_VERTEX);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(VerticesOf(lines[0]), (Points{{20, 0}, {20, 10}}));
  EXPECT_EQ(VerticesOf(lines[1]), (Points{{0, 0}, {20, 0}}));
  EXPECT_EQ(VerticesOf(lines[2]), (Points{{0, 10}, {20, 10}}));
  ExpectUndoRedo(before, "Chamfer (Distance and Distance)");
}

// --- Double lines ----------------------------------------------------------------------------

class ChamferDLineTest : public ChamferTest {
 protected:
  void SetUp() override {
    ChamferTest::SetUp();
    if (!DLineKind()) GTEST_SKIP() << "no double-line kind";
  }
  // The chamfer of the two double lines picked at p and q: a double-line
  // piece (first in the root) with cut lines at both ends, between the two
  // double lines with theirs (at vertex end1 and end2; -1 for a plain line);
  // undone and redone.  The piece's vertices.
  Points PieceBetween(const char* a, const char* b, std::pair<double, double> p, std::pair<double, double> q,
                      int32_t end1, int32_t end2) {
    Start(0, a, b);
    const std::string before = Canon();
    Click(p.first, p.second);
    Click(q.first, q.second);
    EXPECT_TRUE(Boxes().empty());
    const auto g = OfKind(GRAPHIC_KIND_VERTEX);
    if (g.size() != 3u) {
      ADD_FAILURE() << g.size() << " graphics";
      return {};
    }
    GraphicRecord* piece = g[0];
    EXPECT_EQ(GraphicGetRegenMethod(piece), DLineKind());
    EXPECT_TRUE(CutAt(piece, 0));
    EXPECT_TRUE(CutAt(piece, 1));
    EXPECT_TRUE(end1 < 0 || CutAt(g[1], end1));
    EXPECT_TRUE(end2 < 0 || CutAt(g[2], end2));
    const Points v = VerticesOf(piece);
    ExpectUndoRedo(before, "Chamfer (Distance and Distance)");
    return v;
  }
};

TEST_F(ChamferDLineTest, BothDistancesZeroMeetTwoDoubleLinesWithCutLines) {
  DLine({{0, 0}, {20, 0}}, 4);
  DLine({{30, 10}, {30, 40}}, 4);
  Start(0, "0", "0");
  const std::string before = Canon();
  Click(10, 2);
  Click(32, 30);
  EXPECT_TRUE(Boxes().empty());
  const auto g = OfKind(GRAPHIC_KIND_VERTEX);
  ASSERT_EQ(g.size(), 2u);  // no piece
  Points cut;
  ASSERT_TRUE(CutAt(g[0], 1, &cut));
  // The cut line runs across the corner from the inner to the outer wall crossing.
  EXPECT_NEAR(std::fabs(cut[0].first - cut[1].first), 4, 1e-9);
  EXPECT_NEAR(std::fabs(cut[0].second - cut[1].second), 4, 1e-9);
  EXPECT_TRUE(CutAt(g[1], 0));
  ExpectUndoRedo(before, "Chamfer (Distance and Distance)");
}

TEST_F(ChamferDLineTest, AChamferPieceJoinsTwoDoubleLinesWithItsCutLines) {
  DLine({{0, 0}, {20, 0}}, 4);
  DLine({{30, 10}, {30, 40}}, 4);
  const Points v = PieceBetween("6", "6", {10, 2}, {32, 30}, 1, 0);
  ASSERT_EQ(v.size(), 2u);
  // The piece runs along the chamfer, at 45 degrees.
  EXPECT_NEAR(v[1].first - v[0].first, v[1].second - v[0].second, 1e-9);
}

TEST_F(ChamferDLineTest, ParallelDoubleLinesAreClosedByAPieceWithCutLines) {
  DLine({{0, 0}, {20, 0}}, 4);
  DLine({{0, 10}, {25, 10}}, 4);
  const Points v = PieceBetween("1", "1", {10, 2}, {10, 12}, 1, 1);
  ASSERT_EQ(v.size(), 2u);
  // Across the two levelled ends at x 20.
  EXPECT_NEAR(v[0].first, 20, 1e-9);
  EXPECT_NEAR(v[1].first, 20, 1e-9);
}

}  // namespace
}  // namespace xtratest

namespace xtratest {
namespace {

// Two parallel segments of one closed polyline or double line with one
// between: only the end brought level moves (the first vertex with its
// repeat), no closing piece is added, and the graphic stays closed; a
// double line keeps its width along the squared-off path.
TEST_F(ChamferDLineTest, ParallelSegmentsOfOneClosedGraphicSquareOffTheLevelledEnd) {
  for (bool dline : {false, true}) {
    SCOPED_TRACE(dline);
    TearDown();
    SetUp();
    const Points path{{0, 4}, {-5, 2}, {2, 0}, {10, 0}, {10, 4}};
    if (dline) DLine(path, 1, 0, 0, true);
    else Poly(path, true);
    Start(0, "1", "1");
    const std::string before = Canon();
    Click(3, dline ? 0.5 : 0);
    Click(5, dline ? 3.5 : 4);
    EXPECT_TRUE(Boxes().empty());
    const auto g = OfKind(GRAPHIC_KIND_VERTEX);
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(GraphicGetClosed(g[0]), 1);
    EXPECT_EQ(VerticesOf(g[0]), (Points{{2, 4}, {-5, 2}, {2, 0}, {10, 0}, {10, 4}, {2, 4}}));
    ExpectUndoRedo(before, "Chamfer (Distance and Distance)");
  }
}

}  // namespace
}  // namespace xtratest

namespace xtratest {
namespace {

// The closing piece of two parallel ends whose levelled point would come
// within the mean half width of the other's kept end: the other end is
// brought level instead, so the walls reach the piece (a plain line counts
// as half width 0): the piece runs across x 40, the far end.  Just beyond
// the mean half width the first end stays where it is, at x 20.
TEST_F(ChamferDLineTest, ALevelledEndWithinTheMeanHalfWidthOfAKeptEndTurnsRound) {
  struct Case {
    const char* what;
    bool first_is_dline;
    double second_start;  // where the second double line starts, behind the first's end at x 20
    double level;         // where both ends are brought level
  };
  for (const Case& c : {Case{"two double lines", true, 19.5, 40}, Case{"a line and a double line", false, 19.6, 40},
                        Case{"beyond the mean half width", true, 18.5, 20}}) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    if (c.first_is_dline) DLine({{0, 0}, {20, 0}}, 2);
    else Poly({{0, 0}, {20, 0}});
    DLine({{c.second_start, 10}, {40, 10}}, 2);
    const Points v = PieceBetween("1", "1", {18, c.first_is_dline ? 1 : 0}, {21, 9}, c.first_is_dline ? 1 : -1, 1);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_NEAR(v[0].first, c.level, c.first_is_dline ? 1e-9 : 0.5 + 1e-9);
    EXPECT_NEAR(v[1].first, c.level, 1e-9);
    const auto g = OfKind(GRAPHIC_KIND_VERTEX);
    ASSERT_EQ(g.size(), 3u);
    // The first ends at the piece (a line at the piece's outer wall).
    EXPECT_NEAR(VerticesOf(g[1]).back().first, c.first_is_dline ? c.level : c.level + 0.5, 1e-9);
    EXPECT_NEAR(VerticesOf(g[2]).back().first, c.level, 1e-9);
  }
}

// The first and last segments of one open polyline, parallel: only one end
// moves.  The last end would come level half a unit ahead of its segment's
// kept end: a double line of width 2 runs its first end on instead, a line
// (half width 0) takes the last end back.
TEST_F(ChamferDLineTest, ThePolylineEndLevelledWithinTheMeanHalfWidthTurnsRound) {
  struct Case {
    bool dline;
    Points result;
  };
  const Points path{{0, 10}, {0, 0}, {5, -3}, {10, 9.5}, {10, 20}};
  for (const Case& c : {Case{true, {{0, 20}, {0, 0}, {5, -3}, {10, 9.5}, {10, 20}}},
                        Case{false, {{0, 10}, {0, 0}, {5, -3}, {10, 9.5}, {10, 10}}}}) {
    SCOPED_TRACE(c.dline);
    TearDown();
    SetUp();
    if (c.dline) DLine(path, 2);
    else Poly(path);
    Start(0, "1", "1");
    const std::string before = Canon();
    Click(c.dline ? -1 : 0, 5);
    Click(c.dline ? 11 : 10, 15);
    EXPECT_TRUE(Boxes().empty());
    const auto g = OfKind(GRAPHIC_KIND_VERTEX);
    ASSERT_EQ(g.size(), 1u);
    ExpectNear(VerticesOf(g[0]), c.result);
    ExpectUndoRedo(before, "Chamfer (Distance and Distance)");
  }
}

// Two short parallel double lines, each end within the mean half width of
// the other's kept end: neither can be brought level, so the pick is
// refused with a beep and nothing changes.
TEST_F(ChamferDLineTest, ParallelEndsThatCannotBeLevelledEitherWayAreRefused) {
  DLine({{19.4, 0}, {20, 0}}, 2);
  DLine({{19.5, 10}, {20.3, 10}}, 2);
  Start(0, "1", "1");
  const std::string before = host->Dump();
  Click(19.8, 1);
  EXPECT_EQ(Click(20.1, 9), 0x41);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Beeps(), std::vector<UINT>{MB_ICONEXCLAMATION});
  EXPECT_EQ(Dragger()->step(), 1);
  EXPECT_EQ(host->Dump(), before);
}

// A four-vertex double line whose first and last segments are parallel is
// closed by a double-line piece across its two open ends: both ends get
// their cut lines and stay apart (the double line stays open); the first
// pick's end is the one the other is brought level with.  A polyline gets
// a plain closing line the same way.
TEST_F(ChamferDLineTest, AFourVertexDoubleLineIsClosedByAPieceAcrossItsParallelEnds) {
  struct Case {
    const char* what;
    bool dline;
    std::pair<double, double> first, second;
    double level;  // the height of both ends and the piece
  };
  for (const Case& c : {Case{"shorter leg first", true, {-1, 8}, {11, 8}, 10},
                        Case{"longer leg first", true, {11, 8}, {-1, 8}, 12},
                        Case{"a polyline", false, {0, 8}, {10, 8}, 10}}) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    const Points u{{0, 10}, {0, 0}, {10, 0}, {10, 12}};
    if (c.dline) DLine(u, 2);
    else Poly(u);
    Start(0, "1", "1");
    const std::string before = Canon();
    Click(c.first.first, c.first.second);
    Click(c.second.first, c.second.second);
    EXPECT_TRUE(Boxes().empty());
    const auto g = OfKind(GRAPHIC_KIND_VERTEX);
    ASSERT_EQ(g.size(), 2u);
    GraphicRecord* piece = g[0];
    GraphicRecord* path = g[1];
    EXPECT_EQ(GraphicGetRegenMethod(piece), c.dline ? DLineKind() : 0);
    if (c.dline) {
      EXPECT_TRUE(CutAt(piece, 0));
      EXPECT_TRUE(CutAt(piece, 1));
      EXPECT_TRUE(CutAt(path, 0));
      EXPECT_TRUE(CutAt(path, 3));
    }
    EXPECT_EQ(GraphicGetClosed(path), 0);
    ExpectNear(VerticesOf(path), Points{{0, c.level}, {0, 0}, {10, 0}, {10, c.level}});
    Points ends = VerticesOf(piece);
    ASSERT_EQ(ends.size(), 2u);
    if (ends[0].first > ends[1].first) std::swap(ends[0], ends[1]);
    ExpectNear(ends, Points{{0, c.level}, {10, c.level}});
    ExpectUndoRedo(before, "Chamfer (Distance and Distance)");
  }
}

}  // namespace
}  // namespace xtratest

namespace xtratest {
namespace {

// The first and last segments of one open double line, not parallel: the
// chamfer (or, with both distances 0, the corner where the walls' middles
// meet) becomes its closing segment, as for a polyline.  No piece is added,
// the double line is closed and keeps no cut line at its old ends; the
// distances are measured along the middle of the walls, so a double line
// aligned on one wall has its path beside the chamfer; the first distance
// is on the polyline's first segment whichever end is picked first.  A
// four-vertex one whose end segments cross closes below the crossing.
TEST_F(ChamferDLineTest, TheEndsOfAnOpenDoubleLineAreClosedByTheChamfer) {
  const Points u{{0, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 5}};
  const double s = 4 - std::sqrt(2.0);   // the aligned path beside a chamfer of 2 on the middle at 1
  const double r = 11 - std::sqrt(13.0);  // 3x + 2y = r: the aligned path beside a chamfer of 2 and 3
  struct Case {
    const char* what;
    const char *a, *b;
    int32_t alignment;
    bool end_cuts;
    Points picks;  // in the order clicked
    Points want;
    Points path;  // u when empty
  };
  const Points first{{15, 0.5}, {0.5, 20}}, last_first{{0.5, 20}, {15, 0.5}};
  const Points aligned{{15, 1.5}, {1.5, 20}}, aligned_last_first{{1.5, 20}, {15, 1.5}};
  const Case cases[] = {
      {"a chamfer", "2", "3", 0, false, first, {{2, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 3}, {2, 0}}, {}},
      {"both distances 0", "0", "0", 0, false, first, {{0, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 0}}, {}},
      {"ends with cut lines", "2", "2", 0, true, first, {{2, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 2}, {2, 0}}, {}},
      {"aligned on its right wall", "2", "2", 1, false, aligned,
       {{s, 0}, {30, 0}, {30, 30}, {0, 30}, {0, s}, {s, 0}}, {}},
      {"aligned, both distances 0", "0", "0", 1, false, aligned, {{0, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 0}}, {}},
      // The first distance stays on the polyline's first segment.
      {"the last segment first", "2", "3", 0, false, last_first,
       {{2, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 3}, {2, 0}}, {}},
      {"aligned, the last segment first", "2", "3", 1, false, aligned_last_first,
       {{r / 3, 0}, {30, 0}, {30, 30}, {0, 30}, {0, r / 2}, {r / 3, 0}}, {}},
      // Four vertices whose end segments cross: the triangle below the crossing.
      {"four vertices crossing", "0", "0", 0, false, {{9.3, 8.75}, {1.3, 8.75}},
       {{5, 3.75}, {2, 0}, {8, 0}, {5, 3.75}}, {{10, 10}, {2, 0}, {8, 0}, {0, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    GraphicRecord* d = DLine(c.path.empty() ? u : c.path, 2, c.alignment);
    if (c.end_cuts) {
      qv::tools::CutPair at0({0, -1}, {0, 1}), at4({-1, 5}, {1, 5});
      ASSERT_TRUE(DoubleLineSetCutLine(d, GraphicVertexAt(d, 0), at0.v[0], at0.v[1]));
      ASSERT_TRUE(DoubleLineSetCutLine(d, GraphicVertexAt(d, 4), at4.v[0], at4.v[1]));
      GraphicRegen(d);
      ASSERT_TRUE(CutAt(d, 0));
    }
    Start(0, c.a, c.b);
    const std::string before = Canon();
    for (const auto& p : c.picks) Click(p.first, p.second);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(Beeps().empty());
    const auto g = OfKind(GRAPHIC_KIND_VERTEX);
    ASSERT_EQ(g.size(), 1u);  // no piece
    EXPECT_EQ(GraphicGetRegenMethod(g[0]), DLineKind());
    EXPECT_EQ(GraphicGetClosed(g[0]), 1);
    ExpectNear(VerticesOf(g[0]), c.want);
    const int32_t n = static_cast<int32_t>(c.want.size());
    EXPECT_FALSE(CutAt(g[0], 0));
    EXPECT_FALSE(CutAt(g[0], n - 1));
    ExpectUndoRedo(before, "Chamfer (Distance and Distance)");
  }
}

// The chamfer that does not fit on the middle of the walls is refused and
// leaves the double line as it was.
TEST_F(ChamferDLineTest, AChamferOfAnOpenDoubleLinesEndsThatDoesNotFitIsRefused) {
  DLine({{0, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 5}}, 2);
  Start(0, "2", "31");
  const std::string before = host->Dump();
  host->answers().Push(IDOK);
  Click(15, 0.5);
  Click(0.5, 20);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].first, kNotPossible);
  EXPECT_EQ(host->Dump(), before);
}

}  // namespace
}  // namespace xtratest
