// The line and arc picks: the engine's distance search over the root, the
// matrix report to the host, and which picked graphics a tool accepts.
#include "pick.h"

#include <cstring>

#include "utilities.h"
#include "win/message.h"
#include "win/ui.h"

namespace qv::tools {

namespace {

constexpr uint32_t kMsgMatrixReport = 4519;

// An id of 0 is rejected explicitly, so an unknown name never counts as a match.
bool HasMethod(AppRecord* app, int32_t method, const char* name) {
  const int32_t id = RegenMethodFromName(app, name);
  MODLXResult(1);
  return id != 0 && id == method;
}

// Whether a tool may build on the picked graphic.
bool Acceptable(DrawingRecord* drawing, GraphicRecord* picked) {
  // Graphics without a regeneration method are accepted whatever their kind. Of the others only
  // three named methods pass, each tied to its graphic kinds: the brush method allows vertex and
  // arc graphics, the other two only vertex graphics.
  const int32_t method = GraphicGetRegenMethod(picked);
  if (method == 0) return true;
  AppRecord* app = DrawingGetApp(drawing);
  if (!app) app = AppGetCurrentApp();
  const int32_t kind = GraphicGetKind(picked);
  if (kind == GRAPHIC_KIND_VERTEX && HasMethod(app, method, "QVW25DblLine")) return true;
  if ((kind == GRAPHIC_KIND_VERTEX || kind == GRAPHIC_KIND_ARC) && HasMethod(app, method, "QVW25Brush")) return true;
  return kind == GRAPHIC_KIND_VERTEX && HasMethod(app, method, "QVW30CURVE");
}

// Steps shared by both picks: the search, the matrix report, the point
// back in the work plane.  The picked graphic, null when nothing is near.
GraphicRecord* Search(DrawingRecord* drawing, VertexRecord* point, VertexRecord* out, GraphicRecord* scratch,
                      uint32_t flags, HWND window) {
  if (!drawing || !point || !out || !scratch) return nullptr;
  GraphicRecord* root = DrawingGetRootGraphic(drawing);
  if (!root) return nullptr;
  const bool plane = DrawingGetWorkPlane(drawing) != nullptr;
  // The search runs on this world copy, so the caller's point keeps its work plane coordinates.
  // Without a work plane the copy is used as it stands.
  VertexRecord* world = VertexNewEx(VertexGetX(point), VertexGetY(point), VertexGetZ(point));
  if (!world) return MODLXSetResult(1), nullptr;
  if (plane) WorkPlaneToWorld(drawing, point, world, nullptr);
  GraphicRecord* picked = nullptr;
  const double distance =
      GraphicGetDistanceEx2(root, world, nullptr, out, scratch, &picked, GetPickAperture(drawing), flags, 0, 1);
  VertexDispose(&world);
  if (plane && picked) {
    const Matrix* matrix = GraphicGetMatrix(picked);
    // Reported only when the picked graphic's matrix differs from the work plane's. SendMessage
    // returns after the host has handled it, so the report can live on the stack.
    if (window && !MatrixEqual(matrix, WorkPlaneGetMatrix(drawing))) {
      MatrixReport report{drawing, matrix, 0};
      SendMessage(window, kMsgMatrixReport, 0, reinterpret_cast<LPARAM>(&report));
    }
    WorldToWorkPlane(drawing, out, out, nullptr);
  }
  // A negative distance means no hit, whatever picked holds.
  return distance < 0 ? nullptr : picked;
}

// The scratch graphic's vertices into the work plane, with its matrix.
void IntoWorkPlane(DrawingRecord* drawing, GraphicRecord* scratch) {
  // Vertices and matrix change together, so the scratch graphic stays consistent with the work
  // plane. Without a plane nothing is touched.
  if (!DrawingGetWorkPlane(drawing)) return;
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(scratch, &it, 0, 0xFFFF); v; v = GraphicVertexNext(scratch, &it, 0, 0xFFFF))
    WorldToWorkPlane(drawing, v, v, nullptr);
  GraphicSetMatrix(scratch, WorkPlaneGetMatrix(drawing));
}

int32_t Refused(int32_t beep) {
  if (beep) MessageBeep(MB_ICONEXCLAMATION);
  return 0;
}

}  // namespace

// The picked segment is read from the first two vertices of scratch. On refusal the result is 0,
// but out and scratch may already have been changed by the search.
int32_t PickLineGraphic(DrawingRecord* drawing, VertexRecord* point, VertexRecord* out, GraphicRecord* scratch,
                        int32_t beep, HWND window) {
  GraphicRecord* picked = Search(drawing, point, out, scratch, kPickLineFlags, window);
  if (!picked || !Acceptable(drawing, picked)) return Refused(beep);
  if (GraphicVertexCount(scratch, 0, 0xFFFF) < 2) return Refused(beep);
  VertexRecord* a = GraphicVertexAt(scratch, 0);
  VertexRecord* b = GraphicVertexAt(scratch, 1);
  const double dx = VertexGetX(b) - VertexGetX(a), dy = VertexGetY(b) - VertexGetY(a),
               dz = VertexGetZ(b) - VertexGetZ(a);
  // Compares the squared length, so the ends must lie more than 1e-7 apart: 5e-8 gives 2.5e-15 and
  // is refused. The negated form also refuses a NaN.
  if (!(dx * dx + dy * dy + dz * dz > 1e-14)) return Refused(beep);
  IntoWorkPlane(drawing, scratch);
  return 1;
}

// Unlike the line pick, this does not filter by regeneration method; it relies on what the search
// left in scratch, which must be an arc with at least four vertices. The conversion into the work
// plane comes only after these checks, so a refused scratch is left unconverted.
int32_t PickArcGraphic(DrawingRecord* drawing, VertexRecord* point, VertexRecord* out, GraphicRecord* scratch,
                       int32_t beep, HWND window) {
  GraphicRecord* picked = Search(drawing, point, out, scratch, kPickArcFlags, window);
  if (!picked) return Refused(beep);
  if (GraphicGetKind(scratch) != GRAPHIC_KIND_ARC || GraphicVertexCount(scratch, 0, 0xFFFF) <= 3) return Refused(beep);
  IntoWorkPlane(drawing, scratch);
  return 1;
}

}  // namespace qv::tools
