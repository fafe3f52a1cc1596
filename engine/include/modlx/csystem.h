// Coordinate systems: single points converted between the user system of a
// construction (a user matrix), world coordinates, viewport coordinates
// (world after the viewport's matrix), viewport device coordinates and the
// work plane.  Each conversion writes its result into the caller's out
// vertex (only x, y and z) and never changes its inputs; none sets the
// result code.
#pragma once

#include "modlx/api.h"

struct Viewport;
struct Matrix;

// Lock flags of CSystemViewportToUserEx: user coordinates taken from the
// anchor instead of from the viewport point.
#define CSYSTEM_LOCK_X 0x1
#define CSYSTEM_LOCK_Y 0x2
#define CSYSTEM_LOCK_Z 0x4

// World to device: the viewport matrix (when there is one), then
// ViewportEVtoWV.
MODLX_API void MODLX_CALL CSystemWorldToViewportDC(const Viewport* viewport,
                                                   const VertexRecord* world, VertexRecord* out);
// Device to world: ViewportWVtoEV, then the orthonormal inverse of the
// viewport matrix (when there is one).  Returns 0.
MODLX_API int32_t MODLX_CALL CSystemViewportDCToWorld(const Viewport* viewport,
                                                      const VertexRecord* device,
                                                      VertexRecord* out);
// The work plane is not applied: both copy the point and return 1.
MODLX_API int32_t MODLX_CALL WorldToWorkPlane(DrawingRecord* drawing, const VertexRecord* world,
                                              VertexRecord* out, const Matrix* matrix);
MODLX_API int32_t MODLX_CALL WorkPlaneToWorld(DrawingRecord* drawing, const VertexRecord* plane,
                                              VertexRecord* out, const Matrix* matrix);
// User to viewport: the user matrix, then the viewport matrix (either may
// be missing; with neither, a copy).  Return 1.
MODLX_API int32_t MODLX_CALL CSystemUserToViewport(const Viewport* viewport, const Matrix* user,
                                                   const VertexRecord* point, VertexRecord* out);
MODLX_API int32_t MODLX_CALL CSystemUserToViewportEx(const Viewport* viewport, const Matrix* user,
                                                     const VertexRecord* point, VertexRecord* out);
// Viewport to user: the orthonormal inverse of the user-then-viewport
// product (exact for rotations plus translations).  Returns 1.
MODLX_API int32_t MODLX_CALL CSystemViewportToUser(const Viewport* viewport, const Matrix* user,
                                                   const VertexRecord* point, VertexRecord* out);
// The user point that the viewport point designates with the locked user
// coordinates taken from the anchor (user coordinates): one locked (or
// none) solves on the plane of the locked coordinate, two on the line of
// the free one, three copy the anchor.  1 on success; 0 when the plane is
// seen edge-on or the line end-on (the latter sounds the warning beep).
MODLX_API int32_t MODLX_CALL CSystemViewportToUserEx(const Viewport* viewport, const Matrix* user,
                                                     uint16_t locks, const VertexRecord* anchor,
                                                     const VertexRecord* point,
                                                     VertexRecord* out);
