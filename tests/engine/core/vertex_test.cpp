// Free vertices: creation, moving, the equality tolerance, out-codes,
// transforms and the plane projection.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/heap_internal.h"
#include "core/record_header.h"
#include "core/vertex.h"
#include "core/wrapper.h"
#include "modlx40.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Owns one free vertex for the length of a scope. The conversion lets it be passed straight to the
// engine calls, while p gives access to the fields.
struct Vtx {
  VertexRecord* p;
  Vtx(double x, double y, double z) : p(VertexNewEx(x, y, z)) {}
  ~Vtx() { VertexDispose(&p); }
  operator VertexRecord*() const { return p; }
};

// Records what the owner and wrapper hooks are told.
struct HookLog {
  std::vector<GraphicRecord*> moved;
  std::vector<std::pair<GraphicRecord*, VertexRecord*>> unlinked;
  std::vector<std::pair<IWrapperLink*, void*>> attached;
};
// The hooks below capture nothing, so they find the running test's log through this pointer. It is
// set in SetUp and cleared in TearDown; hooks and wrapper may be called only in between.
HookLog* g_log = nullptr;

// A wrapper that records what it is attached to.
struct RecordingWrapper : IWrapperLink {
  HRESULT QueryInterface(const IID&, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The count is a constant because the wrapper is a member of the fixture and lives as long as it
  // does, whatever is released.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT Notify(int32_t, intptr_t) override { return S_OK; }
  HRESULT Attach(void* object) override {
    g_log->attached.push_back({this, object});
    return S_OK;
  }
};

class VertexHooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log = &log_;
    // The hooks are shared by the whole process, so the earlier ones are saved here and put back
    // in TearDown. Left in place, they would write through a null g_log in later tests.
    saved_ = qv::engine::GetVertexOwnerHooks();
    qv::engine::VertexOwnerHooks h;
    h.moved = [](GraphicRecord* g) { g_log->moved.push_back(g); };
    h.unlink = [](GraphicRecord* g, VertexRecord* v) {
      g_log->unlinked.push_back({g, v});
      v->owner = nullptr;
    };
    qv::engine::SetVertexOwnerHooks(h);
  }
  void TearDown() override {
    qv::engine::SetVertexOwnerHooks(saved_);
    g_log = nullptr;
  }
  qv::engine::VertexOwnerHooks saved_;
  HookLog log_;
  RecordingWrapper wrapper_;
  // Stands in for an owner graphic; only its address is used.
  qv::engine::RecordHeader fake_graphic_{qv::engine::kTagGraphic, nullptr, 0, 0, 0, 0, 0, 0, 0};
  GraphicRecord* owner() { return reinterpret_cast<GraphicRecord*>(&fake_graphic_); }
};

TEST(VertexTest, NewVerticesAreFreeWithDefaultFlags) {
  Vtx v(1, 2, 3);
  ASSERT_NE(v.p, nullptr);
  EXPECT_EQ(v.p->flags, 0xF3);
  EXPECT_EQ(v.p->owner, nullptr);
  EXPECT_EQ(v.p->next, nullptr);
  EXPECT_EQ(v.p->z, 3.0);
  // Gives the source a flag word other than the default, so that a copied word would show in the
  // next check.
  prVertexSetFlags(v, 0x1);
  VertexRecord* from = VertexNewFromEx(v);
  EXPECT_EQ(from->flags, 0xF3);  // the position is copied, not the flags
  EXPECT_EQ(from->y, 2.0);
  VertexDispose(&from);
  VertexRecord* origin = VertexNewFromEx(nullptr);
  EXPECT_EQ(origin->x, 0.0);
  EXPECT_EQ(origin->y, 0.0);
  EXPECT_EQ(origin->z, 0.0);
  EXPECT_EQ(origin->flags, 0xF3);
  VertexDispose(&origin);
  EXPECT_EQ(origin, nullptr);
  VertexDispose(&origin);  // a cleared handle is left alone
  VertexDispose(nullptr);
}

TEST(VertexTest, OutOfMemoryGivesNullAndCode1) {
  int64_t live = qv::engine::heap::LiveBlocks();
  MODLXResult(1);
  qv::engine::heap::FailAllocation(1);
  EXPECT_EQ(VertexNewEx(1, 2, 3), nullptr);
  EXPECT_EQ(MODLXResult(1), 1);
  // This allocation succeeds although the one before was made to fail, so a requested failure is
  // used up by one allocation and has to be asked for again below.
  Vtx src(1, 2, 3);
  qv::engine::heap::FailAllocation(1);
  EXPECT_EQ(VertexCopy(src, nullptr), nullptr);
  EXPECT_EQ(MODLXResult(1), 1);
  // The one block more is src, still alive here; neither failed call left anything behind.
  EXPECT_EQ(qv::engine::heap::LiveBlocks(), live + 1);
}

// The tolerance grows with the size of the coordinates: 5e-8 in z is equal at x = 1000 but not at
// the origin. At y = 1e6 a step of 1e-10 in x is already too much while 0.9e-10 passes, so the
// limit itself is outside.
TEST(VertexTest, EqualityTolerance) {
  struct Case {
    const char* name;
    double a[3], b[3];
    int expected;
  } cases[] = {
      {"relative x", {1, 2, 3}, {1 + 1e-11, 2, 3}, 1},
      {"identical", {-4, 5, 6}, {-4, 5, 6}, 1},
      {"tiny x at the origin", {1e-14, 0, 0}, {0, 0, 0}, 0},
      {"last test allows equality", {0, 0, 0}, {1e-15, 0, 0}, 1},
      {"first test is strict", {0, 1e6, 0}, {1e-10, 1e6, 0}, 0},
      {"first test just inside", {0, 1e6, 0}, {0.9e-10, 1e6, 0}, 1},
      {"second test is strict", {0, 0, 1e6}, {0, 1e-12, 1e6}, 0},
      {"second test just inside", {0, 0, 1e6}, {0, 0.9e-12, 1e6}, 1},
      {"large magnitude z", {1000, 0, 0}, {1000, 0, 5e-8}, 1},
      {"z at the origin", {0, 0, 0}, {0, 0, 5e-8}, 0},
      {"clearly apart", {1, 2, 3}, {1, 2, 3.001}, 0},
      {"relative to a only", {1e6, 0, 0}, {1e6 + 1e-5, 0, 0}, 1},
  };
  for (const auto& c : cases) {
    Vtx a(c.a[0], c.a[1], c.a[2]), b(c.b[0], c.b[1], c.b[2]);
    EXPECT_EQ(VertexEqual(a, b), c.expected) << c.name;
  }
}

TEST_F(VertexHooksTest, SetMarksTheOwnerOnlyWhenThePointMoves) {
  Vtx v(1, 2, 3);
  VertexSet(v, 4, 5, 6);
  EXPECT_TRUE(log_.moved.empty());  // a free vertex has no owner to mark
  v.p->owner = owner();
  EXPECT_EQ(VertexSet(v, 4, 5, 6), v.p);
  EXPECT_TRUE(log_.moved.empty());  // same position: nothing happens
  VertexSet(v, 4, 5, 7);
  ASSERT_EQ(log_.moved.size(), 1u);
  EXPECT_EQ(log_.moved[0], owner());
  Vtx base(10, 20, 30);
  // The offsets are added to the base, 10 + 1 = 11 and 30 + 3 = 33, and a null base counts as the
  // origin. Both calls move the point, which takes the log from one entry to three.
  VertexSetFrom(v, base, 1, 2, 3);
  EXPECT_EQ(v.p->x, 11.0);
  EXPECT_EQ(v.p->z, 33.0);
  VertexSetFrom(v, nullptr, 1, 2, 3);
  EXPECT_EQ(v.p->x, 1.0);
  EXPECT_EQ(v.p->z, 3.0);
  EXPECT_EQ(log_.moved.size(), 3u);
  // Transforms move the point through the same path.
  Matrix* id = MatrixSingle();
  // The identity gives back the same position, so the owner hears nothing, just as with an equal
  // VertexSet.
  VertexTransform(v, id);
  EXPECT_EQ(log_.moved.size(), 3u);
  Matrix* up = MatrixOffsetEx(nullptr, base);
  VertexTransform(v, up);
  EXPECT_EQ(log_.moved.size(), 4u);
  MatrixDispose(&up);
  MatrixDispose(&id);
  v.p->owner = nullptr;
}

TEST_F(VertexHooksTest, DisposeTellsTheWrapperAndUnlinksFromTheOwner) {
  int64_t live = qv::engine::heap::LiveBlocks();
  VertexRecord* v = VertexNewEx(0, 0, 0);
  IWrapperLink* wrapper = &wrapper_;
  EXPECT_EQ(VertexSetWrapper(v, wrapper), v);
  EXPECT_EQ(VertexGetWrapper(v), wrapper);
  v->owner = owner();
  // Disposing clears v, so the address is kept for comparing with the log. The vertex behind it is
  // gone and must not be read.
  VertexRecord* seen = v;
  VertexDispose(&v);
  EXPECT_EQ(v, nullptr);
  ASSERT_EQ(log_.attached.size(), 1u);
  EXPECT_EQ(log_.attached[0].first, wrapper);
  // Attach with null is how the wrapper learns that its vertex no longer exists.
  EXPECT_EQ(log_.attached[0].second, nullptr);
  ASSERT_EQ(log_.unlinked.size(), 1u);
  EXPECT_EQ(log_.unlinked[0].first, owner());
  EXPECT_EQ(log_.unlinked[0].second, seen);
  EXPECT_EQ(qv::engine::heap::LiveBlocks(), live);
}

TEST_F(VertexHooksTest, RingDisposeFreesEveryVertexOnce) {
  int64_t live = qv::engine::heap::LiveBlocks();
  for (int n : {1, 2, 5}) {
    std::vector<VertexRecord*> ring;
    for (int i = 0; i < n; ++i) ring.push_back(VertexNewEx(i, 0, 0));
    for (int i = 0; i < n; ++i) {
      // With n = 5, vertex 0 gets next 1 and prev 4; adding n before the subtraction keeps the
      // remainder from going negative. With n = 1 the vertex is its own neighbour on both sides.
      ring[i]->next = ring[(i + 1) % n];
      ring[i]->prev = ring[(i + n - 1) % n];
      ring[i]->owner = owner();
    }
    ring[0]->wrapper = &wrapper_;
    log_.attached.clear();
    // Starts one past the vertex with the wrapper, so for n > 1 the wrapper is told only if the
    // walk goes round the ring. For n = 1 the index wraps to 0.
    qv::engine::VertexRingDispose(ring[1 % n]);
    EXPECT_EQ(qv::engine::heap::LiveBlocks(), live) << n;
    ASSERT_EQ(log_.attached.size(), 1u) << n;
    EXPECT_TRUE(log_.unlinked.empty()) << n;  // freed without unlinking
  }
  qv::engine::VertexRingDispose(nullptr);
}

TEST(VertexTest, FlagWords) {
  Vtx v(0, 0, 0), w(0, 0, 0);
  prVertexSetFlags(v, 0x12345);
  EXPECT_EQ(v.p->flags, 0x2345);  // a 16-bit word
  prVertexSetFlags(v, 0xF3);
  // Only bits in the mask 0x801 change: bit 0x1 is cleared because the value lacks it and 0x800 is
  // set, so 0xF3 becomes 0x8F2.
  prVertexSetSomeFlags(v, 0x800, 0x801);
  EXPECT_EQ(v.p->flags, 0x8F2);
  EXPECT_EQ(VertexCopyFlags(w, v), w.p);
  EXPECT_EQ(w.p->flags, 0x8F2);
}

// Each side has its bit: 1 left, 2 right, 4 above, 8 below. Corners add them up, so (-1, 6) gives
// 1 + 4 = 5 and (11, -1) gives 2 + 8 = 10. The tolerance widens the box: with 1, x = -0.5 is
// inside and -1.5 is not.
TEST(VertexTest, InExtentsOutCodes) {
  Extents* e = ExtentsNewEx();
  ExtentsSet(e, 0, 0, 0, 10, 5, 0);
  struct Case {
    double x, y, tol;
    int code;
  } cases[] = {
      {5, 2, 0, 0},     {-1, 2, 0, 1},   {11, 2, 0, 2},      {5, -1, 0, 8},
      {5, 6, 0, 4},     {-1, 6, 0, 5},   {11, -1, 0, 10},    {0, 0, 0, 0},
      {10, 5, 0, 0},    {-0.5, 2, 1, 0}, {10.9, 5.9, 1, 0},  {-1.5, 2, 1, 1},
      // The engine's comparison: a hair beyond the bound is on it.
      {10.00001, 2, 0, 0}, {10.001, 2, 0, 2},
  };
  for (const auto& c : cases) {
    // The height 99 lies far from the box, whose z range is 0 to 0, yet code 0 is still expected:
    // z takes no part.
    Vtx v(c.x, c.y, 99);
    EXPECT_EQ(VertexInExtents(v, e, c.tol), c.code) << c.x << "," << c.y;
    EXPECT_EQ(VertexInExtentsAtAll(v, e, c.tol), c.code == 0) << c.x << "," << c.y;
  }
  ExtentsDispose(&e);
}

TEST(VertexTest, TransformAndCopy) {
  Vtx v(1, 0, 2);
  prVertexSetFlags(v, 0x41);
  EXPECT_EQ(VertexTransform(v, nullptr), v.p);
  EXPECT_EQ(v.p->x, 1.0);
  Vtx off(0, 0, 5);
  Matrix* r = MatrixRotateZEx(nullptr, kPi / 2, nullptr);
  // The turn comes first and the offset after it: (1, 0, 2) becomes (0, 1, 2) and then (0, 1, 7).
  // x is checked with a tolerance because the cosine of a rounded pi / 2 is not exactly zero.
  Matrix* m = MatrixOffsetEx(r, off);
  VertexRecord* c = VertexCopy(v, m);
  EXPECT_NEAR(c->x, 0.0, 1e-15);
  EXPECT_EQ(c->y, 1.0);
  EXPECT_EQ(c->z, 7.0);
  // VertexCopy keeps the flag word, unlike VertexNewFromEx, which starts from the default.
  EXPECT_EQ(c->flags, 0x41);
  EXPECT_EQ(c->owner, nullptr);
  EXPECT_EQ(v.p->x, 1.0);  // the source stays
  VertexTransform(v, m);
  EXPECT_TRUE(VertexEqual(v, c));
  VertexDispose(&c);
  MatrixDispose(&m);
  MatrixDispose(&r);
}

TEST(VertexTest, TransformToPlane) {
  Vtx v(-2, 3, 7);
  Vtx out(0, 0, 0);
  // Without a plane the position is copied, z included.
  EXPECT_EQ(VertexTransformToPlane(v, out, nullptr, 0), 1);
  EXPECT_EQ(out.p->z, 7.0);
  // A plane whose x axis runs along world y.
  Vtx p1(1, 1, 0), p2(1, 2, 0), p3(0, 1, 0);
  // The origin is (1, 1), x runs along world +y and y along world -x. The point (-2, 3) lies (-3,
  // 2) from the origin, which gives x = 2 and y = 3 in the plane.
  Matrix* plane = MatrixPlaneTo(p1, p2, p3);
  EXPECT_EQ(VertexTransformToPlane(v, out, plane, 0), 1);
  EXPECT_NEAR(out.p->x, 2.0, 1e-12);
  EXPECT_NEAR(out.p->y, 3.0, 1e-12);
  // out still held z = 7 from the copy above, so this shows that the projection writes z as 0.
  EXPECT_EQ(out.p->z, 0.0);
  // An offset moves the plane along z, which leaves x and y alone.
  EXPECT_EQ(VertexTransformToPlane(v, out, plane, 2.5), 1);
  EXPECT_NEAR(out.p->x, 2.0, 1e-12);
  EXPECT_NEAR(out.p->y, 3.0, 1e-12);
  MatrixDispose(&plane);
  // A plane seen edge-on: its x and y axes are parallel in x and y.
  Matrix* edge = MatrixRotateXEx(nullptr, kPi / 2, nullptr);
  // The turned y axis points along world z and has no length in x and y, so there is nothing to
  // solve for. The call returns 0 but still fills out with the point's own x and y and a z of 0.
  EXPECT_EQ(VertexTransformToPlane(v, out, edge, 0), 0);
  EXPECT_EQ(out.p->x, -2.0);
  EXPECT_EQ(out.p->y, 3.0);
  EXPECT_EQ(out.p->z, 0.0);
  MatrixDispose(&edge);
}

}  // namespace
