// Point-by-point graphics: the next point of an open graphic (a polyline,
// a curve or a double line) and its closing.
#include <cmath>

#include "apidraw.h"
#include "undo.h"

using namespace cmdlib;

namespace {

// The context only decides whether the call is valid; the graphic may lie
// in any drawing.  False after reporting.
bool ContextAndGraphic(const DwgContext* context, GraphicRecord* graphic, ApiErrorRecord* error) {
  CommandRun checks(context, nullptr, error);
  if (!checks.Begin()) return false;
  if (!graphic) {
    checks.Fail(2, kMsgInvalidArguments);
    return false;
  }
  return true;
}

}  // namespace

CMDLIB_API HRESULT CMDLIB_CALL DwgGraphicNextPoint(const DwgContext* context, GraphicRecord* graphic, double x,
                                                   double y, double z, ApiErrorRecord* error) {
  if (!ContextAndGraphic(context, graphic, error)) return E_FAIL;
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
    return ReportFailure(error, 10, kMsgInvalidArguments);
  VertexRecord* v = VertexNewEx(x, y, z);
  if (!v) return ReportFailure(error, 2, kMsgOutOfMemory);
  // The engine marks the graphic for regeneration; nothing is redrawn here.
  const bool added = GraphicVertexAdd(graphic, v) != nullptr;
  VertexDispose(&v);
  return added ? 0 : ReportFailure(error, 2, kMsgOutOfMemory);
}

CMDLIB_API HRESULT CMDLIB_CALL DwgGraphicClose(const DwgContext* context, GraphicRecord* graphic,
                                               ApiErrorRecord* error) {
  if (!ContextAndGraphic(context, graphic, error)) return E_FAIL;
  uintptr_t it = 0;
  VertexRecord* first = GraphicVertexFirst(graphic, &it, 0, -1);
  if (!first) return ReportFailure(error, 2, kMsgUnknownGraphic);
  if (!GraphicVertexAdd(graphic, first)) return ReportFailure(error, 2, kMsgOutOfMemory);
  GraphicSetClosed(graphic, 1);
  GraphicSetDirty(graphic, 1);
  if (IHostApplication* host = AppGetCustomInterface(AppGetCurrentApp())) {
    host->Refresh(1);
    host->Release();
  }
  return 0;
}
