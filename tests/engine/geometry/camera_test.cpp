// Cameras: re-orthonormalisation and reset, moves and turns, the view
// matrix and back.
#include <gtest/gtest.h>

#include <cmath>

#include "core/heap_internal.h"
#include "core/vertex.h"
#include "geometry/camera.h"
#include "geometry_test_util.h"

namespace {

using geomtest::Mat;
using geomtest::Vtx;

constexpr double kPi = 3.14159265358979323846;

struct P {
  double x, y, z;
};

struct Cam {
  Camera* p;
  explicit Cam(Camera* c = CameraNewEx()) : p(c) {}
  ~Cam() { CameraDispose(&p); }
  Cam(const Cam&) = delete;
  Cam& operator=(const Cam&) = delete;
  operator Camera*() const { return p; }
};

P Eye(const Camera* c) { return {CameraGetPositionX(c), CameraGetPositionY(c), CameraGetPositionZ(c)}; }
P Target(const Camera* c) { return {CameraGetPointX(c), CameraGetPointY(c), CameraGetPointZ(c)}; }
P Up(const Camera* c) { return {CameraGetUpX(c), CameraGetUpY(c), CameraGetUpZ(c)}; }

void ExpectNear(P got, P want, const char* what, double tol = 1e-12) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.z, want.z, tol) << what;
}

void ExpectCamera(const Camera* c, P eye, P target, P up, double tol = 1e-12) {
  ExpectNear(Eye(c), eye, "eye", tol);
  ExpectNear(Target(c), target, "target", tol);
  ExpectNear(Up(c), up, "up", tol);
}

void ExpectDefault(const Camera* c) { ExpectCamera(c, {0, 0, 1}, {0, 0, 0}, {0, 1, 0}); }

P Map(const Matrix* m, P p) {
  Vtx v(p.x, p.y, p.z);
  VertexTransform(v, m);
  return {v.p->x, v.p->y, v.p->z};
}

int32_t Set(Camera* c, P eye, P target, P up) {
  Vtx e(eye.x, eye.y, eye.z), t(target.x, target.y, target.z), u(up.x, up.y, up.z);
  return CameraSetParameters(c, e, t, u);
}

TEST(CameraTest, NewCopyDispose) {
  int64_t live = qv::engine::heap::LiveBlocks();
  {
    Cam c;
    ExpectDefault(c);
    c.p->projection = 2;
    ASSERT_EQ(Set(c, {1, 2, 3}, {4, 5, 6}, {0, 0, 1}), 1);
    Cam copy(CameraCopyEx(c));
    ExpectCamera(copy, Eye(c), Target(c), Up(c));
    EXPECT_EQ(copy.p->projection, 2);
    Cam other;
    CameraCopyFrom(c, other);
    EXPECT_EQ(other.p->projection, 2);
    ExpectCamera(other, Eye(c), Target(c), Up(c));
    EXPECT_EQ(CameraCopyEx(nullptr), nullptr);
  }
  EXPECT_EQ(qv::engine::heap::LiveBlocks(), live);
  Camera* none = nullptr;
  CameraDispose(&none);
  CameraDispose(nullptr);
  qv::engine::heap::FailAllocation(1);
  EXPECT_EQ(CameraNewEx(), nullptr);
  EXPECT_EQ(MODLXResult(1), MODLX_RESULT_OUT_OF_MEMORY);
}

TEST(CameraTest, SetParametersOrthonormalisesOrResets) {
  struct Case {
    P eye, target, up;
    int32_t result;
    P want_up;  // when accepted
  } cases[] = {
      {{0, 0, 10}, {0, 0, 0}, {0, 2, 2}, 1, {0, 1, 0}},          // tilted up made perpendicular
      {{0, 0, 10}, {0, 0, 0}, {0, 3, 0}, 1, {0, 1, 0}},          // only normalised
      {{5, 0, 0}, {0, 0, 0}, {1, 0, 1}, 1, {0, 0, 1}},
      {{1, 1, 1}, {1, 1, 1}, {0, 1, 0}, 0, {}},                  // eye on the target
      {{0, 0, 10}, {0, 0, 0}, {0, 0, -4}, 0, {}},                // up along the line of sight
      {{0, 0, 10}, {0, 0, 0}, {0, 0, 0}, 0, {}},                 // no up vector
      {{0, 0, 1e-8}, {0, 0, 0}, {0, 1, 0}, 0, {}},               // eye within 1e-7 of the target
  };
  for (const Case& k : cases) {
    Cam c;
    c.p->projection = 1;
    EXPECT_EQ(Set(c, k.eye, k.target, k.up), k.result);
    if (k.result) ExpectCamera(c, k.eye, k.target, k.want_up);
    else ExpectDefault(c);
    EXPECT_EQ(c.p->projection, 1);  // a reset keeps the projection
  }
  Cam c;
  Vtx v(0, 0, 0);
  EXPECT_EQ(CameraSetParameters(c, v, nullptr, v), 0);
  EXPECT_EQ(CameraSetParameters(nullptr, v, v, v), 0);
  ExpectDefault(c);
}

TEST(CameraTest, MovesAlongUpAndRight) {
  Cam c;
  EXPECT_EQ(CameraMoveLeft(c, 2), 1);
  ExpectCamera(c, {2, 0, 1}, {2, 0, 0}, {0, 1, 0});
  EXPECT_EQ(CameraMoveUp(c, -3), 1);
  ExpectCamera(c, {2, -3, 1}, {2, -3, 0}, {0, 1, 0});
  // Looking from +x towards the origin with z up, the viewer's right is +y.
  ASSERT_EQ(Set(c, {10, 0, 0}, {0, 0, 0}, {0, 0, 1}), 1);
  EXPECT_EQ(CameraMoveLeft(c, 1), 1);
  ExpectCamera(c, {10, 1, 0}, {0, 1, 0}, {0, 0, 1});
  // A degenerate up vector refuses the move and changes nothing.
  c.p->up = {0, 0, 0};
  EXPECT_EQ(CameraMoveUp(c, 1), 0);
  EXPECT_EQ(CameraMoveLeft(c, 1), 0);
  ExpectNear(Eye(c), {10, 1, 0}, "eye");
  // A move whose result cannot be made consistent resets.
  Cam bad;
  bad.p->up = {0, 0, 1};  // along the line of sight
  EXPECT_EQ(CameraMoveUp(bad, 1), 0);
  ExpectDefault(bad);
}

TEST(CameraTest, TurnsAndRolls) {
  struct Case {
    int32_t (*op)(Camera*, double);
    double angle;
    P eye, up;
  } cases[] = {
      {CameraTurnLeft, kPi / 2, {1, 0, 0}, {0, 1, 0}},     // orbit about up
      {CameraTurnLeft, -kPi / 2, {-1, 0, 0}, {0, 1, 0}},
      {CameraTurnUp, kPi / 2, {0, -1, 0}, {0, 0, 1}},      // orbit about right (1,0,0)
      {CameraRotateLeft, kPi / 2, {0, 0, 1}, {-1, 0, 0}},  // roll about the view direction
      {CameraRotateLeft, kPi, {0, 0, 1}, {0, -1, 0}},
  };
  for (const Case& k : cases) {
    Cam c;
    EXPECT_EQ(k.op(c, k.angle), 1);
    ExpectCamera(c, k.eye, {0, 0, 0}, k.up, 1e-12);
  }
  // Turning about a target away from the origin keeps the target and the
  // distance to it.
  Cam c;
  ASSERT_EQ(Set(c, {5, 5, 8}, {5, 5, 3}, {0, 1, 0}), 1);
  EXPECT_EQ(CameraTurnLeft(c, kPi / 2), 1);
  ExpectCamera(c, {10, 5, 3}, {5, 5, 3}, {0, 1, 0}, 1e-12);
  // Degenerate axes refuse and change nothing.
  Cam flat;
  flat.p->eye = flat.p->target;
  EXPECT_EQ(CameraRotateLeft(flat, 1), 0);
  EXPECT_EQ(CameraTurnUp(flat, 1), 0);
  ExpectNear(Eye(flat), {0, 0, 0}, "eye");
  flat.p->up = {0, 0, 0};
  EXPECT_EQ(CameraTurnLeft(flat, 1), 0);
}

TEST(CameraTest, ViewMatrix) {
  Cam c;
  Mat m(CameraGetMatrix(c));
  ASSERT_NE(m.p, nullptr);
  ExpectNear(Map(m, {0, 0, 0}), {0, 0, 1}, "target");
  ExpectNear(Map(m, {1, 0, 0}), {-1, 0, 1}, "x");
  ExpectNear(Map(m, {0, 1, 1}), {0, 1, 0}, "eye + up");
  EXPECT_EQ(CameraGetMatrix(nullptr), nullptr);
}

TEST(CameraTest, MatrixRoundTrip) {
  struct Case {
    P eye, target, up;
  } cases[] = {
      {{0, 0, 1}, {0, 0, 0}, {0, 1, 0}},
      {{3, -4, 12}, {1, 2, 3}, {0, 0, 1}},
      {{-7, 2, 0.5}, {10, 20, -30}, {1, 1, 0}},
  };
  for (const Case& k : cases) {
    Cam c;
    ASSERT_EQ(Set(c, k.eye, k.target, k.up), 1);
    Mat m(CameraGetMatrix(c));
    Cam back(CameraFromMatrix(m));
    ASSERT_NE(back.p, nullptr);
    // Same eye and up; the target lies one unit from the eye along the
    // same line of sight.
    ExpectNear(Eye(back), Eye(c), "eye", 1e-9);
    ExpectNear(Up(back), Up(c), "up", 1e-9);
    P d = {k.target.x - k.eye.x, k.target.y - k.eye.y, k.target.z - k.eye.z};
    double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    P one = {k.eye.x + d.x / len, k.eye.y + d.y / len, k.eye.z + d.z / len};
    ExpectNear(Target(back), one, "target", 1e-9);
  }
}

TEST(CameraTest, FromMatrixRefusesScaling) {
  Vtx two(2, 2, 2);
  Mat scale(MatrixScaleEx(nullptr, two, nullptr));
  EXPECT_EQ(CameraFromMatrix(scale), nullptr);
  // A rotation with a translation is accepted.
  Mat rot(MatrixRotateXEx(nullptr, 0.3, nullptr));
  Vtx off(1, 2, 3);
  Mat moved(MatrixOffsetEx(rot, off));
  Cam c(CameraFromMatrix(moved));
  ASSERT_NE(c.p, nullptr);
  double l = std::sqrt(CameraGetUpX(c) * CameraGetUpX(c) + CameraGetUpY(c) * CameraGetUpY(c) +
                       CameraGetUpZ(c) * CameraGetUpZ(c));
  EXPECT_NEAR(l, 1.0, 1e-12);
}

}  // namespace
