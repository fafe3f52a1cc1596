// Double lines: the "Start" and "End" cut lines, the name comparison of
// the children, the gap search along a path in either order and across the
// start of a closed path, the hiding of a gap's stretch, and a new gap
// without the double-line kind (tests/regen/dline sees it with the kind).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drafting_fixture.h"
#include "geometry_test_util.h"

namespace {

using geomtest::Pt;
using geomtest::Vtx;

class DoubleLineTest : public geomtest::DraftingTest {
 protected:
  // A double line (kind 11) with a three-vertex outline and the given
  // path as its generated first child.
  GraphicRecord* DoubleLine(const std::vector<Pt>& path, bool closed = false) {
    GraphicRecord* d = Polyline({{0, 0}, {5, 0}, {10, 0}});
    GraphicRecord* p = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 1);
    AddPoints(p, path);
    if (closed) GraphicSetClosed(p, 1);
    prGraphicSetFlags(p, prGraphicGetFlags(p) | GRAPHIC_GENERATED);
    GraphicAdd(d, p);
    return d;
  }
  static GraphicRecord* Path(GraphicRecord* d) {
    uintptr_t it = 0;
    return GraphicFirst(d, &it, 0, GRAPHIC_GENERATED);
  }
  static GraphicRecord* Child(GraphicRecord* g, const char* info) {
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicFirst(g, &it, 0, 1); c; c = GraphicNext(g, &it, 0, 1))
      if (std::string(prGraphicGetInfoBuffer(c)) == info) return c;
    return nullptr;
  }
  static int32_t Count(GraphicRecord* g, const char* info) {
    int32_t n = 0;
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicFirst(g, &it, 0, 1); c; c = GraphicNext(g, &it, 0, 1))
      if (std::string(prGraphicGetInfoBuffer(c)) == info) ++n;
    return n;
  }
  static std::string PenPattern(GraphicRecord* g) {
    std::string s;
    for (const V& v : Vertices(g)) s += (v.flags & VERTEX_PEN_DOWN) ? 'd' : 'u';
    return s;
  }
};

TEST_F(DoubleLineTest, CutLineOnlyAtTheEndsAndDeletedWithoutAFirstPoint) {
  GraphicRecord* d = DoubleLine({{0, 0}, {10, 0}});
  Vtx a(1, 2, 3), b(4, 5, 6);
  VertexRecord* first = GraphicVertexAt(d, 0);
  VertexRecord* middle = GraphicVertexAt(d, 1);
  VertexRecord* last = GraphicVertexAt(d, 2);
  EXPECT_EQ(DoubleLineSetCutLine(d, middle, a, b), 0);
  EXPECT_EQ(DoubleLineSetCutLine(d, nullptr, a, b), 0);
  EXPECT_EQ(GraphicCount(d, 0, 1), 1);  // only the path
  // No first point: deletes, and answers 1 even when there is nothing.
  EXPECT_EQ(DoubleLineSetCutLine(d, first, nullptr, b), 1);
  ASSERT_EQ(DoubleLineSetCutLine(d, first, a, b), 1);
  ASSERT_EQ(DoubleLineSetCutLine(d, last, b, a), 1);
  EXPECT_NE(Child(d, "Start"), nullptr);
  EXPECT_NE(Child(d, "End"), nullptr);
  EXPECT_EQ(DoubleLineSetCutLine(d, first, nullptr, b), 1);
  EXPECT_EQ(Child(d, "Start"), nullptr);
  EXPECT_NE(Child(d, "End"), nullptr);
}

TEST_F(DoubleLineTest, SettingACutLineTwiceKeepsOneChildOfTwoVertices) {
  GraphicRecord* d = DoubleLine({{0, 0}, {10, 0}});
  VertexRecord* first = GraphicVertexAt(d, 0);
  Vtx a(1, 2, 3), b(4, 5, 6), c(7, 8, 9), e(-1, -2, -3);
  GraphicSetDirty(d, 0);
  ASSERT_EQ(DoubleLineSetCutLine(d, first, a, b), 1);
  EXPECT_TRUE(prGraphicGetFlags(d) & GRAPHIC_NEEDS_REGEN);
  ASSERT_EQ(DoubleLineSetCutLine(d, first, c, e), 1);
  EXPECT_EQ(Count(d, "Start"), 1);
  GraphicRecord* start = Child(d, "Start");
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(GraphicGetKind(start), GRAPHIC_KIND_VERTEX);
  EXPECT_EQ(GraphicGetRegenMethod(start), 0);
  ASSERT_EQ(GraphicVertexCount(start, 0, 0), 2);
  for (const V& v : Vertices(start)) EXPECT_EQ(v.flags & 0xF1, 0u);
  Vtx p1(0, 0, 0), p2(0, 0, 0);
  ASSERT_EQ(DoubleLineGetCutLine(d, first, p1, p2), 1);
  EXPECT_EQ(VertexGetX(p1), 7);
  EXPECT_EQ(VertexGetZ(p1), 9);
  EXPECT_EQ(VertexGetX(p2), -1);
  EXPECT_EQ(VertexGetY(p2), -2);
  // The other end has none.
  EXPECT_EQ(DoubleLineGetCutLine(d, GraphicVertexAt(d, 2), p1, p2), 0);
}

TEST_F(DoubleLineTest, CutLineOutOfMemoryLeavesNoChild) {
  Vtx a(1, 2, 3), b(4, 5, 6);
  bool done = false;
  for (int64_t n = 1; n < 50 && !done; ++n) {
    GraphicRecord* d = DoubleLine({{0, 0}, {10, 0}});
    MODLXResult(1);
    qv::engine::heap::FailAllocation(n);
    const int32_t r = DoubleLineSetCutLine(d, GraphicVertexAt(d, 0), a, b);
    qv::engine::heap::FailAllocation(0);
    const int16_t code = MODLXResult(1);
    if (r == 1) {
      done = true;
      EXPECT_EQ(GraphicVertexCount(Child(d, "Start"), 0, 0), 2);
    } else {
      EXPECT_EQ(code, 1) << n;
      EXPECT_EQ(Child(d, "Start"), nullptr) << n;
    }
  }
  EXPECT_TRUE(done);
}

TEST_F(DoubleLineTest, CutLineOfThreeVerticesIsNotRead) {
  GraphicRecord* d = DoubleLine({{0, 0}, {10, 0}});
  VertexRecord* first = GraphicVertexAt(d, 0);
  Vtx a(1, 2, 0), b(4, 5, 0), p(0, 0, 0);
  ASSERT_EQ(DoubleLineSetCutLine(d, first, a, b), 1);
  GraphicVertexAdd(Child(d, "Start"), a);
  EXPECT_EQ(DoubleLineGetCutLine(d, first, p, p), 0);
  // Setting it again trims it back to two.
  ASSERT_EQ(DoubleLineSetCutLine(d, first, b, a), 1);
  EXPECT_EQ(GraphicVertexCount(Child(d, "Start"), 0, 0), 2);
  EXPECT_EQ(DoubleLineGetCutLine(d, first, p, p), 1);
}

TEST_F(DoubleLineTest, ChildNamesCompareExactlyOnNineCharacters) {
  struct Case {
    const char* info;
    const char* name;
    int32_t removed;
  } cases[] = {
      {"Start", "Start", 1},         {"start", "Start", 0},     {"StartLine", "Start", 0},
      {"ABCDEFGHIJK", "ABCDEFGHI", 1},  // the child's name is read on 9 characters
      {"ABCDEFGHIJ", "ABCDEFGHIJ", 0},  // so a longer name never matches
      {"Gap", "Gap", 1},             {"Gap", "Ga", 0},
  };
  for (const Case& c : cases) {
    GraphicRecord* d = DoubleLine({{0, 0}, {10, 0}});
    GraphicRecord* child = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 1);
    GraphicSetInfoString(child, c.info);
    GraphicAdd(d, child);
    EXPECT_EQ(DoubleLineDeleteCutLine(d, c.name), c.removed) << c.info << " / " << c.name;
    EXPECT_EQ(GraphicCount(d, 0, 1), 2 - c.removed) << c.info;
  }
}

TEST_F(DoubleLineTest, CreateGapOrdersThePointsAlongThePath) {
  GraphicRecord* path = Polyline({{0, 0}, {10, 0}, {10, 10}});
  // Probes run along (1, -1); none crosses another side within it.
  Vtx offset(1, -1, 0), m(5, 0, 0);
  Vtx p(2, 0, 0), q(10, 4, 0);  // p before q along the path
  struct Case {
    VertexRecord* first;
    VertexRecord* second;
    bool exchanged;
  } cases[] = {{p, q, false}, {q, p, true}};
  for (const Case& c : cases) {
    VertexRecord* h1 = c.first;
    VertexRecord* h2 = c.second;
    GraphicRecord* gap = Keep(CreateGap(path, &h1, &h2, m, offset));
    ASSERT_NE(gap, nullptr) << c.exchanged;
    EXPECT_EQ(h1, static_cast<VertexRecord*>(p));
    EXPECT_EQ(h2, static_cast<VertexRecord*>(q));
    const std::vector<V> v = Vertices(gap);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].x, 2);
    EXPECT_EQ(v[1].x, 5);
    EXPECT_EQ(v[2].y, 4);
  }
  // A middle point off the path, and an empty path, find nothing.
  Vtx off(5, 1, 0);
  VertexRecord* h1 = p;
  VertexRecord* h2 = q;
  EXPECT_EQ(CreateGap(path, &h1, &h2, off, offset), nullptr);
  GraphicRecord* empty = Keep(GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 1));
  EXPECT_EQ(CreateGap(empty, &h1, &h2, m, offset), nullptr);
}

TEST_F(DoubleLineTest, MakeGapHidesTheStretchOfAStraightPath) {
  GraphicRecord* path = Polyline({{0, 0}, {8, 0}});
  Vtx a(2, 0, 0), m(4, 0, 0), b(6, 0, 0);
  ASSERT_EQ(MakeGap(path, a, b, m), 1);
  const std::vector<V> v = Vertices(path);
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[1].x, 2);
  EXPECT_EQ(v[2].x, 6);
  EXPECT_EQ(PenPattern(path), "udud");
  EXPECT_FALSE(v[2].flags & VERTEX_PEN_DOWN);
}

TEST_F(DoubleLineTest, MakeGapRefusesWhatItCannotPlace) {
  Vtx a(2, 0, 0), m(4, 0, 0), b(6, 0, 0), off(4, 1, 0);
  struct Case {
    const char* what;
    VertexRecord *a, *b, *m;
  } cases[] = {
      {"B before A", b, a, m}, {"same x and y", a, a, m}, {"A missing", nullptr, b, m}, {"M off the path", a, b, off}};
  for (const Case& c : cases) {
    GraphicRecord* path = Polyline({{0, 0}, {8, 0}});
    EXPECT_EQ(MakeGap(path, c.a, c.b, c.m), 0) << c.what;
    EXPECT_EQ(PenPattern(path), "ud") << c.what;
  }
  GraphicRecord* empty = Keep(GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 1));
  EXPECT_EQ(MakeGap(empty, a, b, m), 0);
}

TEST_F(DoubleLineTest, MakeGapOverSeveralSegments) {
  GraphicRecord* path = Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  Vtx a(5, 0, 0), m(10, 5, 0), b(5, 10, 0);
  ASSERT_EQ(MakeGap(path, a, b, m), 1);
  const std::vector<V> v = Vertices(path);
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[1].x, 5);   // A, drawn from the start
  EXPECT_EQ(v[4].x, 5);   // B, hidden from the corner
  EXPECT_EQ(PenPattern(path), "uduuud");
}

TEST_F(DoubleLineTest, GapAcrossTheStartOfAClosedPath) {
  // A square path back at its start; the gap runs from the last side over
  // the start into the first side, so it is found on the second pass.
  GraphicRecord* d = DoubleLine({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, true);
  Vtx p1(0, 4, 0), p2(5, 0, 0), m(2, 0, 0), offset(1, 1, 0);
  ASSERT_EQ(DoubleLineCreateGap(d, p1, p2, m, offset), 1);
  GraphicRecord* gap = Child(d, "Gap");
  ASSERT_NE(gap, nullptr);
  std::vector<V> g = Vertices(gap);
  ASSERT_EQ(g.size(), 3u);
  EXPECT_EQ(g[0].y, 4);  // point 1 first along the path
  EXPECT_EQ(g[2].x, 5);
  for (const V& v : g) EXPECT_EQ(v.flags & 0xF1, 0u);

  GraphicRecord* path = Path(d);
  ASSERT_EQ(DoubleLineMakeGap(path, gap), 1);
  const std::vector<V> v = Vertices(path);
  ASSERT_EQ(v.size(), 7u);
  EXPECT_EQ(v[1].x, 5);  // B on the first side
  EXPECT_EQ(v[5].y, 4);  // A on the last side
  // Hidden: the start up to B, and A back to the start.
  EXPECT_EQ(PenPattern(path), "uuddddu");
}

TEST_F(DoubleLineTest, SetGapWithoutTheKindLeavesNoMethod) {
  GraphicRecord* d = DoubleLine({{0, 0}, {10, 0}});
  GraphicSetRegenMethod(d, 7);
  GraphicRecord* gap = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 1);
  AddPoints(gap, {{1, 0}, {2, 0}, {3, 0}});
  ASSERT_EQ(DoubleLineSetGap(d, gap), 1);
  EXPECT_EQ(GraphicGetRegenMethod(d), 0);
}

}  // namespace
