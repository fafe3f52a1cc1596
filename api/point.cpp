// The point markers (the parametric point kind), the text command and the
// outline line style of hatch fills.
#include <string>

#include "apidraw.h"
#include "graphic.h"
#include "ole/bstr.h"
#include "undo.h"

namespace cmdlib {
namespace {

// Makes single-point markers and text through CommandRun, and finds or makes the line style that
// hatches are outlined with. The five marker functions pass through DwgPointUserType to
// PointMarker and differ in the undo id, which names the undo record and also yields the marker
// type. Text follows the same run but fills its graphic with TextSetVWHAEx instead of AddVertex. A
// run's helper that returns false or null has already reported the error, so the caller just
// returns E_FAIL. The hatch style function works directly on the drawing's tables and opens no
// undo record.
constexpr uint32_t kFirstPointUndo = 41020;  // "Point Dot"; the marker type counts from it
constexpr const char* kInvisible = "$INVISIBLE";

HRESULT PointMarker(const DwgContext* context, double x, double y, double z, GraphicRecord** out, ApiErrorRecord* error,
                    uint32_t undo_id) {
  // Always a new graphic, whatever the out argument holds.
  GraphicRecord* made = nullptr;
  // The run sees the local null pointer, so Create makes a graphic of its own and a failure frees
  // it.
  CommandRun run(context, &made, error);
  if (!run.Begin() || !run.Finite({x, y, z})) return E_FAIL;
  if (!run.OpenUndo(undo_id)) return E_FAIL;
  const int32_t method = RegenMethodFromName(AppGetCurrentApp(), "QVW30POINT");
  GraphicRecord* g = run.Create(GRAPHIC_KIND_VERTEX, method, "Point Properties", 11);
  if (!g) return E_FAIL;
  // The ids run in step with the types: DwgSquare passes 41022, and 41022 - 41020 gives type 2.
  int16_t type = static_cast<int16_t>(undo_id - kFirstPointUndo);
  char name[] = "$POINTTYPE";
  char* names[] = {name};
  int32_t id = -1;
  // When the name is not found the type is left unset and the marker is still made.
  if (GraphicGetIDsOfNames(g, names, 1, 0, &id)) GraphicSetProperty(g, id, GraphicPropertyType(g, id, 0), &type);
  if (!run.AddVertex(x, y, z, 1, kMsgOutOfMemory)) return E_FAIL;
  const HRESULT result = run.Finish();
  // The caller's pointer is written only on success; after a failure it keeps its old value. It
  // may be null, and the marker is still inserted.
  if (result == 0 && out) *out = made;
  return result;
}

}  // namespace
}  // namespace cmdlib

using namespace cmdlib;

CMDLIB_API HRESULT CMDLIB_CALL DwgPointUserType(const DwgContext* context, double x, double y, double z,
                                                const char* marker, GraphicRecord** graphic, ApiErrorRecord* error,
                                                int32_t undo_id) {
  return PointMarker(context, x, y, z, graphic, error, static_cast<uint32_t>(undo_id));
}

CMDLIB_API HRESULT CMDLIB_CALL DwgDot(const DwgContext* context, double x, double y, double z, GraphicRecord** graphic,
                                      ApiErrorRecord* error) {
  return DwgPointUserType(context, x, y, z, "\x9E", graphic, error, 41020);
}
CMDLIB_API HRESULT CMDLIB_CALL DwgStar(const DwgContext* context, double x, double y, double z, GraphicRecord** graphic,
                                       ApiErrorRecord* error) {
  return DwgPointUserType(context, x, y, z, "\xAB", graphic, error, 41021);
}
CMDLIB_API HRESULT CMDLIB_CALL DwgSquare(const DwgContext* context, double x, double y, double z,
                                         GraphicRecord** graphic, ApiErrorRecord* error) {
  return DwgPointUserType(context, x, y, z, "\x6E", graphic, error, 41022);
}
CMDLIB_API HRESULT CMDLIB_CALL DwgCross(const DwgContext* context, double x, double y, double z,
                                        GraphicRecord** graphic, ApiErrorRecord* error) {
  return DwgPointUserType(context, x, y, z, "\xAA", graphic, error, 41023);
}
CMDLIB_API HRESULT CMDLIB_CALL DwgCircle(const DwgContext* context, double x, double y, double z,
                                         GraphicRecord** graphic, ApiErrorRecord* error) {
  return DwgPointUserType(context, x, y, z, "\xA1", graphic, error, 41024);
}

CMDLIB_API HRESULT CMDLIB_CALL DwgText(const DwgContext* context, double x, double y, double z, const BSTR* text,
                                       double height, double angle, GraphicRecord** graphic, ApiErrorRecord* error,
                                       int32_t justification) {
  // Unlike the markers, this hands the caller's own pointer to the run: a graphic already in it is
  // reused, so it must hold null or a valid graphic on entry.
  CommandRun run(context, graphic, error);
  if (!run.Begin() || !run.Finite({x, y, z, height, angle})) return E_FAIL;
  // The graphic comes before the undo record.
  if (!run.Create(GRAPHIC_KIND_TEXT, 0, kGenericStyle, 11) || !run.OpenUndo(41034)) return E_FAIL;
  // This vertex belongs to the function, not to the run, whose cleanup would not free it.
  VertexRecord* reference = VertexNewEx(x, y, z);
  if (!reference) return run.Fail(1, kMsgOutOfMemory);
  prVertexSetFlags(reference, VertexGetFlags(reference) | 0x1);  // pen down
  // Wide text in the ANSI code page; characters it cannot hold become "?".
  const bool has_text = text && *text;
  const std::string ansi = has_text ? qv::ole::AnsiFromWideBstr(*text) : std::string();
  const int32_t set = TextSetVWHAEx(run.graphic(), reference, 0, height, angle, has_text ? ansi.c_str() : nullptr,
                                    static_cast<int16_t>(justification));
  // Freed before the result is tested, so both outcomes release it.
  VertexDispose(&reference);
  // Fail also ends the undo record and frees the graphic if this run made it.
  if (!set) return run.Fail(1, kMsgOutOfMemory);
  return run.Finish();
}

// Answers a pen style id, or 0 without a drawing or when the style cannot be made.
CMDLIB_API int16_t CMDLIB_CALL DrawingGetHatchStyle(DrawingRecord* drawing) {
  if (!drawing) return 0;
  GraphicRecord* templ = nullptr;
  if (PropertyStyleGetID(drawing, "Hatch Properties")) {
    if (GraphicRecord* tree = GetPropertyStyleTree(drawing, "Hatch Properties", 11, 0)) {
      uintptr_t it = 0;
      templ = GraphicFirst(tree, &it, 0, 1);
    }
  }
  TableRecord* styles = LineStyleGetHandle(drawing);
  const int16_t existing = LineStyleGetID(styles, kInvisible);
  if (!existing) {
    const double gaps[2] = {-100.0, -100.0};  // only gaps: nothing drawn
    const int16_t made = LineStyleNew(styles, kInvisible, 0, 0, 2, gaps);
    // Storing the new id in the template makes later calls, which find the style present, read
    // that id back until the template's pen style changes.
    if (made && templ) GraphicSetPenStyle(templ, made);
    return made;
  }
  // Once the style exists, the template's current pen style takes precedence, even if it is
  // another one.
  return templ ? GraphicGetPenStyle(templ) : existing;
}
