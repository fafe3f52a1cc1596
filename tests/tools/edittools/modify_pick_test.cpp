// The modify tools' shared routines on their own: PickSegment's refusals
// and its search of a double line's own path, the line crossings of
// polylines and arcs, the nearest-crossing callback and Cross2D.
#include <functional>
#include <vector>

#include "edit_fixture.h"
#include "modify_pick.h"
#include "win/ui.h"

namespace edittest {
namespace {

using namespace qv::tools;

class ModifyPickTest : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    qv::win::ClearRecorded();
    at_ = VertexNewEx(0, 0, 0);
    out_ = VertexNewEx(0, 0, 0);
    scratch_ = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  }
  void TearDown() override {
    VertexDispose(&at_);
    VertexDispose(&out_);
    GraphicDispose(&scratch_);
    EditTest::TearDown();
  }
  int32_t Pick(double x, double y, int32_t beep = 1) {
    VertexSet(at_, x, y, 0);
    picked_ = reinterpret_cast<GraphicRecord*>(1);
    return PickSegment(host->drawing, at_, out_, &picked_, scratch_, beep);
  }
  // A line from (0, 0) to (20, 0) to go below another graphic; its vertices
  // are no frame vertices, so a search within the parent finds only the
  // parent's own.
  GraphicRecord* InnerLine() {
    GraphicRecord* g = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    prVertexSetSomeFlags(v, 0, VERTEX_FRAME);
    GraphicVertexAdd(g, v);
    VertexSet(v, 20, 0, 0);
    GraphicVertexAdd(g, v);
    VertexDispose(&v);
    return g;
  }
  VertexRecord* at_ = nullptr;
  VertexRecord* out_ = nullptr;
  GraphicRecord* scratch_ = nullptr;
  GraphicRecord* picked_ = nullptr;
};

TEST_F(ModifyPickTest, PlainSegmentPickedWithItsNearestPoint) {
  GraphicRecord* g = Poly({{0, 0}, {20, 0}, {20, 20}});
  ASSERT_EQ(Pick(20.3, 10), 1);
  EXPECT_EQ(picked_, g);
  ExpectNear(XY(scratch_), {20, 0, 20, 20});
  ExpectNear({VertexGetX(out_), VertexGetY(out_)}, {20, 10});
  EXPECT_TRUE(qv::win::RecordedBeeps().empty());
  // An arc comes as an arc piece.
  GraphicRecord* arc = Arc(60, 0, 10, 10, 0, 3);
  ASSERT_EQ(Pick(70, 0.2), 1);
  EXPECT_EQ(picked_, arc);
  EXPECT_EQ(GraphicGetKind(scratch_), GRAPHIC_KIND_ARC);
}

TEST_F(ModifyPickTest, RefusalsClearTheGraphicAndBeep) {
  const int32_t dim = RegenMethodFromName(host->app, "QVW25DimLin");
  const int32_t brush = RegenMethodFromName(host->app, "QVW25Brush");
  ASSERT_NE(dim, 0);
  ASSERT_NE(brush, 0);
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const std::vector<Case> cases = {
      {"nothing found", [] {}},
      {"another regen kind", [&] { GraphicSetRegenMethod(Line(0, 0, 20, 0), dim); }},
      {"zero-length segment", [&] { Poly({{10, 0}, {10, 0}}); }},
      {"member of a group",
       [&] {
         GraphicRecord* group = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
         GraphicAdd(group, InnerLine());
         // Vertices of its own far away, so that only the member's segment is near.
         VertexRecord* own = VertexNewEx(100, 100, 0);
         GraphicVertexAdd(group, own);
         VertexSet(own, 110, 100, 0);
         GraphicVertexAdd(group, own);
         VertexDispose(&own);
         Numbered(group);
       }},
      {"flag 0x40", [&] {
         GraphicRecord* g = Line(0, 0, 20, 0);
         prGraphicSetFlags(g, prGraphicGetFlags(g) | GRAPHIC_KIND_FLAG);
       }},
      {"read-only", [&] {
         GraphicRecord* g = Line(0, 0, 20, 0);
         prGraphicSetFlags(g, prGraphicGetFlags(g) | GRAPHIC_NOT_CHANGEABLE);
       }},
      {"fewer than two vertices", [&] {
         // A hatch holding its boundary as a child and one vertex of its own,
         // which the search within it would find.
         GraphicRecord* hatch = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
         VertexRecord* lone = VertexNewEx(10, 5, 0);
         GraphicVertexAdd(hatch, lone);
         VertexDispose(&lone);
         GraphicAdd(hatch, InnerLine());
         GraphicSetRegenMethod(hatch, brush);
         GraphicSetDirty(hatch, 0);
         Numbered(hatch);
       }},
      {"own path missed", [&] {
         // A double line whose path vertices lost their frame flag: the search
         // within it finds nothing of its own.
         GraphicRecord* d = DoubleLine({{0, 0}, {20, 0}}, 2);
         uintptr_t it = 0;
         for (VertexRecord* v = GraphicVertexFirst(d, &it, 0, 0xFFFF); v; v = GraphicVertexNext(d, &it, 0, 0xFFFF))
           prVertexSetSomeFlags(v, 0, VERTEX_FRAME);
       }},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    c.make();
    EXPECT_EQ(Pick(10, 0.2), 0) << c.what;
    EXPECT_EQ(picked_, nullptr) << c.what;
    EXPECT_EQ(qv::win::RecordedBeeps(), (std::vector<UINT>{MB_ICONEXCLAMATION})) << c.what;
    qv::win::ClearRecorded();
    EXPECT_EQ(Pick(10, 0.2, 0), 0) << c.what;
    EXPECT_TRUE(qv::win::RecordedBeeps().empty()) << c.what;
  }
}

TEST_F(ModifyPickTest, DoubleLineGivesTheSegmentOfItsOwnPath) {
  GraphicRecord* d = DoubleLine({{0, 0}, {20, 0}, {20, 20}}, 2);
  ASSERT_NE(d, nullptr);
  // On the outer wall of the first leg, one unit beside the path.
  ASSERT_EQ(Pick(10, 1.2), 1);
  EXPECT_EQ(picked_, d);
  ExpectNear(XY(scratch_), {0, 0, 20, 0});
  EXPECT_EQ(GraphicGetID(scratch_), GraphicGetID(d));
}

// The infinite line y = 0 through a line graphic from (0, 0) to (1, 0).
class CrossTest : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    line_ = Line(0, 0, 1, 0);
  }
  static int32_t Record(VertexRecord* v, void* data) {
    auto* self = static_cast<CrossTest*>(data);
    self->seen_.push_back(VertexGetX(v));
    self->seen_.push_back(VertexGetY(v));
    return self->answer_;
  }
  int32_t Cross(GraphicRecord* g, int32_t all) {
    seen_.clear();
    return GraphicGetKind(g) == GRAPHIC_KIND_ARC ? LineCrossArc(line_, g, Record, this, all)
                                                 : LineCrossPolyline(line_, g, Record, this, all);
  }
  GraphicRecord* line_ = nullptr;
  std::vector<double> seen_;
  int32_t answer_ = 1;
};

TEST_F(CrossTest, PolylineCrossingsPenUpSegmentsAndVertices) {
  // A crossing at (10, 0) on a vertex counts for both segments; the third
  // segment is pen-up; the fourth runs parallel to the line.
  GraphicRecord* p = Poly({{5, -5}, {10, 0}, {15, 5}, {20, -5}, {25, 1}, {35, 1}});
  prVertexSetSomeFlags(GraphicVertexAt(p, 3), 0, VERTEX_PEN_DOWN);
  EXPECT_EQ(Cross(p, 0), 3);
  ExpectNear(seen_, {10, 0, 10, 0, 24.1666666666666667, 0});
  EXPECT_EQ(Cross(p, 1), 4);
  ExpectNear(seen_, {10, 0, 10, 0, 17.5, 0, 24.1666666666666667, 0});
  // A pen-up second vertex of the line: nothing unless every segment counts.
  prVertexSetSomeFlags(GraphicVertexAt(line_, 1), 0, VERTEX_PEN_DOWN);
  EXPECT_EQ(Cross(p, 0), 0);
  EXPECT_EQ(Cross(p, 1), 4);
  // A callback answering 0 stops the walk after the first.
  answer_ = 0;
  EXPECT_EQ(Cross(p, 1), 1);
  ExpectNear(seen_, {10, 0});
}

TEST_F(CrossTest, ParallelSegmentYieldsNoCrossing) {
  GraphicRecord* p = Poly({{0, 3}, {10, 3}});
  EXPECT_EQ(Cross(p, 1), 0);
  EXPECT_TRUE(seen_.empty());
  GraphicRecord* short_line = Line(0, 0, 0, 0);
  EXPECT_EQ(LineCrossPolyline(short_line, p, Record, this, 1), 0);
}

TEST_F(CrossTest, ArcCrossingsSecondPointFirst) {
  GraphicRecord* circle = Circle(0, 0, 10);
  double x1 = 0, y1 = 0, x2 = 1, y2 = 0, p1[2] = {}, p2[2] = {};
  ASSERT_EQ(lineXarc(&x1, &y1, &x2, &y2, circle, p1, p2), 3);
  EXPECT_EQ(Cross(circle, 0), 2);
  ExpectNear(seen_, {p2[0], p2[1], p1[0], p1[1]});
  answer_ = 0;
  EXPECT_EQ(Cross(circle, 0), 1);
  ExpectNear(seen_, {p2[0], p2[1]});
  answer_ = 1;
  GraphicRecord* upper = Arc(0, 20, 5, 5, 0, 3.14159265358979323846);  // above the line: no crossing
  EXPECT_EQ(Cross(upper, 0), 0);
}

TEST(NearestIntersectionTest, KeepsTheStrictlyNearestIn3D) {
  VertexRecord* ref = VertexNewEx(0, 0, 0);
  NearestIntersection keep(ref);
  const double points[][3] = {{5, 0, 0}, {3, 0, 0}, {0, 3, 0}, {4, 0, 0}, {0, 0, 2.5}, {0, 2.5, 0}};
  const double want[][3] = {{5, 0, 0}, {3, 0, 0}, {3, 0, 0}, {3, 0, 0}, {0, 0, 2.5}, {0, 0, 2.5}};
  for (size_t i = 0; i < 6; ++i) {
    VertexRecord* v = VertexNewEx(points[i][0], points[i][1], points[i][2]);
    EXPECT_EQ(KeepNearestIntersection(v, &keep), 1);
    VertexDispose(&v);
    ASSERT_NE(keep.nearest, nullptr);
    ExpectNear({VertexGetX(keep.nearest), VertexGetY(keep.nearest), VertexGetZ(keep.nearest)},
               {want[i][0], want[i][1], want[i][2]}, "nearest");
  }
  EXPECT_DOUBLE_EQ(keep.distance2, 6.25);
  VertexDispose(&ref);
}

TEST(Cross2DTest, OrientationOfThreePoints) {
  VertexRecord* a = VertexNewEx(2, 0, 0);
  VertexRecord* b = VertexNewEx(0, 0, 0);
  VertexRecord* c = VertexNewEx(0, 3, 0);
  EXPECT_EQ(Cross2D(a, b, c), 6);
  EXPECT_EQ(Cross2D(c, b, a), -6);
  VertexSet(c, 4, 0, 0);
  EXPECT_EQ(Cross2D(a, b, c), 0);
  VertexSet(b, 1, 1, 0);
  VertexSet(c, 3, 5, 0);
  EXPECT_EQ(Cross2D(a, b, c), (2 - 1) * (5 - 1) - (0 - 1) * (3 - 1));
  for (VertexRecord* v : {a, b, c}) VertexDispose(&v);
}

}  // namespace
}  // namespace edittest
