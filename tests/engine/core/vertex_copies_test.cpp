// Copies of a run of vertices appended in one pass, held against the same
// copies added one by one: vertices, flags, boxes up to the root, the
// region grid, the wrapper, and a failed allocation at any copy.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "graphic_fixture.h"

namespace graphic_test {
namespace {

// Everything an append can change in the target and above it.
struct Shot {
  // Coordinates are compared by their bytes, because the source holds a NaN height: with == two
  // equal shots would differ at that vertex. The price is that 0.0 and -0.0 count as different.
  // The comparison goes member by member, so padding plays no part.
  struct Vtx {
    double x, y, z;
    uint16_t flags;
    bool owned;
    bool operator==(const Vtx& o) const {
      return std::memcmp(&x, &o.x, sizeof x) == 0 && std::memcmp(&y, &o.y, sizeof y) == 0 &&
             std::memcmp(&z, &o.z, sizeof z) == 0 && flags == o.flags && owned == o.owned;
    }
  };
  // The bounds are compared as raw floats for the same reason, and without a tolerance: the bulk
  // append has to reach the very same bits as the single adds.
  struct Box {
    float b[6];
    uint32_t flags;
    bool kept;
    bool operator==(const Box& o) const {
      return std::memcmp(b, o.b, sizeof b) == 0 && flags == o.flags && kept == o.kept;
    }
  };
  std::vector<Vtx> vertices;
  std::vector<Box> boxes;  // the target, then each ancestor
  int32_t grid = 0;
  bool operator==(const Shot&) const = default;
};

// Reads the state of g by walking its vertices and then climbing to the root. The bounds come
// straight from the headers, without asking for extents, so a box that an append left unmeasured
// is recorded in that state.
Shot Take(GraphicRecord* g, const FakeDrawing& d) {
  Shot s;
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0xFFFF); v; v = GraphicVertexNext(g, &it, 0, 0xFFFF))
    s.vertices.push_back({v->x, v->y, v->z, v->flags, v->owner == g});
  EXPECT_EQ(static_cast<size_t>(GraphicVertexCount(g, 0, 0xFFFF)), s.vertices.size());
  for (GraphicRecord* a = g; a; a = ParentGraphic(a)) {
    const RecordHeader& h = a->header;
    s.boxes.push_back({{h.x1, h.y1, h.z1, h.x2, h.y2, h.z2}, h.flags, a->view_box_kept});
  }
  s.grid = static_cast<int32_t>(d.grid.state);
  return s;
}

// The reference: each copy through GraphicVertexAdd.
int32_t AddOneByOne(GraphicRecord* to, GraphicRecord* from, int32_t first, int32_t count, const Matrix* m,
                    uint32_t bits, uint32_t mask) {
  const int32_t n = GraphicVertexCount(from, 0, 0xFFFF);
  // A start outside the source gives 0 and leaves the target alone: with seven vertices, first = 7
  // already ends here.
  if (first < 0 || first >= n) return 0;
  // A negative count means up to the end, and a longer one is cut: first = 5 and count = 100 out
  // of seven leave 2. Comparing with n - first avoids the sum first + count, which could overflow.
  if (count < 0 || count > n - first) count = n - first;
  // The run is gathered whole before the first add, so that with to and from the same graphic the
  // reading is over before the list grows.
  std::vector<VertexRecord> run;
  for (int32_t i = 0; i < count; ++i) {
    const VertexRecord* v = GraphicVertexAt(from, first + i);
    const Point3 p = TransformPoint(m, v->x, v->y, v->z);
    // Bits under the mask are dropped before the new ones are set: mask 0xFFFF with bits 0xF3
    // turns 0xF2 into 0xF3, mask 0x4 with bits 0x4 turns 0xF3 into 0xF7, and two zeros keep the
    // word.
    run.push_back(StackVertex(p.x, p.y, p.z, static_cast<uint16_t>((v->flags & ~mask) | bits)));
  }
  for (const VertexRecord& v : run)
    if (!GraphicVertexAdd(to, &v)) return -1;
  return count;
}

// Where the target stands decides what an append can reach: nothing above it (kLoose), or a
// measured group and root. With kItself the source is the target, so it reads the list it extends.
enum class Target { kLoose, kUnderCleanParents, kWithRegenMethod, kArc, kItself };

struct Case {
  const char* name;
  Target target;
  int32_t first, count;
  bool matrix;
  uint32_t bits, mask;
};

// A source of seven vertices: a pen-up one, one left out of extents far
// away, one beyond the float range and one with a NaN height.
GraphicRecord* NewSource() {
  GraphicRecord* g = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 1);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The cases pick vertices by their index here: 3 is the far one out of extents, 5 the one beyond
  // float range and 6 the one with the NaN, so a run starting at 5 copies just the last two.
  const struct {
    double x, y, z;
    uint16_t flags;
  } pts[] = {{1, 2, 0, 0xF3},   {4, -1, 0, 0xF3},       {3, 7, 1, 0xF2},     {500, 500, 0, 0xF3 | VERTEX_NO_EXTENTS},
             {-2, 5, 0, 0x73}, {1e300, 0, 0, 0xF3}, {6, 6, nan, 0xF3}};
  for (const auto& p : pts) {
    const VertexRecord v = StackVertex(p.x, p.y, p.z, p.flags);
    GraphicVertexAdd(g, &v);
  }
  return g;
}

class VertexCopiesTest : public GraphicTest {
 protected:
  // The drawing's root, a group and the target with two vertices of its
  // own away from the source's, every box measured (clean), unless the
  // target stands alone.
  GraphicRecord* Build(FakeDrawing& d, Target t, GraphicRecord** source) {
    *source = NewSource();
    // In this case both pointers name one graphic, which keeps its seven vertices and gets no
    // extra two. It goes under the root below, so the drawing owns it and Drop must not dispose of
    // it separately.
    GraphicRecord* target = t == Target::kItself ? *source
                            : GraphicNewEx(nullptr, -1, t == Target::kArc ? GRAPHIC_KIND_ARC : GRAPHIC_KIND_VERTEX,
                                           nullptr, 1);
    if (t != Target::kItself) {
      const VertexRecord a = StackVertex(100, 100, 5), b = StackVertex(102, 101, 5);
      GraphicVertexAdd(target, &a);
      GraphicVertexAdd(target, &b);
    }
    if (t != Target::kLoose) {
      GraphicRecord* root = d.MakeRoot();
      GraphicRecord* group = NewGroup();
      GraphicAdd(root, NewLine(-10, -10, 10, 10));
      GraphicAdd(root, group);
      GraphicAdd(group, target);
      GraphicGetExtentsSel(root, 0);
      if (t != Target::kArc) GraphicGetExtentsSel(target, 0);
      // Set last, so that both drawings start from a built grid and a change made by the append
      // shows in the shot.
      d.grid.state = kRegionGridBuilt;
    }
    // Given only after the measuring above, which therefore ran without it. Drop takes it away
    // again before the tree is dumped.
    if (t == Target::kWithRegenMethod) target->regen_id = 7;
    // Boxes in view units kept so far, as after a draw.
    for (GraphicRecord* a = target; a; a = ParentGraphic(a)) a->view_box_kept = true;
    return target;
  }
  // Frees each graphic once: a loose target by itself, the source unless it is the target, and a
  // target under the root together with the tree.
  static void Drop(FakeDrawing& d, GraphicRecord* target, GraphicRecord* source, Target t) {
    if (t == Target::kLoose) GraphicDispose(&target);
    if (t != Target::kItself) GraphicDispose(&source);
    if (d.root) {
      if (t == Target::kWithRegenMethod) target->regen_id = 0;
      GraphicDumpAll(&d.root);
    }
  }
};

// Builds two equal drawings for each case, appends one by one in the first and in bulk in the
// second, and expects equal return values and equal shots.
TEST_F(VertexCopiesTest, EndsAsAddingTheCopiesOneByOne) {
  Matrix* turn = MatrixRotateZEx(nullptr, std::numbers::pi / 6, nullptr);
  VertexRecord* by = VertexNewEx(3, -4, 2);
  Matrix* m = MatrixOffsetEx(turn, by);
  const Case cases[] = {
      {"whole ring, path flags", Target::kUnderCleanParents, 0, -1, false, 0xF3, 0xFFFF},
      {"a middle run under a matrix, flags kept", Target::kUnderCleanParents, 1, 3, true, 0, 0},
      {"the far vertex taken into extents", Target::kUnderCleanParents, 3, -1, false, 0, VERTEX_NO_EXTENTS},
      {"a count past the end", Target::kUnderCleanParents, 5, 100, false, 0x1, 0x1},
      {"a standalone target", Target::kLoose, 0, 7, true, 0x4, 0x4},
      {"a target with a regen method", Target::kWithRegenMethod, 0, 4, false, 0, 0},
      {"an arc", Target::kArc, 2, 2, false, 0, 0},
      {"the graphic's own vertices", Target::kItself, 0, -1, false, 0, 0},
      {"only a vertex out of extents", Target::kUnderCleanParents, 3, 1, false, 0, 0},
      {"a start past the end", Target::kUnderCleanParents, 7, 2, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDrawing one, bulk;
    GraphicRecord *src_one = nullptr, *src_bulk = nullptr;
    GraphicRecord* a = Build(one, c.target, &src_one);
    GraphicRecord* b = Build(bulk, c.target, &src_bulk);
    // The starting shots have to agree, or a difference after the append would prove nothing about
    // it.
    ASSERT_EQ(Take(a, one), Take(b, bulk));
    RecordingWrapper w("target");
    // The wrapper goes on the bulk target alone, and the events are cleared after it is set, so
    // the count below covers just the append.
    GraphicSetWrapper(b, &w);
    events_.clear();
    const Matrix* mm = c.matrix ? m : nullptr;
    const int32_t expected = AddOneByOne(a, src_one, c.first, c.count, mm, c.bits, c.mask);
    EXPECT_EQ(GraphicVertexAddCopies(b, src_bulk, c.first, c.count, mm, c.bits, c.mask), expected);
    EXPECT_EQ(Take(a, one), Take(b, bulk));
    // One word to the wrapper for the whole run, none for an empty one.
    const size_t told = std::count(events_.begin(), events_.end(),
                                   WrapperEvent{"target", kWrapperVertexListChanged, 0});
    EXPECT_EQ(told, expected > 0 ? 1u : 0u);
    // Taken off before Drop, so that disposing of the target has no wrapper left to tell.
    GraphicSetWrapper(b, nullptr);
    Drop(one, a, src_one, c.target);
    Drop(bulk, b, src_bulk, c.target);
  }
  MatrixDispose(&m);
  MatrixDispose(&turn);
  VertexDispose(&by);
}

TEST_F(VertexCopiesTest, AFailedCopyLeavesTheGraphicAsItWas) {
  // The source gives seven copies, so these fail the first, the second, one in the middle and the
  // last, where the most work has to be undone.
  for (int32_t k : {1, 2, 5, 7}) {
    SCOPED_TRACE(k);
    FakeDrawing d;
    GraphicRecord* source = nullptr;
    GraphicRecord* target = Build(d, Target::kUnderCleanParents, &source);
    const Shot before = Take(target, d);
    const int64_t live = heap::LiveBlocks();
    RecordingWrapper w("target");
    GraphicSetWrapper(target, &w);
    events_.clear();
    // Reads the result once beforehand to drop an older code, so the one checked below comes from
    // the failed append.
    MODLXResult(1);
    heap::FailAllocation(k);
    EXPECT_EQ(GraphicVertexAddCopies(target, source, 0, -1, nullptr, 0, 0), -1);
    // Failing is switched off before the checks, since the retry below needs its allocations to
    // succeed.
    heap::FailAllocation(0);
    EXPECT_EQ(MODLXResult(1), MODLX_RESULT_OUT_OF_MEMORY);
    // Comparing the whole shot also covers flags, kept boxes and the grid state: a failed append
    // may not mark anything as changed, not just leave the count alone.
    EXPECT_EQ(Take(target, d), before);
    EXPECT_EQ(heap::LiveBlocks(), live);
    EXPECT_TRUE(events_.empty());
    // The next try goes through whole.
    EXPECT_EQ(GraphicVertexAddCopies(target, source, 0, -1, nullptr, 0, 0), 7);
    // Two vertices of the target's own plus the seven copies.
    EXPECT_EQ(GraphicVertexCount(target, 0, 0xFFFF), 9);
    GraphicSetWrapper(target, nullptr);
    Drop(d, target, source, Target::kUnderCleanParents);
  }
  // Nothing to copy from or into.
  GraphicRecord* g = NewSource();
  EXPECT_EQ(GraphicVertexAddCopies(nullptr, g, 0, -1, nullptr, 0, 0), 0);
  EXPECT_EQ(GraphicVertexAddCopies(g, nullptr, 0, -1, nullptr, 0, 0), 0);
  EXPECT_EQ(GraphicVertexAddCopies(g, g, -1, 2, nullptr, 0, 0), 0);
  EXPECT_EQ(GraphicVertexCount(g, 0, 0xFFFF), 7);
  GraphicDispose(&g);
}

// Runs longer than one batch of cells.
TEST_F(VertexCopiesTest, LongRunsKeepTheirOrder) {
  GraphicRecord* source = NewGroup();
  // x holds the source index and the lowest flag bit its parity, so a copy shows by itself which
  // vertex it came from.
  for (int i = 0; i < 1000; ++i) AddPoint(source, i, -i, 0, static_cast<uint16_t>(0xF2 | (i & 1)));
  GraphicRecord* target = NewGroup();
  EXPECT_EQ(GraphicVertexAddCopies(target, source, 100, 700, nullptr, 0, 0), 700);
  ASSERT_EQ(GraphicVertexCount(target, 0, 0xFFFF), 700);
  uintptr_t it = 0;
  // The run starts at source index 100, so target position 0 holds x = 100 and position 699 holds
  // x = 799.
  int i = 100;
  for (VertexRecord* v = GraphicVertexFirst(target, &it, 0, 0xFFFF); v; v = GraphicVertexNext(target, &it, 0, 0xFFFF), ++i) {
    EXPECT_EQ(v->x, i);
    EXPECT_EQ(v->flags, 0xF2 | (i & 1));
  }
  // The list is a ring: prev of the first vertex has to lead to the last copy, also when the run
  // was linked in several pieces.
  EXPECT_EQ(GraphicVertexAt(target, 0)->prev, GraphicVertexAt(target, 699));
  const int64_t live = heap::LiveBlocks();
  // Fails deep in a run of 1000 copies, so cells already taken for it have to be given back while
  // the 700 vertices from before stay.
  heap::FailAllocation(600);
  EXPECT_EQ(GraphicVertexAddCopies(target, source, 0, -1, nullptr, 0, 0), -1);
  heap::FailAllocation(0);
  MODLXResult(1);
  EXPECT_EQ(heap::LiveBlocks(), live);
  EXPECT_EQ(GraphicVertexCount(target, 0, 0xFFFF), 700);
  GraphicDispose(&target);
  GraphicDispose(&source);
}

}  // namespace
}  // namespace graphic_test
