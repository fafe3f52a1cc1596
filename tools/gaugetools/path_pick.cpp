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
// segment is not drawn, and takes the following vertices whose segments
// are; the walk reads the points only until the hit, then the flags to the
// run's end.
GraphicRecord* RunAt(GraphicRecord* g, const Matrix* m, const PathPoint& at) {
  const bool unlimited = (prGraphicGetFlags(g) & 0x200) != 0;
  VertexRecord* moved = m ? VertexNewEx(0, 0, 0) : nullptr;
  if (m && !moved) return nullptr;
  auto point = [&](const VertexRecord* v) {
    const VertexRecord* s = v;
    if (moved) {
      VertexSet(moved, VertexGetX(v), VertexGetY(v), VertexGetZ(v));
      s = VertexTransform(moved, m);
    }
    return PathPoint{VertexGetX(s), VertexGetY(s), VertexGetZ(s)};
  };
  int32_t index = 0, start = 0, hit_start = -1, end = 0;
  PathPoint prev{};
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0xFFFF); v; v = GraphicVertexNext(g, &it, 0, 0xFFFF), ++index) {
    const bool drawn = index > 0 && (VertexGetFlags(v) & 0x1);
    if (hit_start >= 0) {
      if (!drawn) break;
      end = index + 1;
      continue;
    }
    const PathPoint b = point(v);
    if (!drawn) {
      start = index;
    } else {
      const double dx = b.x - prev.x, dy = b.y - prev.y, len2 = dx * dx + dy * dy;
      const double t = len2 > 0 ? ((at.x - prev.x) * dx + (at.y - prev.y) * dy) / len2 : 1.0;
      const PathPoint foot{prev.x + t * dx, prev.y + t * dy, 0};
      if ((unlimited || (t >= -1e-14 && t <= 1)) && SamePlanePoint(foot, at)) {
        hit_start = start;
        end = index + 1;
      }
    }
    prev = b;
  }
  if (moved) VertexDispose(&moved);
  if (hit_start < 0) return nullptr;
  GraphicRecord* run = GraphicNewEx(GraphicGetApp(g), -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  if (!run) return nullptr;
  // The run's points as they were read: under the matrix, every segment drawn.
  if (GraphicVertexAddCopies(run, g, hit_start, end - hit_start, m, kPathVertexFlags, 0xFFFF) < 0) {
    GraphicDumpAll(&run);
    return nullptr;
  }
  GraphicSetExtentsDirty(run, 1);
  return run;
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
