// The line commands' geometry: single lines, rectangles (rotated, both
// signs of the width), regular polygons and their side counts, parallel
// and perpendicular lines, and the open starts.
#include <cmath>
#include <limits>

#include "cmdlib_fixture.h"
#include "lines.h"

namespace cmdlib_test {
namespace {

// Runs the line commands on the tool host's drawing and compares the vertices they leave with
// coordinates worked by hand. The tests are mostly tables of cases: a lambda or a row of arguments
// makes one graphic, which comes back through an out pointer that starts null, and a return of 0
// means success. A null context lets a command work on the host's own drawing, while the polygon
// test also passes a context without one. The failure test compares the drawing before and after
// each refused call, so whatever it needs must be made before it takes its snapshot.
class LinesTest : public CommandTest {
 protected:
  // The sizes are asserted first because the loop indexes both lists by the wanted count. A failed
  // assert leaves only this helper, so the caller carries on with its remaining checks. The
  // tolerance of 1e-12 absorbs the rounding in rotated and polygon points.
  void ExpectVertices(GraphicRecord* g, const std::vector<Point>& want) {
    const std::vector<Point> got = Vertices(g);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[i][k], want[i][k], 1e-12) << "vertex " << i << " axis " << k;
  }
  TableRecord* Variables() { return DrawingGetTable(drawing_, "_DrawingDefaults_"); }
  int32_t PolySides() {
    // No case expects a negative count, so a read that leaves the value alone shows up as a
    // mismatch.
    int32_t v = -1;
    TableGetIntVar(Variables(), cmdlib::kPolySidesVariable, &v);
    return v;
  }
};

TEST_F(LinesTest, PointsOfLinesAndRectangles) {
  struct Case {
    const char* what;
    std::function<HRESULT(GraphicRecord**, ApiErrorRecord*)> run;
    std::vector<Point> vertices;
    int32_t closed;
  };
  // The slanted rectangle's side runs from (1,1) to (4,5), which is (3,4) with length 5. Its
  // right-hand normal is (4,-3)/5, and width 10 makes that (8,-6), so the far corners are
  // (4,5)+(8,-6) = (12,-1) and (1,1)+(8,-6) = (9,-5). The polygon has centre (1,1) and corner
  // (3,1), so radius 2, and goes counterclockwise in quarter turns: (3,1), (1,3), (-1,1), (1,-1).
  // Closed shapes repeat their first vertex at the end.
  const Case cases[] = {
      {"single line", [](GraphicRecord** g, ApiErrorRecord* e) { return DwgLineSingle(nullptr, 1, 2, 3, 4, 5, 6, g, e); },
       {{1, 2, 3}, {4, 5, 6}}, 0},
      {"rectangle: corners' z dropped",
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgLineRectangle(nullptr, 0, 0, 5, 2, 1, 7, g, e); },
       {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {0, 0, 0}}, 1},
      {"rotated rectangle, width 1 on the right",
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgLineRotatedRectangle(nullptr, 0, 0, 0, 2, 0, 0, 1, g, e); },
       {{0, 0, 0}, {2, 0, 0}, {2, -1, 0}, {0, -1, 0}, {0, 0, 0}}, 1},
      {"rotated rectangle, width -1 on the left",
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgLineRotatedRectangle(nullptr, 0, 0, 0, 2, 0, 0, -1, g, e); },
       {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {0, 0, 0}}, 1},
      {"rotated rectangle on a slanted side",
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgLineRotatedRectangle(nullptr, 1, 1, 4, 4, 5, 4, 10, g, e); },
       {{1, 1, 0}, {4, 5, 0}, {12, -1, 0}, {9, -5, 0}, {1, 1, 0}}, 1},
      {"square polygon from its corner",
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgLinePolygon(nullptr, 1, 1, 9, 3, 1, 9, 4, g, e); },
       {{3, 1, 0}, {1, 3, 0}, {-1, 1, 0}, {1, -1, 0}, {3, 1, 0}}, 1},
      {"multiline start", [](GraphicRecord** g, ApiErrorRecord* e) { return DwgLineMultiline(nullptr, 7, 8, 9, g, e); },
       {{7, 8, 9}}, 0},
      {"irregular polygon start",
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgLineIrregularPolygon(nullptr, -1, 0, 2, g, e); },
       {{-1, 0, 2}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GraphicRecord* g = nullptr;
    ASSERT_EQ(c.run(&g, &error_), 0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(GraphicGetKind(g), GRAPHIC_KIND_VERTEX);
    EXPECT_EQ(GraphicGetRegenMethod(g), 0);
    EXPECT_EQ(GraphicGetClosed(g), c.closed);
    EXPECT_EQ(GraphicGetParent(g), root_);  // already in the drawing
    ExpectVertices(g, c.vertices);
    // The walk keeps its position in this variable, so it starts at 0 and the same one goes to
    // every later call.
    uintptr_t it = 0;
    for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, -1); v; v = GraphicVertexNext(g, &it, 0, -1))
      EXPECT_EQ(VertexGetFlags(v), 0xF3u);
  }
}

TEST_F(LinesTest, PolygonSideCountsAndPolySides) {
  struct Case {
    // The vertex count is one above the number of sides used, because the first vertex is
    // repeated: 6 sides give 7 vertices.
    int32_t sides, polysides_before, vertices, polysides_after;
  };
  // The last row joins two rules: 0 asks for the stored count, the stored 1 is raised to 3, and
  // that 3 is both drawn (4 vertices) and written back.
  const Case cases[] = {
      {0, 6, 7, 6},   // the drawing's count
      {2, 6, 4, 3},   // below 3: a triangle, stored
      {-5, 6, 4, 3},  // negative too
      {8, 3, 9, 8},   // any count is written back
      {0, 1, 4, 3},   // a stored count below 3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "sides " << c.sides << " $POLYSIDES " << c.polysides_before);
    // Set anew for each case because the polygon command writes its count back; the second row,
    // for example, leaves 3 where the third must start from 6.
    TableSetIntVar(Variables(), cmdlib::kPolySidesVariable, c.polysides_before);
    GraphicRecord* g = nullptr;
    // The centre is the origin and the corner is (0,2), so the radius is 2 and the distance check
    // below holds for any number of sides.
    ASSERT_EQ(DwgLinePolygon(nullptr, 0, 0, 0, 0, 2, 0, c.sides, &g, &error_), 0);
    const std::vector<Point> v = Vertices(g);
    ASSERT_EQ(static_cast<int32_t>(v.size()), c.vertices);
    EXPECT_EQ(PolySides(), c.polysides_after);
    EXPECT_EQ(v.front(), v.back());  // the last repeats the first
    EXPECT_NEAR(v[0][0], 0, 1e-12);  // starts at the corner point
    EXPECT_NEAR(v[0][1], 2, 1e-12);
    for (const Point& p : v) EXPECT_NEAR(std::hypot(p[0], p[1]), 2, 1e-12);
  }
  // Without a working drawing $POLYSIDES is neither read nor written.
  TableSetIntVar(Variables(), cmdlib::kPolySidesVariable, 6);
  // This group is never added to the drawing, so the test has to dispose of it itself at the end.
  GraphicRecord* group = GraphicNewEx(host_->app, 0, GRAPHIC_KIND_ROOT, nullptr, 0);
  const DwgContext loose{nullptr, group, 0, 0};
  GraphicRecord* g = nullptr;
  // With no drawing to ask, a count of 0 falls back to 3 sides and so 4 vertices. Reading the
  // variable's 6 would have given 7.
  ASSERT_EQ(DwgLinePolygon(&loose, 0, 0, 0, 1, 0, 0, 0, &g, &error_), 0);
  EXPECT_EQ(Vertices(g).size(), 4u);
  g = nullptr;
  ASSERT_EQ(DwgLinePolygon(&loose, 0, 0, 0, 1, 0, 0, 12, &g, &error_), 0);
  EXPECT_EQ(Vertices(g).size(), 13u);
  // Neither the fallback 3 nor the explicit 12 was written back.
  EXPECT_EQ(PolySides(), 6);
  GraphicDispose(&group);
}

TEST_F(LinesTest, ParallelAndPerpendicularFollowTheReferenceLine) {
  GraphicRecord* reference = nullptr;
  ASSERT_EQ(DwgLineSingle(nullptr, 0, 0, 0, 10, 0, 0, &reference, &error_), 0);
  GraphicRecord* slanted = nullptr;
  ASSERT_EQ(DwgLineSingle(nullptr, 0, 0, 0, 3, 4, 0, &slanted, &error_), 0);
  GraphicRecord* dot = nullptr;  // both vertices on one point
  ASSERT_EQ(DwgLineSingle(nullptr, 2, 3, 0, 2, 3, 0, &dot, &error_), 0);
  struct Case {
    const char* what;
    bool parallel;
    GraphicRecord* reference;
    Point p;
    std::vector<Point> vertices;
  };
  // A parallel starts at the reference's first point moved by the offset of p from the line, and
  // ends at p with its z kept. For p (3,2,1) over the x axis the offset is (0,2), so it starts at
  // (0,2,0). A perpendicular starts at the foot of p on the line, here (3,0,0). For the slanted
  // line (3,4)·(4,-3) = 0, so the foot is the origin and the parallel's start falls on p itself. A
  // reference of no length has no direction, and both commands then start at its first point.
  const Case cases[] = {
      {"parallel", true, reference, {3, 2, 1}, {{0, 2, 0}, {3, 2, 1}}},
      {"perpendicular", false, reference, {3, 2, 1}, {{3, 0, 0}, {3, 2, 1}}},
      {"parallel below", true, reference, {5, -4, 0}, {{0, -4, 0}, {5, -4, 0}}},
      {"parallel to a slanted line", true, slanted, {4, -3, 0}, {{4, -3, 0}, {4, -3, 0}}},
      {"perpendicular to a slanted line", false, slanted, {4, -3, 0}, {{0, 0, 0}, {4, -3, 0}}},
      {"parallel to a line of no length", true, dot, {9, 9, 9}, {{2, 3, 0}, {9, 9, 9}}},
      {"perpendicular to a line of no length", false, dot, {9, 9, 9}, {{2, 3, 0}, {9, 9, 9}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GraphicRecord* g = nullptr;
    const HRESULT r = c.parallel ? DwgLineParallel(nullptr, c.reference, c.p[0], c.p[1], c.p[2], &g, &error_)
                                 : DwgLinePerpendicular(nullptr, c.reference, c.p[0], c.p[1], c.p[2], &g, &error_);
    ASSERT_EQ(r, 0);
    ExpectVertices(g, c.vertices);
    // The undo name is compared letter for letter, so this text has to match what the command
    // records.
    EXPECT_EQ(UndoName(), c.parallel ? "Line Parallel" : "Line Perdendicular");
  }
}

TEST_F(LinesTest, BadInputFailsBeforeAnythingIsMade) {
  GraphicRecord* single = nullptr;
  // Made before the child count and undo name are taken, since this call changes both. It serves
  // as the reference that is too short to give a direction.
  ASSERT_EQ(DwgLineMultiline(nullptr, 0, 0, 0, &single, &error_), 0);  // one vertex only
  const size_t count = Children().size();
  const std::string undo = UndoName();
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    std::function<HRESULT(GraphicRecord**, ApiErrorRecord*)> run;
    int32_t category, message;
  };
  // The rotated rectangle's two points differ in z (0 and 3) but not in x and y, so they still
  // give no direction. The one-vertex reference fails with a different category for each command,
  // 10 for parallel and 2 for perpendicular. The huge side count is the largest signed 32-bit
  // number, so even adding the closing vertex would no longer fit that type.
  const Case cases[] = {
      {"polygon corner on the centre",
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgLinePolygon(nullptr, 1, 1, 0, 1, 1, 5, 5, g, e); }, 2, 8},
      {"rotated rectangle of two points equal in x and y",
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgLineRotatedRectangle(nullptr, 1, 2, 0, 1, 2, 3, 1, g, e); },
       2, 8},
      {"no reference", [](GraphicRecord** g, ApiErrorRecord* e) { return DwgLineParallel(nullptr, nullptr, 0, 0, 0, g, e); },
       10, 6},
      {"parallel to a one-vertex reference",
       [single](GraphicRecord** g, ApiErrorRecord* e) { return DwgLineParallel(nullptr, single, 0, 0, 0, g, e); }, 10, 4},
      {"perpendicular to a one-vertex reference",
       [single](GraphicRecord** g, ApiErrorRecord* e) { return DwgLinePerpendicular(nullptr, single, 0, 0, 0, g, e); },
       2, 4},
      {"a NaN coordinate",
       [nan](GraphicRecord** g, ApiErrorRecord* e) { return DwgLineSingle(nullptr, 0, nan, 0, 1, 1, 1, g, e); }, 10, 6},
      {"an infinite width",
       [inf](GraphicRecord** g, ApiErrorRecord* e) { return DwgLineRotatedRectangle(nullptr, 0, 0, 0, 1, 0, 0, inf, g, e); },
       10, 6},
      {"an infinite polygon corner",
       [inf](GraphicRecord** g, ApiErrorRecord* e) { return DwgLinePolygon(nullptr, 0, 0, 0, inf, 0, 0, 5, g, e); }, 10, 6},
      {"a side count beyond the largest block",
       [](GraphicRecord** g, ApiErrorRecord* e) { return DwgLinePolygon(nullptr, 0, 0, 0, 1, 0, 0, 0x7FFFFFFF, g, e); },
       1, 4},
      {"a polyline of one point",
       [](GraphicRecord** g, ApiErrorRecord* e) {
         // With a count of 1 a single double can stand for all three arrays, so the refusal comes
         // from the count and not from a missing array.
         const double x = 0;
         return cmdlib::BuildPolyline(1, &x, &x, &x, 0, cmdlib::kPlainLines, nullptr, g, 40978, e);
       },
       10, 6},
      {"a polyline without arrays",
       [](GraphicRecord** g, ApiErrorRecord* e) {
         // The count of 3 is enough for a polyline, which leaves the null arrays as the reason for
         // the refusal.
         return cmdlib::BuildPolyline(3, nullptr, nullptr, nullptr, 0, cmdlib::kPlainLines, nullptr, g, 40978, e);
       },
       10, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared so that a failure left by the previous case cannot pass for this one's.
    error_ = ApiErrorRecord{};
    GraphicRecord* g = nullptr;
    ExpectFailure(c.run(&g, &error_), c.category, c.message);
    EXPECT_EQ(g, nullptr);
    // A refused call must leave no trace: no new child, the same undo name and no record still
    // open. This also keeps the snapshot valid for the next case.
    EXPECT_EQ(Children().size(), count);
    EXPECT_EQ(UndoName(), undo);
    EXPECT_FALSE(RecordOpen());
  }
}

}  // namespace
}  // namespace cmdlib_test
