// Matrices: 4 by 4 doubles, points as row vectors (p' = p * M), the
// translation in the fourth row.
//
// MatrixMatrixMultiplyEx(first, second) applies second, then first.  Every
// builder that takes a leading matrix m returns m followed by the new
// operation.  Each operation that returns a matrix returns a new record that
// the caller frees with MatrixDispose; points, vectors and factors are
// vertices whose x, y and z are read; a null point or centre reads as the
// origin and null factors as no scaling.  Null on allocation failure
// (result code 1).
#pragma once

#include "modlx/api.h"

struct Matrix;

// A new matrix of zeros (not the identity).
MODLX_API Matrix* MODLX_CALL MatrixNewEx();
// Frees the matrix (null allowed), clears the handle, returns 0.
MODLX_API int32_t MODLX_CALL MatrixDispose(Matrix** matrix);
MODLX_API Matrix* MODLX_CALL MatrixSingle();
MODLX_API Matrix* MODLX_CALL MatrixCopyEx(const Matrix* matrix);
// Fills the matrix in place: rows 0..2 = X - O, Y - O, Z - O; row 3 = O;
// column 3 = (0, 0, 0, 1).
MODLX_API void MODLX_CALL MatrixSet(Matrix* matrix, const VertexRecord* origin,
                                    const VertexRecord* x, const VertexRecord* y,
                                    const VertexRecord* z);
// second x first; a copy of the other when one is null; null for two nulls.
MODLX_API Matrix* MODLX_CALL MatrixMatrixMultiplyEx(const Matrix* first, const Matrix* second);
// Inverse of a rotation plus translation (the identity for null).
MODLX_API Matrix* MODLX_CALL MatrixOrthoInvertEx(const Matrix* matrix);

MODLX_API Matrix* MODLX_CALL MatrixOffsetEx(const Matrix* matrix, const VertexRecord* offset);
MODLX_API Matrix* MODLX_CALL MatrixScaleEx(const Matrix* matrix, const VertexRecord* factors,
                                           const VertexRecord* centre);
// Axis letters 'Y'/'y' and 'Z'/'z'; any other value is the x axis.
MODLX_API Matrix* MODLX_CALL MatrixRotateEx(const Matrix* matrix, int32_t axis, double angle,
                                            const VertexRecord* centre);
MODLX_API Matrix* MODLX_CALL MatrixRotateXEx(const Matrix* matrix, double angle,
                                             const VertexRecord* centre);
MODLX_API Matrix* MODLX_CALL MatrixRotateYEx(const Matrix* matrix, double angle,
                                             const VertexRecord* centre);
MODLX_API Matrix* MODLX_CALL MatrixRotateZEx(const Matrix* matrix, double angle,
                                             const VertexRecord* centre);
// Scale by F and rotate about z by the angle, both about B, then move by V.
MODLX_API Matrix* MODLX_CALL MatrixNewOSRzEx(const VertexRecord* base, const VertexRecord* offset,
                                             const VertexRecord* factors, double angle);
// Rotation about the line P1 -> P2 (right-handed); null when the points
// coincide.
MODLX_API Matrix* MODLX_CALL MatrixRotateAxis(const VertexRecord* p1, const VertexRecord* p2,
                                              double angle);
// Rotation about the normal through C that turns C->P1 into C->P2; the
// identity for coincident or collinear points.
MODLX_API Matrix* MODLX_CALL MatrixRotateVector1ToVector2(const VertexRecord* centre,
                                                          const VertexRecord* p1,
                                                          const VertexRecord* p2);

// Bases: an origin O and three axis points X, Y, Z.  Degenerate bases give
// the identity.
MODLX_API Matrix* MODLX_CALL MatrixBasisTo(const VertexRecord* o, const VertexRecord* x,
                                           const VertexRecord* y, const VertexRecord* z);
MODLX_API Matrix* MODLX_CALL MatrixBasisFm(const VertexRecord* o, const VertexRecord* x,
                                           const VertexRecord* y, const VertexRecord* z);
MODLX_API Matrix* MODLX_CALL MatrixBasis1ToBasis2(const VertexRecord* o1, const VertexRecord* x1,
                                                  const VertexRecord* y1, const VertexRecord* z1,
                                                  const VertexRecord* o2, const VertexRecord* x2,
                                                  const VertexRecord* y2, const VertexRecord* z2,
                                                  int32_t scale);
// Plane coordinates of the plane through the three points to world.
MODLX_API Matrix* MODLX_CALL MatrixPlaneTo(const VertexRecord* p1, const VertexRecord* p2,
                                           const VertexRecord* p3);

// Tests, 1 or 0.
MODLX_API int32_t MODLX_CALL MatrixIsIdentity(const Matrix* matrix);
MODLX_API int32_t MODLX_CALL MatrixIsOffsetZ(const Matrix* matrix);
MODLX_API int32_t MODLX_CALL MatrixIsRotated(const Matrix* matrix);
MODLX_API int32_t MODLX_CALL MatrixIsOrtho(const Matrix* matrix);
MODLX_API int32_t MODLX_CALL IsOrtoBasis(const VertexRecord* o, const VertexRecord* x,
                                         const VertexRecord* y, const VertexRecord* z);
MODLX_API int32_t MODLX_CALL MatrixEqual(const Matrix* a, const Matrix* b);
