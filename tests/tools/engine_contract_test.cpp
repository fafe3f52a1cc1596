// What the Select tool relies on of the engine, through its public header:
// the continued distance walk over a parent's children, the selection's
// extents with and without pen widths, graphics inside an outline, the walk
// of the selection while copies are appended, transforms built step by step
// and the copies of graphics with their ids and link marks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "toolhost.h"

namespace tooltest {
namespace {

class EngineContractTest : public testing::Test {
 protected:
  qv::toolhost::ToolHost host;
  GraphicRecord* Polyline(std::vector<std::pair<double, double>> points, GraphicRecord* parent = nullptr) {
    GraphicRecord* g = GraphicNewEx(host.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (const auto& p : points) {
      VertexSet(v, p.first, p.second, 0);
      GraphicVertexAdd(g, v);
    }
    VertexDispose(&v);
    return GraphicAdd(parent ? parent : host.root, g);
  }
};

TEST_F(EngineContractTest, ContinuedDistanceVisitsEachChildInRangeOnceInTreeOrder) {
  GraphicRecord* a = Polyline({{0, 0}, {10, 0}});
  Polyline({{0, 5}, {10, 5}});  // out of the aperture
  GraphicRecord* c = Polyline({{5, -0.5}, {5, 3}});
  GraphicRecord* group = GraphicNewEx(host.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicAdd(host.root, group);
  Polyline({{4, 0.2}, {6, 0.2}}, group);  // a group within reach counts as one child
  GraphicRecord* e = Polyline({{5, 0}, {5, 0}});
  VertexRecord* point = VertexNewEx(5, 0, 0);
  VertexRecord* nearest = VertexNewEx(0, 0, 0);
  GraphicRecord* scratch = GraphicNewEx(nullptr, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  std::vector<GraphicRecord*> hits;
  std::vector<double> distances;
  GraphicRecord* continuation = nullptr;
  GraphicRecord* hit = nullptr;
  for (int guard = 0; guard < 10; ++guard) {
    const double d = GraphicGetDistanceEx(host.root, &continuation, point, nullptr, nearest, scratch, &hit, 1.0, 0x8FF, 0, 1);
    if (d < 0) break;
    EXPECT_EQ(continuation, hit);
    hits.push_back(hit);
    distances.push_back(d);
  }
  EXPECT_EQ(hits, (std::vector<GraphicRecord*>{a, c, group, e}));
  ASSERT_EQ(distances.size(), 4u);
  EXPECT_NEAR(distances[2], 0.2, 1e-9);  // the square root was asked for
  // After the last child nothing more comes.
  EXPECT_LT(GraphicGetDistanceEx(host.root, &continuation, point, nullptr, nearest, scratch, &hit, 1.0, 0x8FF, 0, 1), 0);
  VertexDispose(&point);
  VertexDispose(&nearest);
  GraphicDispose(&scratch);
}

TEST_F(EngineContractTest, SelectionExtentsWithAndWithoutPenWidths) {
  GraphicRecord* wide = Polyline({{10, 10}, {30, 10}});
  GraphicSetPenWidth(wide, 2.0);
  GraphicSetSelected(wide, 1);
  GraphicRecord* dimension = Polyline({{10, 40}, {30, 40}});
  GraphicSetSelected(dimension, 1);
  GraphicSetSelectedByAssoc(dimension, 1);
  Polyline({{0, -50}, {1, -50}});  // not selected
  struct Case {
    int32_t pen_widths;
    double y1, y2;
  } cases[] = {{0, 10, 10}, {1, 9, 40}};  // the associated graphic has no width
  for (const Case& c : cases) {
    Extents* e = ExtentsNewEx();
    ExtentsRegenSelector(e, host.root, c.pen_widths, 1);
    ASSERT_TRUE(ExtentsValid(e)) << c.pen_widths;
    EXPECT_NEAR(ExtentsGetY1(e), c.y1, 1e-6) << c.pen_widths;
    EXPECT_NEAR(ExtentsGetY2(e), c.y2, 1e-6) << c.pen_widths;
    EXPECT_NEAR(ExtentsGetX1(e), c.pen_widths ? 9 : 10, 1e-6);
    ExtentsDispose(&e);
  }
  // Nothing selected: no valid extents.
  GraphicSetSelected(wide, 0);
  GraphicSetSelected(dimension, 0);
  Extents* e = ExtentsNewEx();
  ExtentsRegenSelector(e, host.root, 1, 1);
  EXPECT_FALSE(ExtentsValid(e));
  ExtentsDispose(&e);
}

TEST_F(EngineContractTest, GraphicsInsideAnOutlineWholeAndInPart) {
  GraphicRecord* window = GraphicNewEx(nullptr, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  VertexRecord* v = VertexNewEx(0, 0, 0);
  for (const auto& p : std::vector<std::pair<double, double>>{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}) {
    VertexSet(v, p.first, p.second, 0);
    GraphicVertexAdd(window, v);
  }
  VertexDispose(&v);
  GraphicSetClosed(window, 1);
  struct Case {
    std::vector<std::pair<double, double>> points;
    int32_t whole, part;
  } cases[] = {
      {{{2, 3}, {8, 7}}, 1, 1},          // inside
      {{{5, 5}, {15, 5}}, 0, 1},         // crosses the edge
      {{{-5, 5}, {15, 5}}, 0, 1},        // through, both ends outside
      {{{20, 20}, {30, 30}}, 0, 0},      // outside
      {{{-5, -5}, {-1, 20}}, 0, 0},      // beside
  };
  for (const Case& c : cases) {
    GraphicRecord* g = Polyline(c.points);
    EXPECT_EQ(GraphicInPolyline(g, window, 1), c.whole) << c.points[0].first << "," << c.points[0].second;
    EXPECT_EQ(GraphicInPolyline(g, window, 0), c.part) << c.points[0].first << "," << c.points[0].second;
  }
  GraphicDispose(&window);
}

// Copies appended during a walk of the selection: reached when selected (in
// the order appended, after the sources), not reached once deselected.
TEST_F(EngineContractTest, SelectedWalkReachesAppendedCopiesOnlyWhileSelected) {
  std::vector<GraphicRecord*> sources;
  for (int i = 0; i < 3; ++i) {
    sources.push_back(Polyline({{0, double(i)}, {5, double(i)}}));
    GraphicSetSelected(sources.back(), 1);
  }
  Polyline({{0, 9}, {5, 9}});  // not selected
  constexpr int32_t kNormalSelected = GRAPHIC_NORMAL | GRAPHIC_SELECTED;
  for (int32_t keep_selected : {0, 1}) {
    SCOPED_TRACE(keep_selected);
    std::vector<GraphicRecord*> walked, copies;
    uintptr_t it = 0;
    for (GraphicRecord* g = GraphicFirst(host.root, &it, 0, kNormalSelected); g && walked.size() < 10;
         g = GraphicNext(host.root, &it, 0, kNormalSelected)) {
      walked.push_back(g);
      if (walked.size() > sources.size()) continue;  // a copy: not copied again
      GraphicRecord* copy = GraphicCopyEx(g, nullptr, 0, 5);
      ASSERT_NE(copy, nullptr);
      GraphicSetSelected(copy, keep_selected);
      GraphicAdd(host.root, copy);
      copies.push_back(copy);
    }
    std::vector<GraphicRecord*> want = sources;
    if (keep_selected) want.insert(want.end(), copies.begin(), copies.end());
    EXPECT_EQ(walked, want);
    for (GraphicRecord* c : copies) GraphicSetSelected(c, 0);
  }
  EXPECT_EQ(GraphicCount(host.root, 0, GRAPHIC_NORMAL), 10);
}

// Each builder applies its step after those of the matrix it is given.
TEST_F(EngineContractTest, TransformStepsApplyInCallOrder) {
  const double quarter = std::acos(-1.0) / 2;
  VertexRecord* offset = VertexNewEx(10, 0, 0);
  VertexRecord* factors = VertexNewEx(2, 3, 1);
  VertexRecord* origin = VertexNewEx(0, 0, 0);
  enum Step { kMove, kScale, kTurn };
  struct Case {
    std::vector<Step> steps;
    double x, y;  // where (1, 0) goes
  } cases[] = {
      {{kMove, kTurn}, 0, 11}, {{kTurn, kMove}, 10, 1},           {{kMove, kScale}, 22, 0},
      {{kScale, kMove}, 12, 0}, {{kTurn, kScale}, 0, 3},          {{kScale, kTurn}, 0, 2},
      {{kMove, kTurn, kScale}, 0, 33}, {{kScale, kTurn, kMove}, 10, 2},
  };
  for (const Case& c : cases) {
    Matrix* m = nullptr;
    for (Step step : c.steps) {
      Matrix* next = step == kMove    ? MatrixOffsetEx(m, offset)
                     : step == kScale ? MatrixScaleEx(m, factors, origin)
                                      : MatrixRotateZEx(m, quarter, origin);
      MatrixDispose(&m);
      m = next;
    }
    VertexRecord* p = VertexNewEx(1, 0, 0);
    VertexTransform(p, m);
    EXPECT_NEAR(VertexGetX(p), c.x, 1e-9) << c.steps.size() << " steps, first " << c.steps[0];
    EXPECT_NEAR(VertexGetY(p), c.y, 1e-9) << c.steps.size() << " steps, first " << c.steps[0];
    VertexDispose(&p);
    MatrixDispose(&m);
  }
  VertexDispose(&offset);
  VertexDispose(&factors);
  VertexDispose(&origin);
}

TEST_F(EngineContractTest, IdentityOnlyForTheUnitMatrixAndNull) {
  VertexRecord* zero = VertexNewEx(0, 0, 0);
  VertexRecord* ones = VertexNewEx(1, 1, 1);
  VertexRecord* right = VertexNewEx(1, 0, 0);
  Matrix* single = MatrixSingle();
  Matrix* zeros = MatrixNewEx();
  Matrix* still = MatrixOffsetEx(nullptr, zero);
  Matrix* unscaled = MatrixScaleEx(nullptr, ones, right);
  Matrix* moved = MatrixOffsetEx(nullptr, right);
  Matrix* turned = MatrixRotateZEx(nullptr, 0.25, zero);
  Matrix* back = MatrixOffsetEx(moved, ones);  // (1, 0, 0) then (1, 1, 1)
  EXPECT_EQ(MatrixIsIdentity(nullptr), 1);
  EXPECT_EQ(MatrixIsIdentity(single), 1);
  EXPECT_EQ(MatrixIsIdentity(still), 1);
  EXPECT_EQ(MatrixIsIdentity(unscaled), 1);
  EXPECT_EQ(MatrixIsIdentity(zeros), 0);
  EXPECT_EQ(MatrixIsIdentity(moved), 0);
  EXPECT_EQ(MatrixIsIdentity(turned), 0);
  EXPECT_EQ(MatrixIsIdentity(back), 0);
  for (Matrix** m : {&single, &zeros, &still, &unscaled, &moved, &turned, &back}) MatrixDispose(m);
  VertexDispose(&zero);
  VertexDispose(&ones);
  VertexDispose(&right);
}

// Option 5 (vertices) makes a copy of its own; option 7 also keeps the
// source's id and link marks, as a replacement of the source does.
TEST_F(EngineContractTest, CopiesWithAndWithoutTheSourcesIdAndLinkMarks) {
  GraphicRecord* subject = Polyline({{0, 0}, {4, 0}});
  GraphicRecord* associate = Polyline({{0, 1}, {4, 1}});
  GraphicSetTreeIDs(subject, host.drawing);
  GraphicSetTreeIDs(associate, host.drawing);
  ASSERT_NE(LinkNew(host.drawing, subject, associate), 0);
  constexpr uint32_t kMarks = GRAPHIC_LINK_SUBJECT | GRAPHIC_LINK_ASSOCIATE;
  ASSERT_EQ(prGraphicGetFlags(subject) & kMarks, static_cast<uint32_t>(GRAPHIC_LINK_SUBJECT));
  ASSERT_EQ(prGraphicGetFlags(associate) & kMarks, static_cast<uint32_t>(GRAPHIC_LINK_ASSOCIATE));
  VertexRecord* by = VertexNewEx(0, 5, 0);
  Matrix* up = MatrixOffsetEx(nullptr, by);
  struct Case {
    GraphicRecord* source;
    int32_t options;
    bool same_id;
    uint32_t marks;
  } cases[] = {
      {subject, 5, false, 0},
      {associate, 5, false, 0},
      {subject, 7, true, GRAPHIC_LINK_SUBJECT},
      {associate, 7, true, GRAPHIC_LINK_ASSOCIATE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    GraphicRecord* copy = GraphicCopyEx(c.source, up, 0, c.options);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(GraphicGetID(copy) == GraphicGetID(c.source), c.same_id);
    EXPECT_EQ(prGraphicGetFlags(copy) & kMarks, c.marks);
    ASSERT_EQ(GraphicVertexCount(copy, 0, 0xFFFF), 2);
    uintptr_t vi = 0;
    const VertexRecord* first = GraphicVertexFirst(copy, &vi, 0, 0xFFFF);
    uintptr_t si = 0;
    const VertexRecord* from = GraphicVertexFirst(c.source, &si, 0, 0xFFFF);
    EXPECT_DOUBLE_EQ(VertexGetY(first), VertexGetY(from) + 5);  // moved by the matrix
    GraphicDispose(&copy);
  }
  // Without option 4 the copy has no vertices.
  GraphicRecord* bare = GraphicCopyEx(subject, nullptr, 0, 1);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(GraphicVertexCount(bare, 0, 0xFFFF), 0);
  GraphicDispose(&bare);
  MatrixDispose(&up);
  VertexDispose(&by);
}

// What the chain tools rely on: the current record's handle, dropping it,
// disposing an added figure and its last vertex.
TEST_F(EngineContractTest, DropLastDisposeAndTheCurrentRecord) {
  EXPECT_EQ(DrawingGetUndoCurrent(nullptr), 0);
  const intptr_t a = UndoEngineStartRecord(host.drawing, "A");
  UndoEngineAddGraphic(host.drawing, Polyline({{0, 0}, {1, 0}}));
  UndoEngineEndRecord(host.drawing);
  EXPECT_EQ(DrawingGetUndoCurrent(host.drawing), a);
  const intptr_t b = UndoEngineStartRecord(host.drawing, "B");
  GraphicRecord* figure = Polyline({{0, 0}, {4, 0}, {4, 3}});
  UndoEngineAddGraphic(host.drawing, figure);
  UndoEngineEndRecord(host.drawing);
  ASSERT_NE(a, b);
  EXPECT_EQ(DrawingGetUndoCurrent(host.drawing), b);
  EXPECT_EQ(UndoEngineDropLast(host.drawing), 1);
  EXPECT_EQ(DrawingGetUndoCurrent(host.drawing), a);
  char prompt[8] = "";
  UndoEngineUndoPrompt(host.drawing, prompt, sizeof prompt);
  EXPECT_STREQ(prompt, "A");
  // The figure's last vertex disposed leaves the one before it last.
  uintptr_t it = 0;
  VertexRecord* last = GraphicVertexLast(figure, &it, 0, 0xFFFF);
  VertexDispose(&last);
  EXPECT_EQ(last, nullptr);
  EXPECT_EQ(GraphicVertexCount(figure, 0, 0xFFFF), 2);
  it = 0;
  EXPECT_EQ(VertexGetX(GraphicVertexLast(figure, &it, 0, 0xFFFF)), 4);
  EXPECT_EQ(VertexGetY(GraphicVertexLast(figure, &it, 0, 0xFFFF)), 0);
  // Disposing the added figure takes it out of the root.
  const std::string with = host.Dump();
  GraphicDispose(&figure);
  EXPECT_EQ(figure, nullptr);
  const std::string without = host.Dump();
  EXPECT_NE(with, without);
  EXPECT_EQ(without.find("4 3"), std::string::npos);
  ASSERT_TRUE(UndoEngineUndo(host.drawing));
  EXPECT_EQ(DrawingGetUndoCurrent(host.drawing), 0);
}

// What the circle tools rely on: a radius of 1e-7 or less leaves the
// circle as it was, a negative one is kept as given (the arc runs the other
// way round), and the angles of an arc come back in range.
TEST_F(EngineContractTest, ArcSettersOnTinyNegativeRadiiAndAnglesOutOfRange) {
  GraphicRecord* arc = GraphicNewEx(host.app, 0xFFFF, GRAPHIC_KIND_ARC, nullptr, 0);
  ASSERT_TRUE(ArcSetXYR(arc, 1, 2, 0, 5));
  for (double r : {1e-7, -1e-7, 0.0, 5e-8}) {
    EXPECT_EQ(ArcSetXYR(arc, 7, 7, 0, r), 0) << r;
    EXPECT_DOUBLE_EQ(ArcGetMajor(arc), 5) << r;
    EXPECT_DOUBLE_EQ(VertexGetX(ArcGetCenter(arc)), 1) << r;
  }
  // A negative radius: the circle of that size starting on the other side.
  ASSERT_TRUE(ArcSetXYR(arc, 1, 2, 0, -3));
  EXPECT_DOUBLE_EQ(ArcGetMajor(arc), 3);
  EXPECT_NEAR(VertexGetX(GraphicVertexAt(arc, 1)), -2, 1e-9);
  EXPECT_NEAR(VertexGetY(GraphicVertexAt(arc, 1)), 2, 1e-9);
  EXPECT_EQ(ArcIsComplete(arc), 1);
  const double pi = 3.14159265358979323846;
  ASSERT_TRUE(ArcSetXYRSE(arc, 0, 0, 0, 4, -pi / 2, 5 * pi));
  for (double a : {ArcGetStart(arc), ArcGetEnd(arc)}) {
    EXPECT_GT(a, -pi - 1e-9);
    EXPECT_LE(a, pi + 1e-9);
  }
  EXPECT_NEAR(ArcGetStart(arc), -pi / 2, 1e-9);
  EXPECT_NEAR(std::fabs(ArcGetEnd(arc)), pi, 1e-9);
  GraphicDispose(&arc);
}

}  // namespace
}  // namespace tooltest

// What the node edit tool relies on: option 3 keeps the id and the children
// but no vertices (the tool appends them one by one), option 7 copies the
// vertices too; with child mask 0x100 only children carrying the root flag
// are copied; a record that ends without items leaves no undo step.
namespace tooltest {
namespace {

TEST_F(EngineContractTest, CopyOptionsThreeAndSeven) {
  GraphicRecord* g = Polyline({{0, 0}, {4, 0}, {4, 4}}, host.root);
  Polyline({{1, 1}, {2, 2}}, g);
  GraphicSetTreeIDs(g, host.drawing);
  struct Case {
    int32_t options;
    int32_t vertices;
  } cases[] = {{3, 0}, {7, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    GraphicRecord* copy = GraphicCopyEx(g, nullptr, 0, c.options);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(GraphicGetID(copy), GraphicGetID(g));
    EXPECT_EQ(GraphicVertexCount(copy, 0, 0xFFFF), c.vertices);
    EXPECT_EQ(GraphicCount(copy, 0, -1), 1);  // the child came along
    GraphicDispose(&copy);
  }
}

TEST_F(EngineContractTest, ChildMaskRootTakesOnlyRootFlaggedChildren) {
  GraphicRecord* g = Polyline({{0, 0}, {4, 0}}, host.root);
  GraphicRecord* kept = Polyline({{1, 1}, {2, 2}}, g);
  Polyline({{1, 2}, {2, 3}}, g);
  prGraphicSetFlags(kept, prGraphicGetFlags(kept) | GRAPHIC_ROOT);
  GraphicRecord* copy = GraphicCopyEx2(g, nullptr, 0, 5, 0x100);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(GraphicVertexCount(copy, 0, 0xFFFF), 2);
  EXPECT_EQ(GraphicCount(copy, 0, -1), 1);
  GraphicDispose(&copy);
}

TEST_F(EngineContractTest, RecordEndingWithoutItemsIsDropped) {
  char prompt[32] = "x";
  UndoEngineStartRecord(host.drawing, "Move");
  EXPECT_EQ(UndoEngineEndRecord(host.drawing), 1);
  UndoEngineUndoPrompt(host.drawing, prompt, sizeof prompt);
  EXPECT_STREQ(prompt, "");
  EXPECT_EQ(UndoEngineUndo(host.drawing), 0);
}

}  // namespace
}  // namespace tooltest
