// Extents records: setting and validity, the dirty flag and the region-grid
// note of a drawing's root, growing, removals, transforms and fitting.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "core/extents.h"
#include "core/heap_internal.h"
#include "modlx40.h"

namespace {

using qv::engine::HeaderOf;
using qv::engine::RecordHeader;

constexpr double kPi = 3.14159265358979323846;

// Owns one extents record. The default form leaves it dirty and unset, and the bounds come corner
// by corner with the z pair last, unlike ExtentsSet, which takes z1 in third place. A copy would
// dispose of the same record twice, so pass it by reference or through the conversion to Extents*.
struct Box {
  Extents* p = ExtentsNewEx();
  Box() = default;
  Box(double x1, double y1, double x2, double y2, double z1 = 0, double z2 = 0) {
    ExtentsSet(p, x1, y1, z1, x2, y2, z2);
  }
  ~Box() { ExtentsDispose(&p); }
  operator Extents*() const { return p; }
  RecordHeader* h() const { return HeaderOf(p); }
};

// A stand-in for a graphic: a bare header with the graphic tag.
struct FakeGraphic {
  // Just the header exists here, with no vertices or children: functions under test may read the
  // box and flags, but nothing that lies past the header. Bit 0x10 of the flags is the dirty bit,
  // so a graphic built with flags 0 counts as clean.
  RecordHeader h{qv::engine::kTagGraphic, nullptr, 0, 0, 0, 0, 0, 0, 0};
  FakeGraphic(float x1, float y1, float x2, float y2, uint32_t flags = 0) {
    h.flags = flags;
    h.x1 = x1, h.x2 = x2, h.y1 = y1, h.y2 = y2, h.z1 = 0, h.z2 = 0;
  }
  Extents* e() { return reinterpret_cast<Extents*>(&h); }
  GraphicRecord* g() { return reinterpret_cast<GraphicRecord*>(&h); }
};

int g_root_notes = 0;
class RootNoteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_root_notes = 0;
    // Keeps the hook in place so that TearDown can put it back; otherwise later tests would go on
    // counting instead of reaching the drawing.
    saved_ = qv::engine::GetExtentsHooks();
    qv::engine::ExtentsHooks hooks;
    hooks.root_changed = [](RecordHeader*) { ++g_root_notes; };
    qv::engine::SetExtentsHooks(hooks);
  }
  void TearDown() override { qv::engine::SetExtentsHooks(saved_); }
  qv::engine::ExtentsHooks saved_;  // the drawing record's hook
};

void ExpectBounds(const Extents* e, double x1, double x2, double y1, double y2) {
  EXPECT_DOUBLE_EQ(ExtentsGetX1(e), x1);
  EXPECT_DOUBLE_EQ(ExtentsGetX2(e), x2);
  EXPECT_DOUBLE_EQ(ExtentsGetY1(e), y1);
  EXPECT_DOUBLE_EQ(ExtentsGetY2(e), y2);
}

TEST(ExtentsTest, NewRecordIsDirtyAndUnset) {
  Box b;
  ASSERT_NE(b.p, nullptr);
  EXPECT_EQ(b.h()->tag, 0);
  EXPECT_EQ(ExtentsGetDirty(b), 1);
  EXPECT_EQ(ExtentsValid(b), 0);
  for (double v : {ExtentsGetX1(b), ExtentsGetX2(b), ExtentsGetY1(b), ExtentsGetY2(b),
                   ExtentsGetZ1(b), ExtentsGetZ2(b)})
    EXPECT_EQ(v, 3.4028234663852886e38);
  EXPECT_EQ(ExtentsValid(nullptr), 0);
  EXPECT_EQ(ExtentsGetX1(nullptr), FLT_MAX);
  qv::engine::heap::FailAllocation(1);
  MODLXResult(1);
  EXPECT_EQ(ExtentsNewEx(), nullptr);
  EXPECT_EQ(MODLXResult(1), 1);
  int64_t live = qv::engine::heap::LiveBlocks();
  Extents* e = ExtentsNewEx();
  ExtentsDispose(&e);
  EXPECT_EQ(e, nullptr);
  EXPECT_EQ(qv::engine::heap::LiveBlocks(), live);
}

TEST(ExtentsTest, SetOrdersPairsAndChecksValidity) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  // Each pair is put in order on its own, so x given as 5 and 1 is stored as 1 and 5. Bounds equal
  // to or above FLT_MAX, infinities and NaN make the record invalid and dirty, while -FLT_MAX
  // passes.
  struct Case {
    const char* name;
    double x1, y1, z1, x2, y2, z2;
    int valid;
  } cases[] = {
      {"ordered", 1, 2, 3, 4, 5, 6, 1},
      {"reversed x", 5, 0, 0, 1, 1, 0, 1},
      {"all reversed", 5, 6, 7, -1, -2, -3, 1},
      {"point", 2, 2, 2, 2, 2, 2, 1},
      {"FLT_MAX x2", 0, 0, 0, FLT_MAX, 1, 1, 0},
      {"FLT_MAX z1", 0, 0, FLT_MAX, 1, 1, 1, 0},
      {"-FLT_MAX is a bound", -FLT_MAX, 0, 0, 1, 1, 1, 1},
      {"beyond float range", 0, 0, 0, 1e39, 1, 1, 0},
      {"infinite", -kInf, 0, 0, 1, 1, 1, 0},
      {"NaN", 0, kNaN, 0, 1, 1, 1, 0},
  };
  for (const auto& c : cases) {
    Box b;
    EXPECT_EQ(ExtentsSet(b, c.x1, c.y1, c.z1, c.x2, c.y2, c.z2), c.valid) << c.name;
    EXPECT_EQ(ExtentsValid(b), c.valid) << c.name;
    EXPECT_EQ(ExtentsGetDirty(b), 1 - c.valid) << c.name;
    EXPECT_LE(ExtentsGetX1(b), ExtentsGetX2(b)) << c.name;
    EXPECT_LE(ExtentsGetZ1(b), ExtentsGetZ2(b)) << c.name;
  }
  Box b(5, 0, 1, 1);
  ExpectBounds(b, 1, 5, 0, 1);
  // Validity does not ask for z1 <= z2.
  b.h()->z1 = 9;
  b.h()->z2 = 1;
  EXPECT_EQ(ExtentsValid(b), 1);
  b.h()->y1 = 3;  // but y1 > y2 is invalid
  EXPECT_EQ(ExtentsValid(b), 0);
}

TEST_F(RootNoteTest, DirtyFlagAndTheRegionGridOfARoot) {
  Box b(0, 0, 1, 1);
  ExtentsSetDirty(b, 1);
  EXPECT_EQ(ExtentsGetDirty(b), 1);
  ExtentsSetDirty(b, 0);
  EXPECT_EQ(ExtentsGetDirty(b), 0);
  EXPECT_EQ(ExtentsSetDirtyOnly(b, 1), b.p);
  EXPECT_EQ(ExtentsGetDirty(b), 1);
  EXPECT_EQ(g_root_notes, 0);  // a plain extents record is no root

  // Bit 0x100 marks a root and brings a note, but not when 0x2000 is set too. The extra 0x8000 is
  // there to show that other bits survive: the ordinary graphic ends with 0x8010.
  struct Case {
    const char* name;
    uint32_t flags;
    int notes;
  } cases[] = {{"root", 0x100, 1}, {"side-tree root", 0x2100, 0}, {"ordinary graphic", 0, 0}};
  for (const auto& c : cases) {
    FakeGraphic g(0, 0, 1, 1, c.flags | 0x8000);
    g_root_notes = 0;
    ExtentsSetDirty(g.e(), 1);
    EXPECT_EQ(g_root_notes, c.notes) << c.name;
    EXPECT_EQ(g.h.flags, c.flags | 0x8010) << c.name;  // the graphic's other bits stay
    ExtentsSetDirtyOnly(g.e(), 1);
    ExtentsSetDirty(g.e(), 0);
    EXPECT_EQ(g_root_notes, c.notes) << c.name;
  }

  // Everything else that changes a root's box notes it once.
  FakeGraphic root(0, 0, 10, 10, 0x100);
  Box src(1, 1, 2, 2);
  Box v_in_box;
  VertexRecord* inside = VertexNewEx(5, 5, 0);
  VertexRecord* outside = VertexNewEx(20, 5, 0);
  g_root_notes = 0;
  ExtentsAddVertex(root.e(), inside);
  EXPECT_EQ(g_root_notes, 0);  // nothing changed
  // Growing to x = 20 puts this vertex on the box's edge, which is why deleting it further down
  // marks the box dirty and gives a note, while deleting the inner vertex does not.
  ExtentsAddVertex(root.e(), outside);
  EXPECT_EQ(g_root_notes, 1);
  ExtentsDeleteVertex(root.e(), inside);
  EXPECT_EQ(g_root_notes, 1);  // strictly inside: kept
  ExtentsDeleteVertex(root.e(), outside);
  EXPECT_EQ(g_root_notes, 2);
  ExtentsCopyFrom(root.e(), src);
  EXPECT_EQ(g_root_notes, 3);
  ExtentsSet(root.e(), 0, 0, 0, 4, 4, 0);
  EXPECT_EQ(g_root_notes, 4);
  // The fit notes the root because it alters the box: a 4 by 4 square in a 2:1 rectangle widens
  // from 0..4 to -2..6 in x.
  qv::engine::ExtentsFitToRect(root.e(), 0, 0, 200, 100);
  EXPECT_EQ(g_root_notes, 5);
  VertexDispose(&inside);
  VertexDispose(&outside);
}

TEST(ExtentsTest, CopyFromKeepsTheDestinationsOtherFlags) {
  // The dirty bit follows the source and the rest stay: a clean source leaves 0x60000003, a dirty
  // one adds 0x10 and passes on its unset bounds.
  FakeGraphic g(0, 0, 1, 1, 0x60000003);
  Box src(-1, -2, 3, 4, -5, 6);
  ExtentsCopyFrom(g.e(), src);
  EXPECT_EQ(g.h.flags, 0x60000003u);
  ExpectBounds(g.e(), -1, 3, -2, 4);
  EXPECT_EQ(ExtentsGetZ1(g.e()), -5);
  Box dirty;
  ExtentsCopyFrom(g.e(), dirty);
  EXPECT_EQ(g.h.flags, 0x60000013u);
  EXPECT_EQ(ExtentsGetX1(g.e()), FLT_MAX);
}

TEST(ExtentsTest, TotallyInExtents) {
  Box outer(0, 0, 10, 10, 0, 0);
  // Loose containment accepts shared edges and strict does not: an inner x1 of 0 against the outer
  // 0 gives 1 and 0.
  struct Case {
    double x1, y1, x2, y2;
    int loose, strict;
  } cases[] = {
      {1, 1, 9, 9, 1, 1}, {0, 1, 9, 9, 1, 0}, {1, 1, 10, 9, 1, 0}, {0, 0, 10, 10, 1, 0},
      {-1, 1, 9, 9, 0, 0}, {1, 1, 9, 11, 0, 0}, {20, 20, 30, 30, 0, 0},
  };
  for (const auto& c : cases) {
    Box inner(c.x1, c.y1, c.x2, c.y2, -100, 100);  // z plays no part
    EXPECT_EQ(ExtentsTotallyInExtents(inner, outer, 0), c.loose) << c.x1 << "," << c.y1;
    EXPECT_EQ(ExtentsTotallyInExtents(inner, outer, 1), c.strict) << c.x1 << "," << c.y1;
  }
}

TEST(ExtentsTest, Transform) {
  Box b(0, 0, 2, 1, 0, 3);
  Matrix* quarter = MatrixRotateZEx(nullptr, kPi / 2, nullptr);  // (x, y) -> (-y, x)
  EXPECT_EQ(ExtentsTransform(b, quarter), 1);
  EXPECT_NEAR(ExtentsGetX1(b), -1, 1e-7);
  EXPECT_NEAR(ExtentsGetX2(b), 0, 1e-7);
  EXPECT_NEAR(ExtentsGetY1(b), 0, 1e-7);
  EXPECT_NEAR(ExtentsGetY2(b), 2, 1e-7);
  EXPECT_EQ(ExtentsGetZ2(b), 3);
  MatrixDispose(&quarter);

  Box s(0, 0, 1, 1);
  // The result bounds the turned corners. The unit square's corner (1, 1) goes to (0, 1.414), and
  // its two neighbours reach 0.707 to either side, so the box grows.
  Matrix* eighth = MatrixRotateZEx(nullptr, kPi / 4, nullptr);
  ExtentsTransform(s, eighth);
  EXPECT_NEAR(ExtentsGetX1(s), -std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(ExtentsGetX2(s), std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(ExtentsGetY2(s), std::sqrt(2.0), 1e-6);
  MatrixDispose(&eighth);

  VertexRecord* f = VertexNewEx(-2, 1, 1);
  VertexRecord* o = VertexNewEx(10, 0, 0);
  // Scaling comes first, then the offset: x = 1 goes to -2 + 10 = 8 and x = 3 to 4. The negative
  // factor swaps the ends, so they have to be ordered again to give 4..8.
  Matrix* flip = MatrixScaleEx(nullptr, f, nullptr);
  Matrix* moved = MatrixOffsetEx(flip, o);
  Box m(1, 1, 3, 2);
  ExtentsTransform(m, moved);
  ExpectBounds(m, 4, 8, 1, 2);
  EXPECT_EQ(ExtentsTransform(m, nullptr), 1);  // null stands for the identity
  ExpectBounds(m, 4, 8, 1, 2);
  Box dirty;
  EXPECT_EQ(ExtentsTransform(dirty, moved), 0);
  EXPECT_EQ(ExtentsGetDirty(dirty), 1);
  EXPECT_EQ(ExtentsGetX1(dirty), FLT_MAX);
  MatrixDispose(&moved);
  MatrixDispose(&flip);
  VertexDispose(&f);
  VertexDispose(&o);
}

TEST(ExtentsTest, AddVertexGrowsAndDeleteVertexTestsTheEdge) {
  Box b;
  VertexRecord* v = VertexNewEx(3, 4, 5);
  // An unset box takes the first vertex as both corners and turns clean; otherwise its FLT_MAX
  // bounds would remain in the result. Later vertices move each axis separately.
  ExtentsAddVertex(b, v);
  EXPECT_EQ(ExtentsGetDirty(b), 0);
  EXPECT_EQ(ExtentsValid(b), 1);
  ExpectBounds(b, 3, 3, 4, 4);
  EXPECT_EQ(ExtentsGetZ1(b), 5);
  VertexSet(v, -1, 10, 0);
  ExtentsAddVertex(b, v);
  ExpectBounds(b, -1, 3, 4, 10);
  EXPECT_EQ(ExtentsGetZ1(b), 0);
  EXPECT_EQ(ExtentsGetZ2(b), 5);
  VertexDispose(&v);

  // A vertex strictly inside cannot have set any bound. On the edge or beyond, the box may be too
  // large now, but only the dirty flag changes; the bounds wait for a rebuild.
  struct Case {
    const char* name;
    double x, y;
    int dirty;
  } cases[] = {
      {"strictly inside", 5, 5, 0}, {"on the left edge", 0, 5, 1}, {"on the top edge", 5, 10, 1},
      {"corner", 10, 0, 1},         {"outside", 20, 5, 1},
  };
  for (const auto& c : cases) {
    Box box(0, 0, 10, 10);
    VertexRecord* p = VertexNewEx(c.x, c.y, 0);
    ExtentsDeleteVertex(box, p);
    EXPECT_EQ(ExtentsGetDirty(box), c.dirty) << c.name;
    ExpectBounds(box, 0, 10, 0, 10);  // never shrunk
    VertexDispose(&p);
  }
  Box dirty;
  VertexRecord* p = VertexNewEx(5, 5, 0);
  ExtentsDeleteVertex(dirty, p);
  EXPECT_EQ(ExtentsGetDirty(dirty), 1);
  VertexDispose(&p);
}

TEST(ExtentsTest, DeleteGraphicTestsTheStoredBox) {
  // The graphic's stored box decides, without a new measurement. An unlimited graphic does not
  // count toward the box, so removing it changes nothing; a dirty or unset one tells nothing, so
  // the result is dirty.
  struct Case {
    const char* name;
    FakeGraphic g;
    int dirty;
  } cases[] = {
      {"strictly inside", FakeGraphic(1, 1, 9, 9), 0},
      {"touching the edge", FakeGraphic(0, 1, 9, 9), 1},
      {"outside", FakeGraphic(11, 1, 19, 9), 1},
      {"unlimited", FakeGraphic(-50, -50, 50, 50, 0x200), 0},
      {"dirty box", FakeGraphic(1, 1, 9, 9, 0x10), 1},
      {"unset box", FakeGraphic(1, 1, 9, FLT_MAX), 1},
  };
  for (auto& c : cases) {
    Box box(0, 0, 10, 10);
    ExtentsDeleteGraphic(box, c.g.g());
    EXPECT_EQ(ExtentsGetDirty(box), c.dirty) << c.name;
  }
  Box dirty;
  FakeGraphic out(20, 20, 30, 30);
  ExtentsDeleteGraphic(dirty, out.g());
  EXPECT_EQ(ExtentsGetDirty(dirty), 1);
}

TEST(ExtentsTest, FitToRectWidensTheShortSide) {
  // The short side grows about its centre until the proportions match: a 10 by 10 box in a 200 by
  // 100 rectangle needs width 20, so 0..10 becomes -5..15. Rectangles without width or height, and
  // a point box, have no proportion to match and change nothing.
  struct Case {
    const char* name;
    double x1, y1, x2, y2;
    int32_t l, t, r, b;
    double ex1, ex2, ey1, ey2;
  } cases[] = {
      {"wide rectangle", 0, 0, 10, 10, 0, 0, 200, 100, -5, 15, 0, 10},
      {"tall rectangle", 0, 0, 10, 10, 0, 0, 100, 200, 0, 10, -5, 15},
      {"already fitting", 0, 0, 20, 10, 10, 10, 210, 110, 0, 20, 0, 10},
      {"upside-down rectangle", 0, 0, 10, 10, 0, 100, 200, 0, -5, 15, 0, 10},
      {"zero-width box", 5, 0, 5, 10, 0, 0, 200, 100, -5, 15, 0, 10},
      {"zero-height box", 0, 3, 10, 3, 0, 0, 100, 100, 0, 10, -2, 8},
      {"empty rectangle", 0, 0, 10, 10, 0, 0, 0, 100, 0, 10, 0, 10},
      {"flat rectangle", 0, 0, 10, 10, 0, 5, 100, 5, 0, 10, 0, 10},
      {"point box", 2, 2, 2, 2, 0, 0, 100, 50, 2, 2, 2, 2},
  };
  for (const auto& c : cases) {
    Box box(c.x1, c.y1, c.x2, c.y2);
    qv::engine::ExtentsFitToRect(box, c.l, c.t, c.r, c.b);
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(ExtentsGetX1(box), c.ex1, 1e-5);
    EXPECT_NEAR(ExtentsGetX2(box), c.ex2, 1e-5);
    EXPECT_NEAR(ExtentsGetY1(box), c.ey1, 1e-5);
    EXPECT_NEAR(ExtentsGetY2(box), c.ey2, 1e-5);
  }
  // Extreme rectangles do not overflow the integer arithmetic.
  Box box(0, 0, 10, 10);
  // The width here is 4294967295, beyond 32 signed bits; over a height of 1 it stretches the box
  // by about 2.1e10 on each side.
  qv::engine::ExtentsFitToRect(box, INT32_MIN, 0, INT32_MAX, 1);
  EXPECT_EQ(ExtentsGetY1(box), 0);
  EXPECT_GT(ExtentsGetX2(box), 1e9);
}

TEST(ExtentsTest, OverlapAndMerge) {
  Box a(0, 0, 10, 10);
  // Shared edges count as overlap, as with x = 10; a gap of 0.1 does not.
  struct Case {
    double x1, y1, x2, y2;
    int overlap;
  } cases[] = {{5, 5, 15, 15, 1}, {10, 0, 20, 10, 1}, {10.5, 0, 20, 10, 0}, {0, -5, 10, -0.1, 0},
               {-5, -5, 15, 15, 1}};
  for (const auto& c : cases) {
    Box w(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(qv::engine::ExtentsOverlapViewport(a, w), c.overlap) << c.x1;
  }
  Box r;
  // Merging into an unset box copies the other and clears the dirty flag; a later merge takes the
  // union, the gap between 10 and 20 included.
  qv::engine::ExtentsMerge(r, a);
  ExpectBounds(r, 0, 10, 0, 10);
  EXPECT_EQ(ExtentsGetDirty(r), 0);
  Box far(20, -5, 30, 5, -1, 1);
  qv::engine::ExtentsMerge(r, far);
  ExpectBounds(r, 0, 30, -5, 10);
  EXPECT_EQ(ExtentsGetZ1(r), -1);
}

}  // namespace
