// Coordinate systems: the plain conversions, their round trips, and the
// locked cursor conversion with its table of locks in a top and a front
// view.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/vertex.h"
#include "geometry/matrix.h"
#include "geometry_test_util.h"
#include "modlx40.h"
#include "win/ui.h"

namespace {

using geomtest::Mat;
using geomtest::Vtx;

constexpr double kPi = 3.14159265358979323846;

void ExpectAt(const VertexRecord* v, double x, double y, double z, double tol = 1e-9) {
  EXPECT_NEAR(v->x, x, tol);
  EXPECT_NEAR(v->y, y, tol);
  EXPECT_NEAR(v->z, z, tol);
}

// A viewport of 200 by 100 pixels showing (0, 0) to (20, 10): 10 pixels per
// unit, world y upwards.
struct View {
  Viewport* v = ViewportNewEx();
  View() {
    RECT r{0, 0, 200, 100};
    ViewportSetRect(v, &r);
    ViewportSetExtentsEx(v, 0, 0, 0, 20, 10, 0, 0);
  }
  ~View() { ViewportDispose(&v); }
  View(const View&) = delete;
  View& operator=(const View&) = delete;
};

TEST(CSystem, WorkPlaneConversionsCopyThePoint) {
  DrawingRecord* d = DrawingNewEx(nullptr, nullptr);
  Mat offset(MatrixSingle());
  offset.p->m[3][0] = 5;  // a matrix that would move the point: not used
  Vtx in(1, 2, 3), out(0, 0, 0);
  for (DrawingRecord* drawing : {static_cast<DrawingRecord*>(nullptr), d}) {
    for (const Matrix* m : {static_cast<const Matrix*>(nullptr), static_cast<const Matrix*>(offset)}) {
      VertexSet(out, 0, 0, 0);
      EXPECT_EQ(WorkPlaneToWorld(drawing, in, out, m), 1);
      ExpectAt(out, 1, 2, 3);
      VertexSet(out, 0, 0, 0);
      EXPECT_EQ(WorldToWorkPlane(drawing, in, out, m), 1);
      ExpectAt(out, 1, 2, 3);
    }
  }
  DrawingDispose(&d);
}

TEST(CSystem, UserToViewportWithoutMatricesCopies) {
  View view;
  Vtx in(1.5, -2, 7), out(0, 0, 0);
  EXPECT_EQ(CSystemUserToViewport(view.v, nullptr, in, out), 1);
  ExpectAt(out, 1.5, -2, 7);
  VertexSet(out, 0, 0, 0);
  EXPECT_EQ(CSystemUserToViewportEx(nullptr, nullptr, in, out), 1);
  ExpectAt(out, 1.5, -2, 7);
  VertexSet(out, 0, 0, 0);
  EXPECT_EQ(CSystemViewportToUser(view.v, nullptr, in, out), 1);
  ExpectAt(out, 1.5, -2, 7);
}

TEST(CSystem, UserToViewportAppliesUserThenViewport) {
  View view;
  Vtx shift(10, 0, 0);
  Mat user(MatrixOffsetEx(nullptr, shift));
  ViewportSetMatrix(view.v, MatrixRotateZEx(nullptr, kPi / 2, nullptr));
  Vtx in(1, 0, 0), out(0, 0, 0);
  EXPECT_EQ(CSystemUserToViewport(view.v, user, in, out), 1);
  ExpectAt(out, 0, 11, 0);  // moved to (11, 0, 0), then turned onto the y axis
}

// Rotations plus translations: ViewportToUser undoes UserToViewport.
TEST(CSystem, ViewportToUserUndoesUserToViewport) {
  Vtx c(1, 2, 3), move(4, -5, 6);
  Mat turn(MatrixRotateZEx(nullptr, 2.0, nullptr));
  struct Case {
    Matrix* user;
    Matrix* view;
  };
  std::vector<Case> cases = {
      {MatrixRotateXEx(nullptr, 0.3, c), nullptr},
      {nullptr, MatrixRotateYEx(nullptr, -1.1, c)},
      {MatrixOffsetEx(turn, move), MatrixRotateXEx(nullptr, 0.7, c)},
  };
  for (const Case& k : cases) {
    View view;
    ViewportSetMatrix(view.v, k.view);  // owned from here on
    Mat user(k.user);
    Vtx p(0.25, -3, 8), there(0, 0, 0), back(0, 0, 0);
    EXPECT_EQ(CSystemUserToViewport(view.v, user, p, there), 1);
    EXPECT_EQ(CSystemViewportToUser(view.v, user, there, back), 1);
    ExpectAt(back, 0.25, -3, 8, 1e-9);
  }
}

TEST(CSystem, WorldAndDeviceRoundTrip) {
  View view;
  Vtx w(3, 4, 5), dev(0, 0, 0), back(0, 0, 0);
  CSystemWorldToViewportDC(view.v, w, dev);
  ExpectAt(dev, 30, 60, 0);  // 10 pixels per unit, y down from the top at 10
  EXPECT_EQ(CSystemViewportDCToWorld(view.v, dev, back), 0);
  ExpectAt(back, 3, 4, 0);

  Vtx c(0, 0, 0);
  ViewportSetMatrix(view.v, MatrixRotateZEx(nullptr, kPi / 2, c));
  CSystemWorldToViewportDC(view.v, w, dev);  // (3, 4) turns to (-4, 3)
  ExpectAt(dev, -40, 70, 0);
  EXPECT_EQ(CSystemViewportDCToWorld(view.v, dev, back), 0);
  ExpectAt(back, 3, 4, 0);
}

struct LockCase {
  uint16_t locks;
  int32_t result;
  bool beep;
  double x, y, z;  // the expected point (when the result is 1 or a beep)
};

class LockedConversion : public ::testing::Test {
 protected:
  void SetUp() override { qv::win::ClearRecorded(); }
  void Check(const View& view, const LockCase& k, const Matrix* user = nullptr) {
    SCOPED_TRACE(testing::Message() << "locks " << k.locks);
    Vtx anchor(1, 2, 5), cursor(3, 4, 9), out(0, 0, 0);
    qv::win::ClearRecorded();
    EXPECT_EQ(CSystemViewportToUserEx(view.v, user, k.locks, anchor, cursor, out), k.result);
    const auto& beeps = qv::win::RecordedBeeps();
    if (k.beep) {
      ASSERT_EQ(beeps.size(), 1u);
      EXPECT_EQ(beeps[0], MB_ICONWARNING);
    } else {
      EXPECT_TRUE(beeps.empty());
    }
    if (k.result == 1 || k.beep) ExpectAt(out, k.x, k.y, k.z);
  }
};

// Top view (no view matrix): the user z axis is seen end-on, the x and y
// planes edge-on.
TEST_F(LockedConversion, TopView) {
  View view;
  const LockCase cases[] = {
      {0, 1, false, 3, 4, 5},      // on the plane z = anchor z
      {4, 1, false, 3, 4, 5},      // z locked: the same plane
      {2, 0, false, 0, 0, 0},      // plane y = 2 seen edge-on
      {1, 0, false, 0, 0, 0},      // plane x = 1 seen edge-on
      {3, 0, true, 1, 2, 0},       // x and y: the z line end-on
      {5, 1, false, 1, 4, 5},      // x and z: along y
      {6, 1, false, 3, 2, 5},      // y and z: along x
      {7, 1, false, 1, 2, 5},      // all three: the anchor
      {0xFFF8, 1, false, 3, 4, 5}, // bits above the three are ignored
  };
  for (const LockCase& k : cases) Check(view, k);
}

// Front view: turned about x by 90 degrees, so viewport (x, y) shows user
// (x, -z) and the user y axis points away from the viewer.
TEST_F(LockedConversion, FrontView) {
  View view;
  ViewportSetMatrix(view.v, MatrixRotateXEx(nullptr, kPi / 2, nullptr));
  const LockCase cases[] = {
      {0, 0, false, 0, 0, 0},    // plane z = 5 seen edge-on
      {2, 1, false, 3, 2, -4},   // plane y = 2
      {1, 0, false, 0, 0, 0},    // plane x = 1 seen edge-on
      {3, 1, false, 1, 2, -4},   // x and y: along z
      {5, 0, true, 1, 0, 5},     // x and z: the y line end-on
      {6, 1, false, 3, 2, 5},    // y and z: along x
      {7, 1, false, 1, 2, 5},
  };
  for (const LockCase& k : cases) Check(view, k);
}

// With a user matrix the result is in user coordinates: mapped back it lies
// under the cursor, with the locked coordinate from the anchor.
TEST_F(LockedConversion, UserSystemInATopView) {
  View view;
  Vtx move(10, 20, 1);
  Mat turn(MatrixRotateZEx(nullptr, kPi / 6, nullptr));
  Mat user(MatrixOffsetEx(turn, move));
  for (uint16_t locks : {0, 4}) {
    Vtx anchor(1, 2, 5), cursor(3, 4, 9), out(0, 0, 0), seen(0, 0, 0);
    ASSERT_EQ(CSystemViewportToUserEx(view.v, user, locks, anchor, cursor, out), 1);
    EXPECT_NEAR(out.p->z, 5, 1e-9);
    CSystemUserToViewport(view.v, user, out, seen);
    EXPECT_NEAR(seen.p->x, 3, 1e-9);
    EXPECT_NEAR(seen.p->y, 4, 1e-9);
  }
  // Along the user x axis (y and z locked), the cursor is projected.
  Vtx anchor(1, 2, 5), cursor(3, 4, 9), out(0, 0, 0), seen(0, 0, 0);
  ASSERT_EQ(CSystemViewportToUserEx(view.v, user, 6, anchor, cursor, out), 1);
  EXPECT_NEAR(out.p->y, 2, 1e-12);
  EXPECT_NEAR(out.p->z, 5, 1e-12);
  CSystemUserToViewport(view.v, user, out, seen);
  // The step from the projected point to the cursor is across the axis.
  const double ax = std::cos(kPi / 6), ay = std::sin(kPi / 6);
  EXPECT_NEAR((3 - seen.p->x) * ax + (4 - seen.p->y) * ay, 0, 1e-9);
}

TEST_F(LockedConversion, InputsMayBeTheOutVertex) {
  View view;
  Vtx anchor(1, 2, 5), p(3, 4, 9);
  ASSERT_EQ(CSystemViewportToUserEx(view.v, nullptr, 0, anchor, p, p), 1);
  ExpectAt(p, 3, 4, 5);
  Vtx a(1, 2, 5), cursor(3, 4, 9);
  ASSERT_EQ(CSystemViewportToUserEx(view.v, nullptr, 6, a, cursor, a), 1);
  ExpectAt(a, 3, 2, 5);
}

}  // namespace
