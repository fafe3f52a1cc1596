// Helpers the walker's files share: matrices combined on the way down and
// the nesting guard that refuses drawings nested deeper than the readers do.
#pragma once

#include "mfc/exceptions.h"
#include "model3d/errors.h"
#include "model3d/exporter.h"
#include "model3d/support.h"

#include <vector>

namespace model3d {

// A new matrix applying `own` first, then `parent`; none when neither is.
inline Matrix* Combined(const Matrix* parent, const Matrix* own) {
  if (!parent && !own) return nullptr;
  Matrix* m = MatrixMatrixMultiplyEx(parent, own);
  if (!m) AfxThrowMemoryException();
  return m;
}

// Disposes an exploded text's outlines unless a tree holds them.
inline void ReleaseExploded(GraphicRecord* exploded) {
  if (exploded && (!GraphicGetParent(exploded) || (prGraphicGetFlags(exploded) & GRAPHIC_ROOT)))
    GraphicDispose(&exploded);
}

// Counts one level of nesting for the walk; beyond the limit the drawing is
// refused.  Top-level graphics are at level 1.
struct WalkLevel {
  int& depth;
  explicit WalkLevel(int& d) : depth(d) {
    if (++depth > CDrawingWalker::kMaxDepth + 1) {
      --depth;
      ThrowModelError(kIllegalFormat);
    }
  }
  ~WalkLevel() { --depth; }
  WalkLevel(const WalkLevel&) = delete;
  WalkLevel& operator=(const WalkLevel&) = delete;
};

// Marks a block as being walked for as long as it lives.
struct ActiveBlock {
  std::vector<uint16_t>& blocks;
  ActiveBlock(std::vector<uint16_t>& b, uint16_t id) : blocks(b) { blocks.push_back(id); }
  ~ActiveBlock() { blocks.pop_back(); }
  ActiveBlock(const ActiveBlock&) = delete;
  ActiveBlock& operator=(const ActiveBlock&) = delete;
};

// A paper viewport's frame corners C1 to C4 (its first four vertices) and
// world window.  Read fails (0) for a graphic of fewer than four vertices;
// a viewport without a window is refused.
struct PaperViewport {
  VertexRecord* c[4] = {};
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int ReadFrame(GraphicRecord* g) {
    if (GraphicVertexCount(g, 0, 0xFFFF) < 4) return 0;
    uintptr_t it = 0;
    c[0] = GraphicVertexFirst(g, &it, 0, 0xFFFF);
    for (int i = 1; i < 4; ++i) c[i] = GraphicVertexNext(g, &it, 0, 0xFFFF);
    return 1;
  }
  void ReadWindow(Viewport* view) {
    Extents* window = ViewportGetExtents(view);
    if (!window) ThrowModelError(kIllegalFormat);
    x1 = ExtentsGetX1(window), y1 = ExtentsGetY1(window);
    x2 = ExtentsGetX2(window), y2 = ExtentsGetY2(window);
  }
  // The scale of the window into the frame, when the window covers the
  // extents and has a width and a height to divide by; else 0.
  int Scale(const CRect3D& e, double& k) const {
    if (!(x1 <= e.first.x && y1 <= e.first.y && x2 >= e.second.x && y2 >= e.second.y)) return 0;
    if (!(x2 - x1 != 0.0) || !(y2 - y1 != 0.0)) return 0;
    const double sx = (VertexGetX(c[2]) - VertexGetX(c[1])) / (x2 - x1);
    const double sy = (VertexGetY(c[0]) - VertexGetY(c[1])) / (y2 - y1);
    k = sy < sx ? sy : sx;
    return 1;
  }
};

// The mapping of a paper viewport's world window into its frame: the view
// matrix, the shift of the window's lower-left corner onto the frame corner
// `corner`, the scale `k` about that corner, then `placement`.
inline void ViewportMapping(CMatrixHolder& out, Viewport* view, VertexRecord* corner, double wx1, double wy1, double k,
                            const CMatrixHolder& placement) {
  CVertexHolder factors(CVertex3D(k, k, 1.0)),
      shift(CVertex3D(VertexGetX(corner) - wx1, VertexGetY(corner) - wy1, 0.0));
  CMatrixHolder scale(MatrixScaleEx(nullptr, factors.Get(), corner));
  CMatrixHolder offset(MatrixOffsetEx(nullptr, shift.Get()));
  if (!scale.Get() || !offset.Get()) AfxThrowMemoryException();
  CMatrixHolder t;
  CombineMatrices(t, scale, offset);
  CMatrixHolder m(Combined(t.Get(), ViewportGetMatrix(view)));
  CombineMatrices(out, placement, m);
}

}  // namespace model3d
