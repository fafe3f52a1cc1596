// Owning holders for engine vertices and matrices in tests.
#pragma once

#include "modlx40.h"

namespace geomtest {

// Holders that take over a raw engine pointer and dispose of it at scope end; copying is deleted
// so that no pointer is disposed of twice, and the conversion operators merely lend it.
struct Vtx {
  VertexRecord* p;
  Vtx(double x, double y, double z) : p(VertexNewEx(x, y, z)) {}
  explicit Vtx(VertexRecord* v) : p(v) {}
  ~Vtx() { VertexDispose(&p); }
  Vtx(const Vtx&) = delete;
  Vtx& operator=(const Vtx&) = delete;
  operator VertexRecord*() const { return p; }
};

struct Mat {
  Matrix* p;
  explicit Mat(Matrix* m = nullptr) : p(m) {}
  ~Mat() { MatrixDispose(&p); }
  Mat(const Mat&) = delete;
  Mat& operator=(const Mat&) = delete;
  operator Matrix*() const { return p; }
};

}  // namespace geomtest
