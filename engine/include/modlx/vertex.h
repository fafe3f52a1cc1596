// Vertices: points with a 16-bit flag word.  Free vertices are plain point
// values passed to and from the exports (the engine keeps copies); owned
// vertices form a graphic's ring.
#pragma once

#include "modlx/api.h"

struct Matrix;
struct Extents;
struct IWrapperLink;

// Vertex flag bits.  New vertices start with 0xF3.
#define VERTEX_FLAGS_DEFAULT 0xF3
#define VERTEX_PEN_DOWN 0x1      // the segment from the previous vertex is drawn
#define VERTEX_HANDLE 0x40       // handle (selected) vertex
#define VERTEX_FRAME 0x80        // frame vertex of kind-specific graphics
#define VERTEX_NO_EXTENTS 0x800  // left out of extents

// A new free vertex (flags 0xF3); null and result code 1 when out of memory.
MODLX_API VertexRecord* MODLX_CALL VertexNewEx(double x, double y, double z);
// A new free vertex at the given one's position (flags not copied), or at
// the origin for null.
MODLX_API VertexRecord* MODLX_CALL VertexNewFromEx(const VertexRecord* from);
// Tells the wrapper, unlinks the vertex from its owner, frees it and clears
// the handle.
MODLX_API void MODLX_CALL VertexDispose(VertexRecord** vertex);
// Moves the vertex; an owned vertex that really moves marks its owner's
// extents dirty and the owner as needing regeneration.  Returns the vertex.
MODLX_API VertexRecord* MODLX_CALL VertexSet(VertexRecord* vertex, double x, double y, double z);
// VertexSet to base + (dx, dy, dz), or to (dx, dy, dz) without a base.
MODLX_API VertexRecord* MODLX_CALL VertexSetFrom(VertexRecord* vertex, const VertexRecord* base,
                                                 double dx, double dy, double dz);
// 1 when the points agree within a tolerance relative to a's magnitude.
MODLX_API int32_t MODLX_CALL VertexEqual(const VertexRecord* a, const VertexRecord* b);
// Out-code against the box widened by the tolerance: 1 left, 2 right,
// 8 below, 4 above; 0 inside.
MODLX_API uint16_t MODLX_CALL VertexInExtents(const VertexRecord* vertex, const Extents* extents,
                                              double tolerance);
MODLX_API int32_t MODLX_CALL VertexInExtentsAtAll(const VertexRecord* vertex,
                                                  const Extents* extents, double tolerance);
// Moves the vertex by the matrix in place (nothing for null); returns it.
MODLX_API VertexRecord* MODLX_CALL VertexTransform(VertexRecord* vertex, const Matrix* matrix);
// A new free vertex at the transformed position, with the source's flags.
MODLX_API VertexRecord* MODLX_CALL VertexCopy(const VertexRecord* vertex, const Matrix* matrix);
// Writes into out the vertex's coordinates in the plane of the matrix
// (moved by offset along its z when |offset| > 1e-7), z 0.  1 on success or
// without a plane; 0 for a degenerate plane (out keeps x and y).
MODLX_API int32_t MODLX_CALL VertexTransformToPlane(const VertexRecord* vertex, VertexRecord* out,
                                                    const Matrix* plane, double offset);
MODLX_API VertexRecord* MODLX_CALL VertexCopyFlags(VertexRecord* vertex, const VertexRecord* source);
MODLX_API VertexRecord* MODLX_CALL prVertexSetFlags(VertexRecord* vertex, uint32_t flags);
// flags = (flags without the mask bits) | bits.
MODLX_API VertexRecord* MODLX_CALL prVertexSetSomeFlags(VertexRecord* vertex, uint32_t bits,
                                                        uint32_t mask);
MODLX_API IWrapperLink* MODLX_CALL VertexGetWrapper(const VertexRecord* vertex);
MODLX_API VertexRecord* MODLX_CALL VertexSetWrapper(VertexRecord* vertex, IWrapperLink* wrapper);
