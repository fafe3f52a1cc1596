// The pick of a boundary piece: the graphic under the point, an arc whole
// or the drawn polyline run at the point searched through groups and block
// insertions, and the work-plane rule for graphics in another plane.
#include <algorithm>
#include <set>

#include "path_hatch.h"
#include "utilities.h"
#include "win/ui.h"

namespace qv::tools {

namespace {

struct RunSearch {
  DrawingRecord* drawing;
  PathPoint at;
  std::set<GraphicRecord*> blocks;  // the blocks the walk is inside
  GraphicRecord* found = nullptr;   // a new kind-11 polyline or arc copy
};

// A child's matrix under its parent's: the child's own applies first.
Matrix* Combined(const Matrix* outer, const Matrix* inner) {
  if (!outer) return inner ? MatrixCopyEx(inner) : nullptr;
  if (!inner) return MatrixCopyEx(outer);
  return MatrixMatrixMultiplyEx(outer, inner);
}

// The drawn run of the vertex graphic (under the matrix) whose segment holds
// the point.  A run starts at the first vertex and at every vertex whose
// segment is not drawn, and takes the following vertices whose segments are.
GraphicRecord* RunAt(GraphicRecord* g, const Matrix* m, const PathPoint& at) {
  PathPoints pts;
  std::vector<uint32_t> flags;
  const size_t count = static_cast<size_t>(std::max(0, GraphicVertexCount(g, 0, 0xFFFF)));
  pts.reserve(count);
  flags.reserve(count);
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0xFFFF); v; v = GraphicVertexNext(g, &it, 0, 0xFFFF)) {
    VertexRecord* w = m ? VertexCopy(v, m) : nullptr;
    if (m && !w) return nullptr;  // out of memory: not the point untransformed
    const VertexRecord* s = w ? w : v;
    pts.push_back({VertexGetX(s), VertexGetY(s), VertexGetZ(s)});
    flags.push_back(VertexGetFlags(v));
    if (w) VertexDispose(&w);
  }
  const bool unlimited = (prGraphicGetFlags(g) & 0x200) != 0;
  size_t i = 0;
  while (i + 1 < pts.size()) {
    // A run: pts[i] and the following vertices whose segments are drawn.
    size_t j = i + 1;
    while (j < pts.size() && (flags[j] & 0x1)) ++j;
    if (j > i + 1) {
      for (size_t k = i; k + 1 < j; ++k) {
        const PathPoint& a = pts[k];
        const PathPoint& b = pts[k + 1];
        const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        const double t = len2 > 0 ? ((at.x - a.x) * dx + (at.y - a.y) * dy) / len2 : 1.0;
        const PathPoint foot{a.x + t * dx, a.y + t * dy, 0};
        if ((unlimited || (t >= -1e-14 && t <= 1)) && SamePlanePoint(foot, at)) {
          GraphicRecord* run = GraphicNewEx(GraphicGetApp(g), -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
          if (!run) return nullptr;
          // The run's points as they were read: under the matrix, every segment drawn.
          if (GraphicVertexAddCopies(run, g, static_cast<int32_t>(i), static_cast<int32_t>(j - i), m,
                                     kPathVertexFlags, 0xFFFF) < 0) {
            GraphicDumpAll(&run);
            return nullptr;
          }
          GraphicSetExtentsDirty(run, 1);
          return run;
        }
      }
    }
    // The next run starts where the pen comes down again after the lift.
    i = j;
  }
  return nullptr;
}

void Search(RunSearch& s, GraphicRecord* g, const Matrix* m) {
  if (s.found || !g) return;
  const int32_t kind = GraphicGetKind(g);
  if (kind == GRAPHIC_KIND_ARC) {
    GraphicRecord* copy = m ? GraphicCopyEx(g, m, 0, 0) : ClonePiece(g);
    if (copy && DistanceToPiece(copy, s.at) >= 0 && DistanceToPiece(copy, s.at) <= 1e-7) s.found = copy;
    else if (copy) GraphicDumpAll(&copy);
    return;
  }
  if (kind == GRAPHIC_KIND_VERTEX) {
    s.found = RunAt(g, m, s.at);
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicFirst(g, &it, 0, 1); c && !s.found; c = GraphicNext(g, &it, 0, 1)) {
      Matrix* cm = Combined(m, GraphicGetMatrix(c));
      Search(s, c, cm);
      if (cm) MatrixDispose(&cm);
    }
    return;
  }
  if (kind == GRAPHIC_KIND_INSERT) {
    TableRecord* blocks = BlocksFromDrawing(s.drawing);
    GraphicRecord* block = blocks ? BlockGetGraphic(blocks, InsertGetBlockID(g)) : nullptr;
    if (!block || s.blocks.count(block)) return;
    Matrix* im = InsertGetMatrix(g, block);
    Matrix* cm = Combined(m, im);
    s.blocks.insert(block);
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicFirst(block, &it, 0, 1); c && !s.found; c = GraphicNext(block, &it, 0, 1)) {
      Matrix* ccm = Combined(cm, GraphicGetMatrix(c));
      Search(s, c, ccm);
      if (ccm) MatrixDispose(&ccm);
    }
    s.blocks.erase(block);
    if (cm) MatrixDispose(&cm);
    if (im) MatrixDispose(&im);
  }
}

}  // namespace

bool CPathHatchDragger::PickGraphic(const PathPoint& p) {
  if (picked_) GraphicDumpAll(&picked_);
  if (picked_point_) VertexDispose(&picked_point_);
  picked_hit_ = nullptr;
  GraphicRecord* root = DrawingGetRootGraphic(drawing_);
  VertexRecord* at = VertexNewEx(p.x, p.y, p.z);
  picked_point_ = VertexNewEx(0, 0, 0);
  if (!root || !at || !picked_point_) {
    if (at) VertexDispose(&at);
    return false;
  }
  if (DrawingGetWorkPlane(drawing_)) WorkPlaneToWorld(drawing_, at, at, nullptr);
  GraphicRecord* hit = nullptr;
  const double d = GraphicGetDistanceEx2(root, at, nullptr, picked_point_, nullptr, &hit, GetPickAperture(drawing_),
                                         3587, 0, 0);
  VertexDispose(&at);
  MODLXResult(1);
  if (d < 0 || !hit) return false;
  picked_hit_ = hit;
  const Matrix* own = GraphicGetMatrix(hit);
  // The search runs in the hit graphic's own coordinates.
  Matrix* inverse = own ? MatrixOrthoInvertEx(own) : nullptr;
  if (inverse) {
    VertexRecord* local = VertexCopy(picked_point_, inverse);
    if (local) {
      VertexSetFrom(picked_point_, local, 0, 0, 0);
      VertexDispose(&local);
    }
    MatrixDispose(&inverse);
  }
  RunSearch s{drawing_, {VertexGetX(picked_point_), VertexGetY(picked_point_), VertexGetZ(picked_point_)}, {}};
  if (GraphicGetKind(hit) == GRAPHIC_KIND_ARC) s.found = ClonePiece(hit);
  else Search(s, hit, nullptr);
  if (!s.found) return false;
  if (s.found && GraphicGetMatrix(s.found)) GraphicSetMatrix(s.found, nullptr);
  GraphicSetReferencePoint(s.found, nullptr);
  const Matrix* plane = WorkPlaneGetMatrix(drawing_);
  if (!MatrixEqual(own, plane) && !(MatrixIsIdentity(own) && MatrixIsIdentity(plane))) {
    if (!pieces_.empty()) {
      GraphicDumpAll(&s.found);
      return false;
    }
    if (!DrawingGetWorkPlane(drawing_)) DrawingCreateWorkPlane(drawing_, own);
    GraphicSetMatrix(temp_, own);
    if (trace_) GraphicSetMatrix(trace_, own);
  }
  picked_ = s.found;
  return true;
}

}  // namespace qv::tools
