// The construction commands: unlimited lines and circles on the drawing's
// construction layer, with its dash-dot line style, both made on first use.
#include <cmath>

#include "apidraw.h"
#include "circle.h"
#include "graphic.h"
#include "undo.h"

namespace cmdlib {
namespace {

// Makes construction graphics by two routes that meet in the same layer and pen style. Lines are
// built here in one CommandRun, which sets layer, flag and pen before it finishes. Circles first
// call PrepareMark, which finds or makes the layer, and then hand the mark to the builders in
// circle.cpp, which apply it after the undo record. On both routes the layer is used only when
// drawing into the root. This one name is the key for both the layer and the line style.
constexpr const char* kConstructionName = "$CONSTRUCTION";
constexpr int16_t kConstructionPen = 4;

// Looks the style up by name before adding it, so repeated commands share one entry. A negative id
// would be returned as it is; the caller turns it down.
int16_t ConstructionLineStyle(DrawingRecord* drawing) {
  TableRecord* styles = LineStyleGetHandle(drawing);
  const int16_t id = LineStyleGetID(styles, kConstructionName);
  if (id) return id;
  // The count 4 in the call below must match this array. One repeat of the pattern is 0.2 + 0.05 +
  // 0 + 0.05 = 0.3 long.
  const double dashes[4] = {0.2, -0.05, 0.0, -0.05};  // dash, gap, dot, gap
  return LineStyleNew(styles, kConstructionName, 0, 0, 4, dashes);
}

// The construction layer's id, made with its line style when missing; 0
// when it cannot be made.
uint16_t ConstructionLayer(DrawingRecord* drawing) {
  // An existing layer is taken as found; its line style is neither checked nor reset.
  if (const uint16_t id = LayerGetID(drawing, kConstructionName)) return id;
  const int16_t style = ConstructionLineStyle(drawing);
  // Must precede the cast below, which would turn -1 into 65535, a seemingly valid id.
  if (style <= 0) return 0;
  return LayerNew(drawing, kConstructionName, 1, 0, 0, 0, static_cast<uint16_t>(style), 0);
}

// Only answers and reports nothing, so PrepareMark can leave the error to the command that
// follows.
bool AllFinite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// Whether the command draws into the working drawing's root; then the
// construction layer is made first (the circle's settings follow its
// record).  False after reporting that the layer could not be made.
bool PrepareMark(const DwgContext* context, std::initializer_list<double> values, ApiErrorRecord* error,
                 ConstructionMark* mark) {
  DwgContext working{};
  ResolveDwgContext(&working, context, 1);
  // The null tests matter: without them a missing parent could compare equal to a missing root.
  mark->in_root = working.drawing && working.parent && working.parent == DrawingGetRootGraphic(working.drawing);
  // Returning here with layer 0 also keeps a command that is bound to fail from adding a layer to
  // the drawing.
  if (!mark->in_root || !AllFinite(values)) return true;  // the command itself reports bad values
  mark->layer = ConstructionLayer(working.drawing);
  if (mark->layer) return true;
  ReportFailure(error, 1, kMsgOutOfMemory);
  return false;
}

HRESULT MakeConstructionLine(const DwgContext* context, const double p1[3], const double p2[3], GraphicRecord** out,
                             ApiErrorRecord* error, uint32_t undo_id) {
  CommandRun run(context, out, error);
  if (!run.Begin() || !run.Finite({p1[0], p1[1], p1[2], p2[0], p2[1], p2[2]})) return E_FAIL;
  const bool in_root = run.InRoot();
  uint16_t layer = 0;
  if (in_root) {
    layer = ConstructionLayer(run.drawing());
    // The layer is settled before the undo record is opened, so a failure here leaves no record
    // begun.
    if (!layer) return run.Fail(1, kMsgOutOfMemory);
    // Reached only in the root; elsewhere the line is built without this call.
    if (!run.OpenUndo(undo_id)) return E_FAIL;
  }
  GraphicRecord* g = run.Create(GRAPHIC_KIND_VERTEX, 0, kGenericStyle, 11);
  if (!g) return E_FAIL;
  if (in_root) GraphicSetLayer(g, static_cast<int16_t>(layer));
  GraphicSetUnlimited(g, 1);
  GraphicSetPenStyle(g, kConstructionPen);
  // The two points fix the line's position and direction; the unlimited flag set above makes their
  // spacing irrelevant.
  if (!run.AddVertex(p1[0], p1[1], p1[2], 1, kMsgOutOfMemory) ||
      !run.AddVertex(p2[0], p2[1], p2[2], 1, kMsgOutOfMemory))
    return E_FAIL;
  return run.Finish();
}

}  // namespace
}  // namespace cmdlib

using namespace cmdlib;

CMDLIB_API HRESULT CMDLIB_CALL DwgConstructionAngularLine(const DwgContext* context, double x1, double y1, double z1,
                                                          double x2, double y2, double z2, GraphicRecord** graphic,
                                                          ApiErrorRecord* error) {
  const double p1[3] = {x1, y1, z1}, p2[3] = {x2, y2, z2};
  return MakeConstructionLine(context, p1, p2, graphic, error, 41031);
}

CMDLIB_API HRESULT CMDLIB_CALL DwgConstructionHorizontalLine(const DwgContext* context, double x, double y, double z,
                                                             GraphicRecord** graphic, ApiErrorRecord* error) {
  // The second point only gives the direction, so any step along x would do: (5,2,0) is paired
  // with (6,2,0).
  const double p1[3] = {x, y, z}, p2[3] = {x + 1, y, z};
  return MakeConstructionLine(context, p1, p2, graphic, error, 41032);
}

CMDLIB_API HRESULT CMDLIB_CALL DwgConstructionVerticalLine(const DwgContext* context, double x, double y, double z,
                                                           GraphicRecord** graphic, ApiErrorRecord* error) {
  // As for the horizontal line, with the step of 1 along y.
  const double p1[3] = {x, y, z}, p2[3] = {x, y + 1, z};
  return MakeConstructionLine(context, p1, p2, graphic, error, 41033);
}

CMDLIB_API HRESULT CMDLIB_CALL DwgConstructionCenterAndPoint(const DwgContext* context, double cx, double cy, double cz,
                                                             double px, double py, double pz, GraphicRecord** graphic,
                                                             ApiErrorRecord* error) {
  ConstructionMark mark;
  // PrepareMark has already filled the error record when it returns false, so nothing is reported
  // here.
  if (!PrepareMark(context, {cx, cy, cz, px, py, pz}, error, &mark)) return E_FAIL;
  const double c[3] = {cx, cy, cz}, p[3] = {px, py, pz};
  // The mark is passed even outside the root, since the unlimited flag and the pen style still
  // have to be applied.
  return CircleCenterAndPoint(context, c, p, graphic, 41028, error, &mark);
}

CMDLIB_API HRESULT CMDLIB_CALL DwgConstructionDoublePoint(const DwgContext* context, double x1, double y1, double z1,
                                                          double x2, double y2, double z2, GraphicRecord** graphic,
                                                          ApiErrorRecord* error) {
  ConstructionMark mark;
  if (!PrepareMark(context, {x1, y1, z1, x2, y2, z2}, error, &mark)) return E_FAIL;
  const double p1[3] = {x1, y1, z1}, p2[3] = {x2, y2, z2};
  return CircleDoublePoint(context, p1, p2, graphic, 41029, error, &mark);
}

CMDLIB_API HRESULT CMDLIB_CALL DwgConstructionTriplePoint(const DwgContext* context, double x1, double y1, double z1,
                                                          double x2, double y2, double z2, double x3, double y3,
                                                          double z3, GraphicRecord** graphic, ApiErrorRecord* error) {
  ConstructionMark mark;
  // The heights are included although the circle ends up at z 0: the command refuses bad ones
  // later, and no layer should be made for it before that.
  if (!PrepareMark(context, {x1, y1, z1, x2, y2, z2, x3, y3, z3}, error, &mark)) return E_FAIL;
  const double p1[3] = {x1, y1, z1}, p2[3] = {x2, y2, z2}, p3[3] = {x3, y3, z3};
  return CircleTriplePoint(context, p1, p2, p3, graphic, 41030, error, &mark);
}
