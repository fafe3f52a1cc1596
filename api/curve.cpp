// The curve commands: the open start of a spline or Bezier curve of the
// parametric curve kind, which later points extend.
#include "apidraw.h"
#include "graphic.h"
#include "undo.h"

namespace cmdlib {
namespace {

constexpr const char* kCurveKind = "QVW30CURVE";
constexpr const char* kCurveStyle = "Curve Properties";

void SetSplineType(DrawingRecord* drawing, intptr_t type) {
  TableSetIntVarEx(DrawingGetTable(drawing, "_DrawingDefaults_"), "$SPLINETYPE", static_cast<int32_t>(type));
}

// The curve type goes to the drawing's $SPLINETYPE (0 spline, 1 Bezier),
// from which the curve kind takes its defaults.  Written first, and again
// once the style's tree is the default tree (whose templates write their
// own values back into the variables).
HRESULT CurveStart(int32_t type, const DwgContext* context, const double p[3], GraphicRecord** out, uint32_t undo_id,
                   ApiErrorRecord* error) {
  CommandRun run(context, out, error);
  if (!run.Begin() || !run.Finite({p[0], p[1], p[2]})) return E_FAIL;
  if (run.drawing()) SetSplineType(run.drawing(), type);
  if (!run.OpenUndo(undo_id)) return E_FAIL;
  const int32_t method = RegenMethodFromName(AppGetCurrentApp(), kCurveKind);
  if (!run.Create(GRAPHIC_KIND_VERTEX, method, kCurveStyle, 11, {SetSplineType, type}))
    return run.Fail(2, kMsgOutOfMemory);
  // The first point before the record takes the graphic: a failing vertex
  // never frees a graphic that a record holds.
  if (!run.AddVertex(p[0], p[1], p[2], 2, kMsgOutOfMemory)) return E_FAIL;
  return run.Finish();
}

}  // namespace
}  // namespace cmdlib

using namespace cmdlib;

CMDLIB_API HRESULT CMDLIB_CALL DwgCurveSpline(const DwgContext* context, double x, double y, double z,
                                              GraphicRecord** graphic, ApiErrorRecord* error) {
  const double p[3] = {x, y, z};
  return CurveStart(0, context, p, graphic, 41018, error);
}

CMDLIB_API HRESULT CMDLIB_CALL DwgCurveBezier(const DwgContext* context, double x, double y, double z,
                                              GraphicRecord** graphic, ApiErrorRecord* error) {
  const double p[3] = {x, y, z};
  return CurveStart(1, context, p, graphic, 41019, error);
}
