// The matrix record and the matrix operations the engine uses internally.
#pragma once

#include "modlx/matrix.h"

// 16 doubles, row-major: m[row][column].
struct Matrix {
  double m[4][4];
};

namespace qv::engine {

// Absolute bound on lengths, determinants, dot products and elements.
constexpr double kGeometryEpsilon = 1e-7;

// The xy scale of a matrix that scales uniformly in x and y and keeps z
// apart: 1.0 for null, 0.0 when the matrix is not of that form.
double MatrixGetScaleXY(const Matrix* matrix);

}  // namespace qv::engine
