// Matrices: composition order, the builders, bases and planes, the tests.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "core/heap_internal.h"
#include "core/vertex.h"
#include "geometry/matrix.h"
#include "geometry_test_util.h"

namespace {

using geomtest::Mat;
using geomtest::Vtx;

constexpr double kPi = 3.14159265358979323846;

struct P {
  double x, y, z;
};

// The vertex is a fresh copy of p and is transformed in place, so the same P can be mapped through
// several matrices.
P Map(const Matrix* m, P p) {
  Vtx v(p.x, p.y, p.z);
  VertexTransform(v, m);
  return {v.p->x, v.p->y, v.p->z};
}

// The tolerance is absolute and applies to each coordinate. Callers pass 1e-9 where several
// rotations or products add up rounding.
void ExpectNear(P got, P want, double tol = 1e-12) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

// The images of the origin and the three unit points fix an affine map completely; (3, -2, 5) adds
// a point with all coordinates in play.
void ExpectSameMapping(const Matrix* a, const Matrix* b) {
  for (P p : {P{0, 0, 0}, P{1, 0, 0}, P{0, 1, 0}, P{0, 0, 1}, P{3, -2, 5}})
    ExpectNear(Map(a, p), Map(b, p), 1e-9);
}

// A new matrix is zero even in m[3][3], so it has to be filled before it can map anything. A null
// matrix, by contrast, counts as the identity.
TEST(MatrixTest, NewIsAllZerosSingleIsIdentity) {
  Mat z(MatrixNewEx());
  ASSERT_NE(z.p, nullptr);
  for (auto& row : z.p->m)
    for (double e : row) EXPECT_EQ(e, 0.0);
  EXPECT_EQ(MatrixIsIdentity(z), 0);
  Mat i(MatrixSingle());
  EXPECT_EQ(MatrixIsIdentity(i), 1);
  EXPECT_EQ(MatrixIsIdentity(nullptr), 1);
  Mat c(MatrixCopyEx(i));
  EXPECT_EQ(MatrixEqual(c, i), 1);
  EXPECT_EQ(MatrixCopyEx(nullptr), nullptr);
  // A raw pointer is used here because MatrixDispose takes its address and sets it to null. That
  // is what makes the second call harmless: it finds null and still returns 0.
  Matrix* h = MatrixSingle();
  EXPECT_EQ(MatrixDispose(&h), 0);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(MatrixDispose(&h), 0);
}

TEST(MatrixTest, MultiplyAppliesSecondThenFirst) {
  Vtx off(1, 0, 0);
  Mat a(MatrixOffsetEx(nullptr, off));
  Mat b(MatrixRotateZEx(nullptr, kPi / 2, nullptr));
  Mat ab(MatrixMatrixMultiplyEx(a, b));
  ExpectNear(Map(ab, {1, 0, 0}), {1, 1, 0});  // rotated to (0, 1, 0), then moved
  Mat ba(MatrixMatrixMultiplyEx(b, a));
  ExpectNear(Map(ba, {1, 0, 0}), {0, 2, 0});  // moved to (2, 0, 0), then rotated
  // With one operand null the product equals the other operand but is a separate matrix, as the
  // pointer check below shows. With both null there is nothing to copy and the result is null, not
  // an identity.
  Mat only_a(MatrixMatrixMultiplyEx(a, nullptr));
  Mat only_b(MatrixMatrixMultiplyEx(nullptr, b));
  EXPECT_EQ(MatrixEqual(only_a, a), 1);
  EXPECT_EQ(MatrixEqual(only_b, b), 1);
  EXPECT_NE(only_a.p, a.p);
  EXPECT_EQ(MatrixMatrixMultiplyEx(nullptr, nullptr), nullptr);
  // The worked case: rotate by a quarter turn, then move by (1, 0, 0).
  Mat r(MatrixRotateZEx(nullptr, kPi / 2, nullptr));
  Mat ro(MatrixOffsetEx(r, off));
  ExpectNear(Map(ro, {1, 0, 0}), {1, 1, 0});
}

// Every builder given a matrix m returns m followed by its own operation.
TEST(MatrixTest, EveryBuilderAppliesTheGivenMatrixFirst) {
  Vtx v(1, 2, 3), f(2, -1, 0.5), c(1, 1, 1), b(0.5, 0, 2);
  Vtx t(4, 5, 6);
  // m0 turns about y and then moves, so it does not commute with the operations in the table. A
  // builder that applied its own operation before the given matrix would map the sample points
  // elsewhere.
  Mat m0r(MatrixRotateYEx(nullptr, 0.7, nullptr));
  Mat m0(MatrixOffsetEx(m0r, t));
  using Builder = std::function<Matrix*(const Matrix*)>;
  struct Case {
    const char* name;
    Builder build;
  } cases[] = {
      {"offset", [&](const Matrix* m) { return MatrixOffsetEx(m, v); }},
      {"scale", [&](const Matrix* m) { return MatrixScaleEx(m, f, nullptr); }},
      {"scale about", [&](const Matrix* m) { return MatrixScaleEx(m, f, c); }},
      {"rotate x", [&](const Matrix* m) { return MatrixRotateXEx(m, 0.3, c); }},
      {"rotate y", [&](const Matrix* m) { return MatrixRotateYEx(m, -1.1, b); }},
      {"rotate z", [&](const Matrix* m) { return MatrixRotateZEx(m, 2.0, nullptr); }},
      {"rotate letter", [&](const Matrix* m) { return MatrixRotateEx(m, 'z', 2.0, c); }},
  };
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.name);
    // Built from null, op is the bare operation. Mapping by m0 and then by op is therefore the
    // reference for the matrix built on m0.
    Mat op(cs.build(nullptr));
    Mat built(cs.build(m0));
    for (P p : {P{0, 0, 0}, P{1, 0, 0}, P{-2, 3, 1}}) ExpectNear(Map(built, p), Map(op, Map(m0, p)), 1e-9);
  }
}

TEST(MatrixTest, RotationsAboutCentresAndExactAngles) {
  Vtx c(1, 1, 0);
  Mat r(MatrixRotateZEx(nullptr, kPi / 2, c));
  // Relative to the centre the point is (1, 0, 0); a quarter turn makes it (0, 1, 0), and adding
  // the centre back gives (1, 2, 0).
  ExpectNear(Map(r, {2, 1, 0}), {1, 2, 0});
  // Cosine exactly -1 at +-pi, sine exactly +-1 at +-pi/2.
  for (double a : {kPi, -kPi}) {
    Mat h(MatrixRotateZEx(nullptr, a, nullptr));
    P p = Map(h, {1, 0, 0});
    // Exact comparison is intended for the cosine. The sine of the double nearest pi is about
    // 1.2e-16 rather than 0, so y gets a small tolerance instead.
    EXPECT_EQ(p.x, -1.0) << a;
    EXPECT_EQ(h.p->m[1][1], -1.0) << a;
    EXPECT_NEAR(p.y, 0.0, 1e-15);
  }
  Mat q(MatrixRotateZEx(nullptr, kPi / 2, nullptr));
  EXPECT_EQ(Map(q, {1, 0, 0}).y, 1.0);
  Mat mq(MatrixRotateZEx(nullptr, -kPi / 2, nullptr));
  EXPECT_EQ(Map(mq, {1, 0, 0}).y, -1.0);
  // Axis letters: upper or lower case y and z, everything else is x.
  struct Case {
    int32_t letter;
    P in, out;
  } cases[] = {
      {'q', {0, 1, 0}, {0, 0, 1}}, {'X', {0, 1, 0}, {0, 0, 1}}, {0, {0, 0, 1}, {0, -1, 0}},
      {'y', {0, 0, 1}, {1, 0, 0}}, {'Y', {1, 0, 0}, {0, 0, -1}}, {'z', {1, 0, 0}, {0, 1, 0}},
      {'Z', {0, 1, 0}, {-1, 0, 0}},
  };
  for (const auto& cs : cases) {
    Mat m(MatrixRotateEx(nullptr, cs.letter, kPi / 2, nullptr));
    SCOPED_TRACE(cs.letter);
    ExpectNear(Map(m, cs.in), cs.out);
  }
  Mat rx(MatrixRotateXEx(nullptr, kPi / 2, nullptr));
  Mat rq(MatrixRotateEx(nullptr, 'q', kPi / 2, nullptr));
  EXPECT_EQ(MatrixEqual(rx, rq), 1);
}

TEST(MatrixTest, ScaleAndOffsetScaleRotate) {
  Vtx f(2, 3, 4), c(1, 1, 1);
  Mat s(MatrixScaleEx(nullptr, f, c));
  ExpectNear(Map(s, {1, 1, 1}), {1, 1, 1});
  // Each coordinate lies 1 from the centre, so the factors 2, 3 and 4 give 1 + 2, 1 + 3 and 1 + 4.
  ExpectNear(Map(s, {2, 2, 2}), {3, 4, 5});
  Mat s0(MatrixScaleEx(nullptr, f, nullptr));
  ExpectNear(Map(s0, {1, 1, 1}), {2, 3, 4});
  // Scale and turn about B, then move by V.
  Vtx b(1, 1, 0), v(10, 0, 0), ff(2, 2, 1);
  Mat osr(MatrixNewOSRzEx(b, v, ff, kPi / 2));
  // Relative to B the point is (1, 0, 0). Scaling gives (2, 0, 0), the turn (0, 2, 0), adding B
  // (1, 3, 0) and the move (11, 3, 0).
  ExpectNear(Map(osr, {2, 1, 0}), {11, 3, 0});
  ExpectNear(Map(osr, {1, 1, 7}), {11, 1, 7});
}

TEST(MatrixTest, SetAndOrthoInvert) {
  Vtx o(1, 2, 3), x(2, 2, 3), y(1, 3, 3), z(1, 2, 4);
  Mat m(MatrixNewEx());
  // The matrix starts as all zeros, so the checks on the last column show that MatrixSet fills
  // that column too and not just the axes and the origin.
  MatrixSet(m, o, x, y, z);
  EXPECT_EQ(MatrixIsOffsetZ(m), 0);
  ExpectNear(Map(m, {0, 0, 0}), {1, 2, 3});
  EXPECT_EQ(m.p->m[3][3], 1.0);
  EXPECT_EQ(m.p->m[0][3], 0.0);
  Vtx t(5, -2, 7);
  // A turn about an axis followed by a move keeps lengths and angles, which is the kind of matrix
  // the orthogonal inverse is meant for.
  Mat r(MatrixRotateAxis(o, x, 0.9));
  Mat rt(MatrixOffsetEx(r, t));
  Mat inv(MatrixOrthoInvertEx(rt));
  // The second operand acts first, so this applies rt and then its inverse.
  Mat round(MatrixMatrixMultiplyEx(inv, rt));
  Mat id(MatrixSingle());
  ExpectSameMapping(round, id);
  EXPECT_EQ(MatrixIsIdentity(round), 1);
  Mat none(MatrixOrthoInvertEx(nullptr));
  EXPECT_EQ(MatrixIsIdentity(none), 1);
  // MatrixIsIdentity also returns 1 for null, so only this check proves that a real matrix came
  // back.
  EXPECT_NE(none.p, nullptr);
}

TEST(MatrixTest, BasisToAndDegenerateBases) {
  Vtx o(5, 0, 0), x(7, 0, 0), y(5, 3, 0), z(5, 0, 4);
  Mat m(MatrixBasisTo(o, x, y, z));
  // The axis points lie 2, 3 and 4 from the origin, yet the result is (2, 3, 4) and not (1, 1, 1):
  // the axes give directions only, and distances are kept.
  ExpectNear(Map(m, {7, 3, 4}), {2, 3, 4});
  // A z axis point equal to the origin: the cross product stands in.
  Mat mz(MatrixBasisTo(o, x, y, o));
  ExpectNear(Map(mz, {7, 3, 4}), {2, 3, 4});
  Mat mx(MatrixBasisTo(o, o, y, z));
  ExpectNear(Map(mx, {7, 3, 4}), {2, 3, 4});
  // Degenerate bases give the identity: two axes missing, axes too short
  // for the absolute determinant bound, or all in one plane.
  Vtx tiny_x(5.001, 0, 0), tiny_y(5, 0.001, 0), tiny_z(5, 0, 0.001);
  // Relative to o this is (1, 3, 0), half the x axis plus the y axis, so the three axes span no
  // volume.
  Vtx flat(6, 3, 0);
  struct Case {
    const char* name;
    VertexRecord *o, *x, *y, *z;
  } cases[] = {
      {"two axes missing", o, o, o, z},
      {"0.001 long", o, tiny_x, tiny_y, tiny_z},
      {"coplanar", o, x, y, flat},
  };
  for (const auto& c : cases) {
    Mat d(MatrixBasisTo(c.o, c.x, c.y, c.z));
    EXPECT_EQ(MatrixIsIdentity(d), 1) << c.name;
    Mat fm(MatrixBasisFm(c.o, c.x, c.y, c.z));
    EXPECT_EQ(MatrixIsIdentity(fm), 1) << c.name;
  }
  Mat plane(MatrixPlaneTo(o, o, x));
  EXPECT_EQ(MatrixIsIdentity(plane), 1);
}

TEST(MatrixTest, BasisFmBasis1ToBasis2AndPlaneTo) {
  // A rotated, moved orthonormal basis: BasisFm undoes BasisTo.
  Vtx o(1, 2, 3), x(1, 4, 3), y(-1, 2, 3), z(1, 2, 3.5);
  Mat to(MatrixBasisTo(o, x, y, z));
  Mat fm(MatrixBasisFm(o, x, y, z));
  ExpectNear(Map(to, {1, 3, 3}), {1, 0, 0});
  ExpectNear(Map(fm, {1, 0, 0}), {1, 3, 3});
  ExpectNear(Map(fm, Map(to, {7, -8, 9})), {7, -8, 9}, 1e-9);

  Vtx wo(0, 0, 0), wx(1, 0, 0), wy(0, 1, 0), wz(0, 0, 1);
  Vtx o2(10, 0, 0), x2(12, 0, 0), y2(10, 3, 0), z2(10, 0, 4);
  // With the last argument 0 the coordinates carry over unchanged, so (1, 1, 1) lands at 10 + 1,
  // 1, 1. With 1 each is multiplied by the ratio of the axis lengths, here 2, 3 and 4.
  Mat plain(MatrixBasis1ToBasis2(wo, wx, wy, wz, o2, x2, y2, z2, 0));
  ExpectNear(Map(plain, {1, 1, 1}), {11, 1, 1});
  Mat scaled(MatrixBasis1ToBasis2(wo, wx, wy, wz, o2, x2, y2, z2, 1));
  ExpectNear(Map(scaled, {1, 1, 1}), {12, 3, 4});
  // A ratio whose denominator is degenerate is 1.
  Mat deg(MatrixBasis1ToBasis2(wo, wx, wy, wo, o2, x2, y2, z2, 1));
  ExpectNear(Map(deg, {0, 0, 1}), {10, 0, 1});

  Vtx p1(0, 0, 5), p2(1, 0, 5), p3(0, 1, 5);
  Mat pl(MatrixPlaneTo(p1, p2, p3));
  ExpectNear(Map(pl, {2, 3, 0}), {2, 3, 5});
  Vtx q1(1, 1, 0), q2(1, 2, 0), q3(0, 1, 0);
  Mat ql(MatrixPlaneTo(q1, q2, q3));
  // The first point is the origin, the second sets x along (0, 1, 0) and the third y along (-1, 0,
  // 0). So (2, 3, 1) becomes (1 - 3, 1 + 2, 1).
  ExpectNear(Map(ql, {2, 3, 1}), {-2, 3, 1});
}

TEST(MatrixTest, RotateAxisIsRightHanded) {
  Vtx a(1, 1, 0), b(1, 1, 5), xa(0, 0, 0), xb(3, 0, 0);
  Mat r(MatrixRotateAxis(a, b, kPi / 2));
  ASSERT_NE(r.p, nullptr);
  ExpectNear(Map(r, {2, 1, 7}), {1, 2, 7}, 1e-9);
  // Swapping the two points reverses the axis and with it the sense of the turn.
  Mat back(MatrixRotateAxis(b, a, kPi / 2));
  ExpectNear(Map(back, {2, 1, 7}), {1, 0, 7}, 1e-9);
  Mat rx(MatrixRotateAxis(xa, xb, kPi / 2));
  ExpectNear(Map(rx, {0, 1, 0}), {0, 0, 1}, 1e-9);
  Vtx d1(1, 2, 3), d2(-2, 0.5, 4);
  Mat skew(MatrixRotateAxis(d1, d2, 1.3));
  ExpectNear(Map(skew, {1, 2, 3}), {1, 2, 3}, 1e-9);  // points on the axis stay
  ExpectNear(Map(skew, {-2, 0.5, 4}), {-2, 0.5, 4}, 1e-9);
  EXPECT_EQ(MatrixIsOrtho(skew), 1);
  // Points only 5e-8 apart give no usable axis. The result is then null, unlike the basis
  // builders, which fall back to an identity matrix.
  Vtx near(1, 1, 5e-8);
  EXPECT_EQ(MatrixRotateAxis(a, near, 1.0), nullptr);
}

TEST(MatrixTest, RotateVector1ToVector2) {
  Vtx c(1, 1, 0), p1(2, 1, 0), p2(1, 3, 0);
  Mat r(MatrixRotateVector1ToVector2(c, p1, p2));
  // The arms are 1 and 2 long, but only their directions count: p1 lands at (1, 2, 0), one unit
  // from the centre, and not on p2.
  ExpectNear(Map(r, {2, 1, 0}), {1, 2, 0}, 1e-9);
  ExpectNear(Map(r, {1, 1, 0}), {1, 1, 0}, 1e-9);
  Vtx c3(0, 0, 0), a3(1, 0, 0), b3(0, 0, 2);
  Mat r3(MatrixRotateVector1ToVector2(c3, a3, b3));
  ExpectNear(Map(r3, {1, 0, 0}), {0, 0, 1}, 1e-9);
  // Collinear points, also opposite ones, and equal points: identity.
  Vtx on(3, 1, 0), opposite(-4, 1, 0);
  for (auto [x, y] : {std::pair{p1.p, on.p}, std::pair{p1.p, opposite.p}, std::pair{p1.p, p1.p},
                      std::pair{c.p, p2.p}}) {
    Mat m(MatrixRotateVector1ToVector2(c, x, y));
    EXPECT_EQ(MatrixIsIdentity(m), 1);
  }
}

TEST(MatrixTest, Predicates) {
  Vtx s2(2, 2, 2), sm(-1, -1, -1), s223(2, 2, 3), z5(0, 0, 5), x1(1, 0, 0);
  Mat id(MatrixSingle()), zero(MatrixNewEx());
  Mat scale2(MatrixScaleEx(nullptr, s2, nullptr)), scale_m(MatrixScaleEx(nullptr, sm, nullptr));
  Mat scale223(MatrixScaleEx(nullptr, s223, nullptr));
  Mat offz(MatrixOffsetEx(nullptr, z5)), offx(MatrixOffsetEx(nullptr, x1));
  Mat rot(MatrixRotateZEx(nullptr, 0.1, nullptr));
  Mat moved_scale(MatrixOffsetEx(scale2, x1));
  Mat shear(MatrixSingle());
  // The second row is (0.6, 0.8, 0), of length 1 but not perpendicular to the first. The table
  // expects 1 from MatrixIsOrtho for it, so that result does not prove the axes perpendicular.
  shear.p->m[1][0] = 0.6;
  shear.p->m[1][1] = 0.8;
  struct Case {
    const char* name;
    const Matrix* m;
    // An even positive scale does not count as rotated, while an uneven or negative one does. A
    // pure move changes neither the rotated nor the ortho answer.
    int identity, offset_z, rotated, ortho;
  } cases[] = {
      {"none", nullptr, 1, 1, 0, 1},         {"identity", id, 1, 1, 0, 1},
      {"zero", zero, 0, 0, 1, 0},            {"scale 2", scale2, 0, 0, 0, 0},
      {"scale -1", scale_m, 0, 0, 1, 1},     {"scale 2 2 3", scale223, 0, 0, 1, 0},
      {"offset z", offz, 0, 1, 0, 1},        {"offset x", offx, 0, 0, 0, 1},
      {"rotation", rot, 0, 0, 1, 1},         {"moved scale", moved_scale, 0, 0, 0, 0},
      {"unit shear", shear, 0, 0, 1, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatrixIsIdentity(c.m), c.identity) << c.name;
    EXPECT_EQ(MatrixIsOffsetZ(c.m), c.offset_z) << c.name;
    EXPECT_EQ(MatrixIsRotated(c.m), c.rotated) << c.name;
    EXPECT_EQ(MatrixIsOrtho(c.m), c.ortho) << c.name;
  }
  // Near-identity within the element tolerances.
  Mat near(MatrixSingle());
  // Deviations of 1e-6 on the diagonal and 1e-8 in the offset pass; 1e-4 in the corner element
  // does not.
  near.p->m[0][0] = 1.000001;
  near.p->m[3][1] = 1e-8;
  EXPECT_EQ(MatrixIsIdentity(near), 1);
  near.p->m[3][3] = 1.0001;
  EXPECT_EQ(MatrixIsIdentity(near), 0);

  EXPECT_EQ(MatrixEqual(nullptr, nullptr), 1);
  // Equality keeps null and the identity apart, although MatrixIsIdentity accepts both.
  EXPECT_EQ(MatrixEqual(nullptr, id), 0);
  EXPECT_EQ(MatrixEqual(id, nullptr), 0);
  Mat close(MatrixSingle());
  close.p->m[2][2] = 1.000005;
  EXPECT_EQ(MatrixEqual(id, close), 1);
  close.p->m[2][2] = 1.001;
  EXPECT_EQ(MatrixEqual(id, close), 0);

  // Relative to o the axes are (1, 0, 0), (0, 2, 0) and (0, 0, -1): neither unequal lengths nor a
  // left-handed order matters, only the right angles. Replacing b by d puts an axis at 45 degrees
  // to the first.
  Vtx o(1, 1, 1), a(2, 1, 1), b(1, 3, 1), c(1, 1, 0), d(2, 2, 1);
  EXPECT_EQ(IsOrtoBasis(o, a, b, c), 1);
  EXPECT_EQ(IsOrtoBasis(o, a, d, c), 0);
  EXPECT_EQ(IsOrtoBasis(o, o, o, o), 1);  // unnormalised: zero axes are perpendicular
}

TEST(MatrixTest, ScaleXY) {
  using qv::engine::MatrixGetScaleXY;
  EXPECT_EQ(MatrixGetScaleXY(nullptr), 1.0);
  Vtx s3(3, 3, 1), s23(2, 3, 1);
  Mat r(MatrixRotateZEx(nullptr, 0.6, nullptr));
  Mat rs(MatrixScaleEx(r, s3, nullptr));
  EXPECT_NEAR(MatrixGetScaleXY(rs), 3.0, 1e-12);
  Mat uneven(MatrixScaleEx(nullptr, s23, nullptr));
  // 0 means that x and y share no common scale, so a caller has to test for it before dividing. A
  // tilt about x gives it too, since the y axis no longer lies in the plane.
  EXPECT_EQ(MatrixGetScaleXY(uneven), 0.0);
  Mat tilt(MatrixRotateXEx(nullptr, 0.2, nullptr));
  EXPECT_EQ(MatrixGetScaleXY(tilt), 0.0);
}

TEST(MatrixTest, AllocationFailureGivesNoMatrix) {
  Vtx v(1, 2, 3);
  Mat base(MatrixSingle());
  std::vector<std::function<Matrix*()>> builders = {
      [] { return MatrixNewEx(); },
      [] { return MatrixSingle(); },
      [&] { return MatrixCopyEx(base); },
      [&] { return MatrixOffsetEx(base, v); },
      [&] { return MatrixRotateZEx(base, 1.0, v); },
      [&] { return MatrixBasisTo(v, v, v, v); },
  };
  for (size_t i = 0; i < builders.size(); ++i) {
    MODLXResult(1);
    // The failure is armed anew for each builder, after base and v exist, so that it strikes
    // inside the builder.
    qv::engine::heap::FailAllocation(1);
    EXPECT_EQ(builders[i](), nullptr) << i;
    EXPECT_EQ(MODLXResult(1), 1) << i;
  }
}

}  // namespace
