// Matrices: the record, products, the builders and the basis changes.
//
// Points are row vectors: p' = p * M, rows 0..2 the images of the unit axes,
// row 3 the translation.  A builder with a leading matrix m returns m * op,
// the transformation that applies m and then op.
#include <cmath>

#include "core/vertex.h"
#include "geometry/matrix.h"
#include "modlx/heap.h"
#include "modlx/numeric.h"

using qv::engine::kGeometryEpsilon;

namespace {

// Builds, combines and tests 4 by 4 matrices for row vectors. The helpers work on plain values,
// and the exported functions turn vertices into V3 values, call a helper and put the result into a
// new record through Publish. The changes of basis rest on BasisTo: BasisFm applies it twice, and
// Basis1ToBasis2 joins the two with an optional scale. The tests at the end compare with
// tolerances and accept a null matrix.
constexpr double kPi = 3.14159265358979323846;

struct V3 {
  double x, y, z;
};

// A missing vertex stands for the origin. Builders that take scale factors therefore test for null
// themselves, since a missing factor must be 1.
V3 Of(const VertexRecord* v) { return v ? V3{v->x, v->y, v->z} : V3{0, 0, 0}; }
V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(V3 a) { return std::sqrt(Dot(a, a)); }

Matrix Zero() { return Matrix{}; }

Matrix Identity() {
  Matrix m{};
  for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0;
  return m;
}

Matrix Translation(V3 t) {
  Matrix m = Identity();
  m.m[3][0] = t.x;
  m.m[3][1] = t.y;
  m.m[3][2] = t.z;
  return m;
}

// a * b: apply a, then b.
Matrix Mul(const Matrix& a, const Matrix& b) {
  // The product is gathered in a local matrix, so a caller may assign it back to one of its
  // operands.
  Matrix r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = 0.0;
      for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

V3 Apply(const Matrix& m, V3 p) {
  auto q = qv::engine::TransformPoint(&m, p.x, p.y, p.z);
  return {q.x, q.y, q.z};
}

// The record is newly allocated and belongs to the caller, who releases it with MatrixDispose. The
// result is null when the allocation fails.
Matrix* Publish(const Matrix& value) {
  auto* m = static_cast<Matrix*>(MODLXNewEx(sizeof(Matrix)));
  if (m) *m = value;
  return m;
}

// The builders' composition: the given matrix (when any), then op.
Matrix* Follow(const Matrix* m, const Matrix& op) { return Publish(m ? Mul(*m, op) : op); }

Matrix RotationAbout(int32_t axis, double angle, V3 centre) {
  // A letter other than Y or Z in either case turns about X.
  int a = (axis == 'Y' || axis == 'y') ? 1 : (axis == 'Z' || axis == 'z') ? 2 : 0;
  // Taking the other two axes in cyclic order gives the three axes the same sense of turn. For Z
  // they are x and y, so a positive angle turns x towards y.
  int i = (a + 1) % 3, j = (i + 1) % 3;
  // Exact values where the turn is a half or a quarter, so that right
  // angles stay exact.
  double c = (angle == kPi || angle == -kPi) ? -1.0 : std::cos(angle);
  double s = angle == kPi / 2 ? 1.0 : angle == -kPi / 2 ? -1.0 : std::sin(angle);
  Matrix r = Zero();
  r.m[a][a] = 1.0;
  r.m[3][3] = 1.0;
  r.m[i][i] = c;
  r.m[j][j] = c;
  r.m[i][j] = s;
  r.m[j][i] = -s;
  // Row 3 = C - C * R, so that the centre stays where it is.
  const double cv[3] = {centre.x, centre.y, centre.z};
  // For a quarter turn about Z with the centre (2,0,0), row 3 becomes (2,-2,0). The centre itself
  // goes to (0,2) by the turn and back to (2,0) by the offset.
  for (int k = 0; k < 3; ++k) {
    double v = cv[k] * (1.0 - r.m[k][k]);
    for (int l = 0; l < 3; ++l)
      if (l != k) v -= cv[l] * r.m[l][k];
    r.m[3][k] = v;
  }
  return r;
}

// World coordinates to coordinates along the basis's normalised axes.
Matrix BasisTo(V3 o, V3 x, V3 y, V3 z) {
  V3 vx = Sub(x, o), vy = Sub(y, o), vz = Sub(z, o);
  double lx = Length(vx), ly = Length(vy), lz = Length(vz);
  int sound = (lx > kGeometryEpsilon) + (ly > kGeometryEpsilon) + (lz > kGeometryEpsilon);
  // Two axes are needed to derive the third, so with fewer the result is the identity. Since at
  // most one is missing from here on, the axes used in the cross products below are sound.
  if (sound < 2) return Identity();
  // One degenerate axis is replaced by the cross product of the others.
  if (!(lx > kGeometryEpsilon)) {
    vx = Cross(vy, vz);
    lx = Length(vx);
  }
  if (!(ly > kGeometryEpsilon)) {
    vy = Cross(vz, vx);
    ly = Length(vy);
  }
  if (!(lz > kGeometryEpsilon)) {
    vz = Cross(vx, vy);
    lz = Length(vz);
  }
  double d = Dot(vx, Cross(vy, vz));
  // Axes in one plane have no inverse, so these too give the identity.
  if (!(std::fabs(d) > kGeometryEpsilon)) return Identity();
  // Inverse of the matrix with rows vx, vy, vz: its columns are the cross
  // products of the other two rows over the determinant.
  V3 c0 = Cross(vy, vz), c1 = Cross(vz, vx), c2 = Cross(vx, vy);
  Matrix s = Identity();
  const V3 cols[3] = {c0, c1, c2};
  const double lens[3] = {lx, ly, lz};
  for (int c = 0; c < 3; ++c) {
    // Multiplying by the length makes the result a distance instead of a multiple of the axis
    // vector. With an x axis of length 2, the point (3,0,0) gets the coordinate 3, not 1.5.
    s.m[0][c] = cols[c].x / d * lens[c];
    s.m[1][c] = cols[c].y / d * lens[c];
    s.m[2][c] = cols[c].z / d * lens[c];
  }
  // The origin must be moved to zero first, because the axes were measured from it.
  return Mul(Translation({-o.x, -o.y, -o.z}), s);
}

// Basis coordinates back to world: the basis of the world frame's images.
Matrix BasisFm(V3 o, V3 x, V3 y, V3 z) {
  // Seen from the basis, the world frame is a basis too, so BasisTo on its images leads back. With
  // axes at right angles the first step keeps lengths, so the images are one unit long and the
  // result undoes it.
  Matrix to = BasisTo(o, x, y, z);
  return BasisTo(Apply(to, {0, 0, 0}), Apply(to, {1, 0, 0}), Apply(to, {0, 1, 0}),
                 Apply(to, {0, 0, 1}));
}

Matrix Basis1ToBasis2(const V3 b1[4], const V3 b2[4], bool scale) {
  Matrix r = BasisTo(b1[0], b1[1], b1[2], b1[3]);
  if (scale) {
    Matrix s = Identity();
    for (int i = 0; i < 3; ++i) {
      // Both basis changes ignore axis lengths, so the ratio has to be put between them, while the
      // coordinates run along the axes. An x axis of 2 in the first basis and 6 in the second
      // gives 3; a first axis without length gives 1.
      double den = Length(Sub(b1[i + 1], b1[0]));
      s.m[i][i] = den > kGeometryEpsilon ? Length(Sub(b2[i + 1], b2[0])) / den : 1.0;
    }
    r = Mul(r, s);
  }
  return Mul(r, BasisFm(b2[0], b2[1], b2[2], b2[3]));
}

// Transposes the upper part and sends the offset back through it. This is the inverse only for a
// rotation with an offset; a scaled or skewed matrix needs another method.
Matrix OrthoInvert(const Matrix& m) {
  Matrix r = Identity();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = m.m[j][i];
  for (int k = 0; k < 3; ++k) {
    double v = 0.0;
    for (int i = 0; i < 3; ++i) v += m.m[3][i] * r.m[i][k];
    r.m[3][k] = -v;
  }
  return r;
}

// The negated comparison also takes a value that is not a number as near zero.
bool NearZero(double v) { return !(std::fabs(v) > kGeometryEpsilon); }

bool EqualsOne(double v) {
  const double one = 1.0;
  return DoubleVsDouble(&v, &one) == 0;
}

// Compares all entries with the identity but for one position. A row and column of -1 match no
// position, so nothing is left out.
bool IsIdentityExcept(const Matrix& m, int skip_row, int skip_col) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      if (i == skip_row && j == skip_col) continue;
      if (i == j ? !EqualsOne(m.m[i][j]) : !NearZero(m.m[i][j])) return false;
    }
  return true;
}

}  // namespace

double qv::engine::MatrixGetScaleXY(const Matrix* matrix) {
  if (!matrix) return 1.0;
  const auto& m = matrix->m;
  // Entries that mix z with x or y leave no single scale in the plane, which is reported as 0.
  if (!NearZero(m[2][0]) || !NearZero(m[2][1]) || !NearZero(m[0][2]) || !NearZero(m[1][2]))
    return 0.0;
  double sy = m[1][0] * m[1][0] + m[1][1] * m[1][1];
  double sx = m[0][0] * m[0][0] + m[0][1] * m[0][1];
  // The squared lengths are compared, so a root is taken only for the answer. Rows (0,2) and
  // (-2,0) both give 4, and the scale is 2; unequal lengths give 0.
  return DoubleVsDouble(&sy, &sx) == 0 ? std::sqrt(sx) : 0.0;
}

// The new record is all zeros, not the identity; MatrixSingle gives that.
MODLX_API Matrix* MODLX_CALL MatrixNewEx() { return Publish(Zero()); }

MODLX_API int32_t MODLX_CALL MatrixDispose(Matrix** matrix) {
  if (matrix) {
    MODLXDisposeEx(*matrix);
    *matrix = nullptr;
  }
  return 0;
}

MODLX_API Matrix* MODLX_CALL MatrixSingle() { return Publish(Identity()); }

MODLX_API Matrix* MODLX_CALL MatrixCopyEx(const Matrix* matrix) {
  return matrix ? Publish(*matrix) : nullptr;
}

// x, y and z are points, not directions, so the origin is taken off each. The matrix sends (0,0,0)
// to the origin and (1,0,0) to x, and axis lengths are kept as they are.
MODLX_API void MODLX_CALL MatrixSet(Matrix* matrix, const VertexRecord* origin,
                                    const VertexRecord* x, const VertexRecord* y,
                                    const VertexRecord* z) {
  if (!matrix) return;
  V3 o = Of(origin);
  const V3 axes[3] = {Sub(Of(x), o), Sub(Of(y), o), Sub(Of(z), o)};
  for (int i = 0; i < 3; ++i) {
    matrix->m[i][0] = axes[i].x;
    matrix->m[i][1] = axes[i].y;
    matrix->m[i][2] = axes[i].z;
    matrix->m[i][3] = 0.0;
  }
  matrix->m[3][0] = o.x;
  matrix->m[3][1] = o.y;
  matrix->m[3][2] = o.z;
  matrix->m[3][3] = 1.0;
}

MODLX_API Matrix* MODLX_CALL MatrixMatrixMultiplyEx(const Matrix* first, const Matrix* second) {
  if (!first && !second) return nullptr;
  if (!first) return Publish(*second);
  if (!second) return Publish(*first);
  // The operands are exchanged: the result applies second and then first. Callers that build
  // nested transformations rely on this order.
  return Publish(Mul(*second, *first));
}

MODLX_API Matrix* MODLX_CALL MatrixOrthoInvertEx(const Matrix* matrix) {
  return Publish(matrix ? OrthoInvert(*matrix) : Identity());
}

MODLX_API Matrix* MODLX_CALL MatrixOffsetEx(const Matrix* matrix, const VertexRecord* offset) {
  return Follow(matrix, Translation(Of(offset)));
}

MODLX_API Matrix* MODLX_CALL MatrixScaleEx(const Matrix* matrix, const VertexRecord* factors,
                                           const VertexRecord* centre) {
  V3 f = factors ? Of(factors) : V3{1, 1, 1};
  V3 c = Of(centre);
  Matrix s = Identity();
  s.m[0][0] = f.x;
  s.m[1][1] = f.y;
  s.m[2][2] = f.z;
  // Row 3 keeps the centre in place. With a factor of 2 and a centre at 5 it is -5, and 5 * 2 - 5
  // is 5 again.
  s.m[3][0] = (1.0 - f.x) * c.x;
  s.m[3][1] = (1.0 - f.y) * c.y;
  s.m[3][2] = (1.0 - f.z) * c.z;
  return Follow(matrix, s);
}

MODLX_API Matrix* MODLX_CALL MatrixRotateEx(const Matrix* matrix, int32_t axis, double angle,
                                            const VertexRecord* centre) {
  return Follow(matrix, RotationAbout(axis, angle, Of(centre)));
}

MODLX_API Matrix* MODLX_CALL MatrixRotateXEx(const Matrix* matrix, double angle,
                                             const VertexRecord* centre) {
  return MatrixRotateEx(matrix, 'X', angle, centre);
}

MODLX_API Matrix* MODLX_CALL MatrixRotateYEx(const Matrix* matrix, double angle,
                                             const VertexRecord* centre) {
  return MatrixRotateEx(matrix, 'Y', angle, centre);
}

MODLX_API Matrix* MODLX_CALL MatrixRotateZEx(const Matrix* matrix, double angle,
                                             const VertexRecord* centre) {
  return MatrixRotateEx(matrix, 'Z', angle, centre);
}

MODLX_API Matrix* MODLX_CALL MatrixNewOSRzEx(const VertexRecord* base, const VertexRecord* offset,
                                             const VertexRecord* factors, double angle) {
  V3 b = Of(base);
  V3 f = factors ? Of(factors) : V3{1, 1, 1};
  Matrix s = Identity();
  s.m[0][0] = f.x;
  s.m[1][1] = f.y;
  s.m[2][2] = f.z;
  // The order matters: the base is moved to zero, then scaling, then the turn about Z, then back
  // to the base, and the offset last, so the offset is neither scaled nor turned.
  Matrix r = Translation({-b.x, -b.y, -b.z});
  r = Mul(r, s);
  r = Mul(r, RotationAbout('Z', angle, {0, 0, 0}));
  r = Mul(r, Translation(b));
  r = Mul(r, Translation(Of(offset)));
  return Publish(r);
}

MODLX_API Matrix* MODLX_CALL MatrixRotateAxis(const VertexRecord* p1, const VertexRecord* p2,
                                              double angle) {
  V3 a = Of(p1), b = Of(p2);
  V3 d = Sub(b, a);
  double len = Length(d);
  // Points that coincide give no axis, and the result is null here, not the identity.
  if (!(len > kGeometryEpsilon)) return nullptr;
  d = {d.x / len, d.y / len, d.z / len};
  // Any unit vector perpendicular to the axis.
  V3 u{1, 1, 1};
  // Two components stay 1 and the third is solved so that the product with d is zero; dividing by
  // a component that is not near zero keeps this possible. For d = (0,0,1) this gives (1,1,0).
  if (std::fabs(d.x) > kGeometryEpsilon)
    u.x = -(d.y + d.z) / d.x;
  else if (std::fabs(d.y) > kGeometryEpsilon)
    u.y = -(d.x + d.z) / d.y;
  else if (std::fabs(d.z) > kGeometryEpsilon)
    u.z = -(d.x + d.y) / d.z;
  double lu = Length(u);
  if (lu > kGeometryEpsilon) u = {u.x / lu, u.y / lu, u.z / lu};
  // The frame with x along u, z along the axis (its y axis, left
  // degenerate, becomes z x u) mapped to world.
  const V3 world[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const V3 frame[4] = {a, Add(a, u), a, b};
  Matrix f = Basis1ToBasis2(world, frame, false);
  // Goes into the frame, turns about its z axis and comes back. OrthoInvert is enough because the
  // frame's axes are unit vectors at right angles. A positive angle turns anticlockwise when seen
  // from p2 towards p1.
  Matrix r = Mul(OrthoInvert(f), RotationAbout('Z', angle, {0, 0, 0}));
  return Publish(Mul(r, f));
}

MODLX_API Matrix* MODLX_CALL MatrixRotateVector1ToVector2(const VertexRecord* centre,
                                                          const VertexRecord* p1,
                                                          const VertexRecord* p2) {
  VertexRecord zero{};
  const VertexRecord* c_v = centre ? centre : &zero;
  const VertexRecord* p1_v = p1 ? p1 : &zero;
  const VertexRecord* p2_v = p2 ? p2 : &zero;
  if (VertexEqual(c_v, p1_v) || VertexEqual(c_v, p2_v) || VertexEqual(p1_v, p2_v))
    return Publish(Identity());
  V3 c = Of(c_v), a = Sub(Of(p1_v), c), b = Sub(Of(p2_v), c);
  V3 n = Cross(a, b);
  // This includes opposite directions, for which no single plane of turning exists.
  if (!(Length(n) > kGeometryEpsilon)) return Publish(Identity());  // collinear
  // Both bases share the normal n and build their third axis in the same way, so the change
  // between them is a pure turn about n. Without scaling, p1 keeps its distance from the centre
  // and only its direction becomes that of p2.
  const V3 b1[4] = {c, Add(c, a), Add(c, n), Add(c, Cross(a, n))};
  const V3 b2[4] = {c, Add(c, b), Add(c, n), Add(c, Cross(b, n))};
  return Publish(Basis1ToBasis2(b1, b2, false));
}

MODLX_API Matrix* MODLX_CALL MatrixBasisTo(const VertexRecord* o, const VertexRecord* x,
                                           const VertexRecord* y, const VertexRecord* z) {
  return Publish(BasisTo(Of(o), Of(x), Of(y), Of(z)));
}

MODLX_API Matrix* MODLX_CALL MatrixBasisFm(const VertexRecord* o, const VertexRecord* x,
                                           const VertexRecord* y, const VertexRecord* z) {
  return Publish(BasisFm(Of(o), Of(x), Of(y), Of(z)));
}

MODLX_API Matrix* MODLX_CALL MatrixBasis1ToBasis2(const VertexRecord* o1, const VertexRecord* x1,
                                                  const VertexRecord* y1, const VertexRecord* z1,
                                                  const VertexRecord* o2, const VertexRecord* x2,
                                                  const VertexRecord* y2, const VertexRecord* z2,
                                                  int32_t scale) {
  const V3 b1[4] = {Of(o1), Of(x1), Of(y1), Of(z1)};
  const V3 b2[4] = {Of(o2), Of(x2), Of(y2), Of(z2)};
  return Publish(Basis1ToBasis2(b1, b2, scale != 0));
}

MODLX_API Matrix* MODLX_CALL MatrixPlaneTo(const VertexRecord* p1, const VertexRecord* p2,
                                           const VertexRecord* p3) {
  V3 a = Of(p1);
  V3 e = Sub(Of(p2), a);
  V3 n = Cross(e, Sub(Of(p3), a));
  // The result leads from plane coordinates to world: p1 is the origin, x runs towards p2, z along
  // the normal, and y lies in the plane on the side of p3. Three points on one line leave two axes
  // without length, which BasisTo answers with the identity.
  return Publish(BasisFm(a, Of(p2), Add(a, Cross(n, e)), Add(a, n)));
}

MODLX_API int32_t MODLX_CALL MatrixIsIdentity(const Matrix* matrix) {
  return !matrix || IsIdentityExcept(*matrix, -1, -1);
}

MODLX_API int32_t MODLX_CALL MatrixIsOffsetZ(const Matrix* matrix) {
  // The entry at row 3, column 2 is the z offset. It may have any value, so the identity passes as
  // well.
  return !matrix || IsIdentityExcept(*matrix, 3, 2);
}

MODLX_API int32_t MODLX_CALL MatrixIsRotated(const Matrix* matrix) {
  if (!matrix) return 0;
  const auto& m = matrix->m;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (i != j && !NearZero(m[i][j])) return 1;
  // Mirrored and unevenly scaled matrices also count as rotated. Factors (2,2,2) give 0 and
  // (2,3,2) give 1; the offset in row 3 is not looked at.
  if (!(m[0][0] > 0.0)) return 1;
  return DoubleVsDouble(&m[1][1], &m[0][0]) != 0 || DoubleVsDouble(&m[2][2], &m[0][0]) != 0;
}

MODLX_API int32_t MODLX_CALL MatrixIsOrtho(const Matrix* matrix) {
  if (!matrix) return 1;
  // The image of the origin is taken off each axis image, so an offset does not affect the
  // measured lengths.
  V3 o = Apply(*matrix, {0, 0, 0});
  const V3 units[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (const V3& u : units) {
    double len = Length(Sub(Apply(*matrix, u), o));
    if (!(len > kGeometryEpsilon) || !EqualsOne(len)) return 0;
  }
  return 1;
}

MODLX_API int32_t MODLX_CALL IsOrtoBasis(const VertexRecord* o, const VertexRecord* x,
                                         const VertexRecord* y, const VertexRecord* z) {
  V3 vo = Of(o);
  V3 vx = Sub(Of(x), vo), vy = Sub(Of(y), vo), vz = Sub(Of(z), vo);
  // The products are compared as they are, without dividing by the lengths, so an axis without
  // length passes as perpendicular.
  return NearZero(Dot(vx, vy)) && NearZero(Dot(vy, vz)) && NearZero(Dot(vx, vz));
}

MODLX_API int32_t MODLX_CALL MatrixEqual(const Matrix* a, const Matrix* b) {
  // Two null matrices are equal, but a null one does not equal an identity record, although
  // MatrixIsIdentity accepts both.
  if (!a && !b) return 1;
  if (!a || !b) return 0;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (DoubleVsDouble(&a->m[i][j], &b->m[i][j]) != 0) return 0;
  return 1;
}
