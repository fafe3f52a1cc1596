// The linear dimension commands: a dimension of the parametric linear
// dimension kind between two points (or over a graphic), linked as an
// associate to the graphics through its measured points.
#include <cmath>

#include "apidraw.h"
#include "undo.h"

namespace cmdlib {
namespace {

enum DimensionKind : int32_t { kHorizontal = 1, kVertical = 2, kParallel = 3 };

}  // namespace
}  // namespace cmdlib

using namespace cmdlib;

CMDLIB_API HRESULT CMDLIB_CALL DwgDimLinear(const DwgContext* context, double x1, double y1, double z1, double x2,
                                            double y2, double z2, double x3, double y3, double z3,
                                            GraphicRecord** graphic, ApiErrorRecord* error, int32_t kind) {
  // Always a new graphic: the out argument's value on entry is not used.
  GraphicRecord* made = nullptr;
  CommandRun run(context, &made, error);
  if (!run.Begin()) return E_FAIL;
  // Another kind fails without a word in the error record.
  if (kind != kHorizontal && kind != kVertical && kind != kParallel) return E_FAIL;
  if (!run.Finite({x1, y1, z1, x2, y2, z2, x3, y3, z3})) return E_FAIL;
  if (!run.OpenUndo(41038)) return E_FAIL;
  const int32_t method = RegenMethodFromName(AppGetCurrentApp(), "QVW25DimLin");
  if (!run.Create(GRAPHIC_KIND_VERTEX, method, "Dimension Properties", 11)) return E_FAIL;
  double d[3];
  if (kind == kHorizontal) {
    d[0] = x1 + 1, d[1] = y1, d[2] = z1;
  } else if (kind == kVertical) {
    d[0] = x1, d[1] = y1 + 1, d[2] = z1;
  } else {
    d[0] = x1 + (x2 - x1), d[1] = y1 + (y2 - y1), d[2] = 0;
  }
  // The direction, the measured points, then the dimension-line point three times.
  const double points[6][3] = {{d[0], d[1], d[2]}, {x1, y1, z1}, {x2, y2, z2},
                               {x3, y3, z3},       {x3, y3, z3}, {x3, y3, z3}};
  for (const auto& p : points)
    if (!run.AddVertex(p[0], p[1], p[2], 1, kMsgOutOfMemory)) return E_FAIL;
  DrawingRecord* drawing = run.drawing();
  const HRESULT result = run.Finish([&](GraphicRecord* g) {
    if (!drawing) return;
    for (const auto* p : {points[1], points[2]}) {
      VertexRecord* v = VertexNewEx(p[0], p[1], p[2]);
      if (v) LinkCollectSubjects(drawing, g, v);
      VertexDispose(&v);
    }
  });
  if (result == 0 && graphic) *graphic = made;
  return result;
}

CMDLIB_API HRESULT CMDLIB_CALL DwgDimLinearEntity(const DwgContext* context, GraphicRecord* measured, double x3,
                                                  double y3, double z3, GraphicRecord** graphic, ApiErrorRecord* error,
                                                  int32_t kind) {
  {
    CommandRun checks(context, nullptr, error);
    if (!checks.Begin()) return E_FAIL;
    if (!measured) return checks.Fail(10, kMsgInvalidArguments);
  }
  double p1[3], p2[3];
  uintptr_t it = 0;
  VertexRecord* first =
      GraphicGetKind(measured) == GRAPHIC_KIND_VERTEX ? GraphicVertexFirst(measured, &it, 0, -1) : nullptr;
  VertexRecord* last = nullptr;
  for (VertexRecord* v = first; v; v = GraphicVertexNext(measured, &it, 0, -1)) last = v;
  if (first && last && last != first) {
    // A polyline: its end points.
    p1[0] = VertexGetX(first), p1[1] = VertexGetY(first), p1[2] = VertexGetZ(first);
    p2[0] = VertexGetX(last), p2[1] = VertexGetY(last), p2[2] = VertexGetZ(last);
  } else {
    // Any other graphic: across its extents, which must be set.
    Extents* extents = GraphicGetExtentsSel(measured, 0);
    float box[6] = {};
    if (!extents || !ExtentsValid(extents) || !ExtentsGetBounds(extents, box))
      return ReportFailure(error, 10, kMsgInvalidArguments);
    p1[0] = box[0], p1[1] = box[2], p1[2] = box[4];
    p2[0] = box[1], p2[1] = box[3], p2[2] = box[5];
  }
  return DwgDimLinear(context, p1[0], p1[1], p1[2], p2[0], p2[1], p2[2], x3, y3, z3, graphic, error, kind);
}
