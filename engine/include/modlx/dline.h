// Double lines: the cut lines at their two ends and the gaps cut into
// their path, kept as named kind-11 children ("Start", "End", "Gap") that
// the double-line kind reads back when it regenerates.  Points are free
// vertices; only their coordinates are read.
#pragma once

#include "modlx/api.h"

// Sets the cut line at the double line's first vertex ("Start") or last
// vertex ("End") to point1-point2; without point1 deletes it.  1, or 0 for
// another vertex (0 with result code 1 when memory runs out).
MODLX_API int32_t MODLX_CALL DoubleLineSetCutLine(GraphicRecord* dline, const VertexRecord* end,
                                                  const VertexRecord* point1,
                                                  const VertexRecord* point2);
// Copies the two points of that end's cut line; 0 when there is none of
// exactly two vertices.
MODLX_API int32_t MODLX_CALL DoubleLineGetCutLine(GraphicRecord* dline, const VertexRecord* end,
                                                  VertexRecord* point1, VertexRecord* point2);
// Unlinks and frees the first child whose info string is the name; 1 when
// one was removed.
MODLX_API int32_t MODLX_CALL DoubleLineDeleteCutLine(GraphicRecord* dline, const char* name);
// A new three-vertex gap (start, middle, end in path order) when point1,
// middle and point2 lie on the path one after the other, in either order;
// for the opposite order the two handles are exchanged.  Each point is
// found along a probe from the point less the offset's x and y to the
// point.  0 when not found.
MODLX_API GraphicRecord* MODLX_CALL CreateGap(GraphicRecord* path, VertexRecord** point1,
                                              VertexRecord** point2, const VertexRecord* middle,
                                              const VertexRecord* offset);
// Hides the stretch of the path from a through m to b (pen-up vertices);
// 1 when a, m and b lie on it in that order, else 0 with nothing changed.
MODLX_API int32_t MODLX_CALL MakeGap(GraphicRecord* path, const VertexRecord* a, const VertexRecord* b,
                                     const VertexRecord* m);
// CreateGap on the double line's path, then DoubleLineSetGap; 1, or 0.
MODLX_API int32_t MODLX_CALL DoubleLineCreateGap(GraphicRecord* dline, VertexRecord* point1,
                                                 VertexRecord* point2, const VertexRecord* middle,
                                                 const VertexRecord* offset);
// Makes the gap the double line's last child ("Gap") and gives the double
// line the regen method of "QVW25DblLine" (0 when none is registered),
// marked for regeneration; 1.
MODLX_API int32_t MODLX_CALL DoubleLineSetGap(GraphicRecord* dline, GraphicRecord* gap);
// MakeGap with the gap's first, third and second vertex.
MODLX_API int32_t MODLX_CALL DoubleLineMakeGap(GraphicRecord* path, GraphicRecord* gap);
