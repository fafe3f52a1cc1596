// Internal side of arc drawing: the choice between the device context's
// ellipse primitives and chords, the chord count, the tessellation into the
// scratch graphic (clipped to the window for very large arcs) and the
// direct stroking of small arcs.
#pragma once

#include <cstdint>
#include <vector>

#include "modlx/arc.h"
#include "render/draw.h"

namespace qv::engine {

// A closed outline of ellipse pieces and straight pieces; piece i runs from
// node i-1 to node i (kind 0: on the ellipse, 1: straight).
struct ArcClipOutline {
  std::vector<double> x, y;
  std::vector<int32_t> kind;  // kind[0] is unused
  int32_t pieces() const { return static_cast<int32_t>(x.size()) - 1; }
};

// Chords per full turn for the arc's device diameter.
int32_t ArcChordDensity(const ArcGeometryRecord& r, const Viewport* v);
// Chords for the arc at that density.
int32_t ArcChordCount(const ArcGeometryRecord& r, int32_t density);

void DrawContextDrawArc(DrawContext* ctx, GraphicRecord* g, const Matrix* m, Viewport* v);
int32_t ArcTessellate(const ArcGeometryRecord& r, int32_t n, Viewport* v);
int32_t ArcTessellateClipped(const ArcGeometryRecord& r, int32_t density, Viewport* v,
                             int32_t* count);
// Keeps the part of the outline on one side of the line axis = bound (axis
// 0 x, 1 y): below it (strictly) or at and above it.
void ArcClipOutlineToSide(const ArcGeometryRecord& r, const ArcClipOutline& in,
                          ArcClipOutline* out, double bound, int axis, bool keep_below);
int32_t ArcStrokeDirect(const ArcGeometryRecord& r, int32_t n, Viewport* v, uint32_t graphic_flags);
void DrawContextFlushScratchChildren(DrawContext* ctx, GraphicRecord* scratch, Viewport* v,
                                     int32_t stroke);

}  // namespace qv::engine
