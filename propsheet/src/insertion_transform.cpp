// Block insertion placement: the nine values read from and written to the
// insertion's four reference vertices (origin and origin plus each axis).
#include "insertion_transform.h"

#include <cmath>
#include <cstring>

namespace attrsheet {

namespace {

// Converts between a block insertion's reference vertices and nine numbers, and trims blanks from
// text in place. DecomposeInsertion takes the three edge vectors from the first vertex and gets
// the offset, the scales and, by undoing one turn after another, the angles. ComposeInsertion goes
// the other way, building a matrix by scale, z, y, x and offset and writing its rows back as
// vertices. The two must keep the same turn order and sign rules, or a placement read and written
// again would move. Axes and angles of at most kTiny count as zero.
constexpr double kTiny = 1e-7;

struct Vec {
  double x, y, z;
};

Vec Of(const VertexRecord* v) { return {VertexGetX(v), VertexGetY(v), VertexGetZ(v)}; }
Vec Minus(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Length(Vec a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

}  // namespace

void DecomposeInsertion(GraphicRecord* insertion, InsertionTransform* t) {
  VertexRecord* p[4] = {};
  uintptr_t it = 0;
  for (int i = 0; i < 4; ++i) {
    p[i] = i == 0 ? GraphicVertexFirst(insertion, &it, 0, 0xFFFF) : GraphicVertexNext(insertion, &it, 0, 0xFFFF);
    // The offset is stored after this loop, so an early return leaves no half-filled result.
    if (!p[i]) return;
  }
  const Vec o = Of(p[0]);
  Vec a = Minus(Of(p[1]), o), b = Minus(Of(p[2]), o), c = Minus(Of(p[3]), o);
  t->offset[0] = o.x;
  t->offset[1] = o.y;
  t->offset[2] = o.z;
  double sx = Length(a), sy = Length(b), sz = Length(c);
  t->scale[0] = sx;
  t->scale[1] = sy;
  t->scale[2] = sz;
  // Returning here keeps the divisions below away from zero; the lengths already stored stay as
  // the scales.
  if (sx <= kTiny || sy <= kTiny || sz <= kTiny) {
    t->rotation[0] = t->rotation[1] = t->rotation[2] = 0.0;
    return;
  }
  const double det = a.x * (b.y * c.z - b.z * c.y) - b.x * (a.y * c.z - a.z * c.y) + c.x * (a.y * b.z - a.z * b.y);
  // Lengths lose the sign of a mirrored insertion, so a left-handed axis set puts it on z. Axes
  // (1,0,0), (0,1,0), (0,0,-1) give det -1 and scale (1,1,-1); dividing c by -1 then turns it to
  // (0,0,1), and the rotations come out 0.
  if (det < 0) sz = -sz;
  t->scale[2] = sz;
  a = {a.x / sx, a.y / sx, a.z / sx};
  c = {c.x / sz, c.y / sz, c.z / sz};
  double rx = 0.0;
  const double r = std::sqrt(c.y * c.y + c.z * c.z);
  // With the z axis along x, the turns about x and z have the same effect. The x angle stays 0 and
  // rz takes the whole turn; the exact 0 in c.z makes ry plus or minus a quarter turn.
  if (r <= kTiny) {
    c.z = 0.0;
  } else {
    rx = -std::atan2(c.y, c.z);
    c.z = r;
    const double ay = a.y, az = a.z;
    // Turns the x axis back by rx, so that ry and then rz can be read from what remains.
    a.z = std::cos(rx) * az - std::sin(rx) * ay;
    a.y = std::sin(rx) * az + std::cos(rx) * ay;
  }
  const double ry = std::atan2(c.x, c.z);
  const double rz = std::atan2(a.y, std::cos(ry) * a.x - std::sin(ry) * a.z);
  t->rotation[0] = rx;
  t->rotation[1] = ry;
  t->rotation[2] = rz;
}

void ComposeInsertion(GraphicRecord* insertion, const InsertionTransform& t) {
  VertexRecord* work = VertexNewEx(t.scale[0], t.scale[1], t.scale[2]);
  if (!work) return;
  Matrix* m = nullptr;
  const double one = 1.0;
  bool scaled = false;
  for (double s : t.scale) scaled = scaled || DoubleVsDouble(&s, &one) != 0;
  // A null matrix stands for the identity, so unit scales need no matrix here.
  if (scaled) m = MatrixScaleEx(nullptr, work, nullptr);
  using Rotate = Matrix* (*)(const Matrix*, double, const VertexRecord*);
  const Rotate turns[3] = {&MatrixRotateZEx, &MatrixRotateYEx, &MatrixRotateXEx};
  const double angles[3] = {t.rotation[2], t.rotation[1], t.rotation[0]};
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(angles[i]) <= kTiny) continue;
    // The result is a new matrix, so the previous one is released before m takes its place.
    Matrix* next = turns[i](m, angles[i], nullptr);
    MatrixDispose(&m);
    m = next;
  }
  // The work vertex held the scales until now and is used again for the offset.
  VertexSet(work, t.offset[0], t.offset[1], t.offset[2]);
  Matrix* placed = MatrixOffsetEx(m, work);
  MatrixDispose(&m);
  m = placed;
  auto at = [m](int row, int column) {
    if (m) return MatrixGetElement(m, row, column);
    return row == column ? 1.0 : 0.0;
  };
  const double o[3] = {at(3, 0), at(3, 1), at(3, 2)};
  uintptr_t it = 0;
  VertexRecord* v = GraphicVertexFirst(insertion, &it, 0, 0xFFFF);
  // Row -1 is the origin, and rows 0 to 2 are the images of the axes, added to it. Scale 2 along x
  // and offset (5,0,0) without rotation put the first vertex at (5,0,0) and the second at (7,0,0).
  for (int row = -1; row < 3 && v; ++row) {
    if (row < 0)
      VertexSet(v, o[0], o[1], o[2]);
    else
      VertexSet(v, o[0] + at(row, 0), o[1] + at(row, 1), o[2] + at(row, 2));
    v = GraphicVertexNext(insertion, &it, 0, 0xFFFF);
  }
  MatrixDispose(&m);
  VertexDispose(&work);
}

size_t TrimBlanks(char* text, size_t size) {
  if (!text || size == 0) return 0;
  // The last byte is kept for the terminator: a full buffer of 4 without one is read as 3
  // characters.
  const size_t length = strnlen(text, size - 1);
  size_t start = 0, end = length;
  while (start < end && text[start] == ' ') ++start;
  while (end > start && text[end - 1] == ' ') --end;
  // The ranges can overlap, which memmove allows and memcpy does not.
  std::memmove(text, text + start, end - start);
  text[end - start] = '\0';
  return end - start;
}

}  // namespace attrsheet
