// The graphic script functions: walk, create, copy, append, delete and draw
// the current drawing's graphics, and the wrappers of the line, text and
// point marker commands.  Every function clears the global record first;
// values naming no live record of the expected kind are null handles.
#include "graphic.h"
#include "scriptfn.h"
#include "ole/bstr.h"
#include "results.h"

namespace {

using namespace cmdlib;

constexpr uint32_t kDeleteGraphicUndo = 41041;  // "Delete Graphic"
constexpr uint32_t kCreateGraphicUndo = 41042;  // "Create Graphic"
constexpr int32_t kNormalChildren = 1;          // the child mask of normal graphics


// A graphic value, or a drawing value standing for the current drawing's
// root; null when neither (category 10 reported) or when there is no
// current drawing or root (reported as the counting functions do).
GraphicRecord* GraphicOrRoot(uint32_t value) {
  if (!AppGetCurrentApp()) return FailHandle(1, kMsgUnknownGraphic), nullptr;
  GraphicRecord* g = GraphicFromHandle(value);
  if (!g && !DrawingFromHandle(value)) return FailHandle(10, kMsgInvalidArguments), nullptr;
  if (!ActiveDrawing()) return FailHandle(1, kMsgUnknownGraphic), nullptr;
  if (g) return g;
  GraphicRecord* root = ActiveRootGraphic();
  if (!root) FailHandle(1, kMsgNoRootGraphic);
  return root;
}

// The checks of the functions that work in the current drawing: the
// application, the drawing and its root; false after reporting.
bool CurrentDrawing() {
  if (!AppGetCurrentApp()) return Fail(1, kMsgUnknownGraphic), false;
  if (!ActiveDrawing()) return Fail(1, kMsgNoActiveDrawing), false;
  if (!ActiveRootGraphic()) return Fail(1, kMsgNoRootGraphic), false;
  return true;
}

bool IsRoot(GraphicRecord* g) {
  DrawingRecord* d = GraphicGetParent(g) ? nullptr : GraphicGetDrawing(g);
  return d && DrawingGetRootGraphic(d) == g;
}

// Whether `inner` is `outer` or lies in its subtree.
bool Inside(GraphicRecord* inner, GraphicRecord* outer) {
  for (GraphicRecord* p = inner; p; p = GraphicGetParent(p))
    if (p == outer) return true;
  return false;
}

bool OpenRecord(DrawingRecord* d, uint32_t id) {
  char name[64] = "";
  LoadApiString(id, name, sizeof name);
  return UndoEngineStartRecord(d, name) != 0;
}


}  // namespace

CMDLIB_API int32_t CMDLIB_CALL QVWGraphicCount(uint32_t graphic) {
  QVWClearError();
  GraphicRecord* g = GraphicOrRoot(graphic);
  if (!g) return 0;
  int32_t n = 0;
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(g, &it, 0, kNormalChildren); c; c = GraphicNext(g, &it, 0, kNormalChildren))
    ++n;
  return n;
}

CMDLIB_API uint32_t CMDLIB_CALL QVWGraphicAt(uint32_t graphic, int32_t index) {
  QVWClearError();
  GraphicRecord* g = GraphicOrRoot(graphic);
  if (!g) return 0;
  if (index >= 0) {
    int32_t i = 0;
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicFirst(g, &it, 0, kNormalChildren); c; c = GraphicNext(g, &it, 0, kNormalChildren))
      if (i++ == index) return HandleFromGraphic(c);
  }
  return FailHandle(1, kMsgInvalidArguments);
}

CMDLIB_API HRESULT CMDLIB_CALL QVWGraphicDispose(uint32_t graphic) {
  QVWClearError();
  if (!CurrentDrawing()) return E_FAIL;
  GraphicRecord* g = GraphicFromHandle(graphic);
  DrawingRecord* d = ActiveDrawing();
  // A graphic of another drawing would sit in this drawing's record after
  // its own drawing freed it; a root is no child to delete.
  if (!g || IsRoot(g) || (GraphicGetDrawing(g) && GraphicGetDrawing(g) != d)) return Fail(10, kMsgInvalidArguments);
  if (!OpenRecord(d, kDeleteGraphicUndo)) return Fail(1, kMsgOutOfMemory);
  RedrawGraphic(g);
  GraphicSetNormal(g, 0);
  const bool added = UndoEngineAddGraphic(d, g) != nullptr;
  UndoEngineEndRecord(d);
  if (!added) {
    GraphicSetNormal(g, 1);
    return Fail(1, kMsgOutOfMemory);
  }
  return 0;
}

CMDLIB_API HRESULT CMDLIB_CALL QVWGraphicAppend(uint32_t parent, uint32_t graphic) {
  QVWClearError();
  if (!CurrentDrawing()) return E_FAIL;
  GraphicRecord* g = GraphicFromHandle(graphic);
  GraphicRecord* p = parent ? GraphicFromHandle(parent) : nullptr;
  // A linked graphic or a root would sit in two rings; a parent inside the
  // graphic would make a cycle.
  if (!g || (parent && !p) || GraphicGetParent(g) || IsRoot(g) || (p && Inside(p, g)))
    return Fail(10, kMsgInvalidArguments);
  if (p) return GraphicAdd(p, g) ? 0 : Fail(1, kMsgOutOfMemory);
  DwgContext context{};
  ResolveDwgContext(&context, nullptr, 0);
  return InsertCommandGraphic(g, context, false) ? 0 : Fail(1, kMsgOutOfMemory);
}

CMDLIB_API HRESULT CMDLIB_CALL QVWGraphicVertexAdd(uint32_t graphic, uint32_t vertex) {
  QVWClearError();
  if (!CurrentDrawing()) return E_FAIL;
  GraphicRecord* g = GraphicFromHandle(graphic);
  VertexRecord* v = VertexFromHandle(vertex);
  if (!g || !v) return Fail(10, kMsgInvalidArguments);
  return GraphicVertexAdd(g, v) ? 0 : Fail(1, kMsgOutOfMemory);
}

CMDLIB_API HRESULT CMDLIB_CALL QVWGraphicDraw(uint32_t graphic, int32_t mode) {
  QVWClearError();
  if (!CurrentDrawing()) return E_FAIL;
  GraphicRecord* g = GraphicFromHandle(graphic);
  if (!g) return Fail(10, kMsgInvalidArguments);
  Viewport* v = ActiveViewportOfGraphic(g);
  if (!v) return Fail(1, kMsgUnknownGraphic);
  if (mode == 0) GraphicDrawEx2(g, nullptr, v, 3, 1);       // invalidate its area
  else if (mode == 1) GraphicDrawEx2(g, nullptr, v, 4, 1);  // exclusive-or in the drag colour
  return 0;
}

CMDLIB_API uint32_t CMDLIB_CALL QVWGraphicCreate(int32_t kind, BSTR regen_method) {
  QVWClearError();
  if (!CurrentDrawing()) return 0;
  AppRecord* app = AppGetCurrentApp();
  DrawingRecord* d = ActiveDrawing();
  const std::string name = qv::ole::AnsiFromBstr(regen_method);
  GraphicRecord* g = name.empty()
                         ? GraphicNewEx(app, 0, kind, nullptr, 1)
                         : RegenMethodNewGraphic(app, RegenMethodFromName(app, name.c_str()), kind, nullptr, 1);
  if (!g) return FailHandle(1, kMsgOutOfMemory);
  if (!OpenRecord(d, kCreateGraphicUndo)) {
    GraphicDispose(&g);
    return FailHandle(1, kMsgOutOfMemory);
  }
  UndoEngineAddGraphic(d, g);
  UndoEngineEndRecord(d);
  GraphicSetProperties(g, d);
  return HandleFromGraphic(g);
}

CMDLIB_API uint32_t CMDLIB_CALL QVWGraphicCopy(uint32_t graphic) {
  QVWClearError();
  if (!CurrentDrawing()) return 0;
  GraphicRecord* g = GraphicFromHandle(graphic);
  if (!g) return FailHandle(1, kMsgInvalidArguments);
  GraphicRecord* copy = GraphicCopyEx(g, nullptr, 0, 5);
  return copy ? HandleFromGraphic(copy) : FailHandle(1, kMsgOutOfMemory);
}

CMDLIB_API uint32_t CMDLIB_CALL QVWGraphicHandleFromID(int32_t id) {
  QVWClearError();
  if (!CurrentDrawing()) return 0;
  GraphicRecord* g = DrawingGetGraphicFromID(ActiveDrawing(), id);
  return g ? HandleFromGraphic(g) : FailHandle(10, kMsgInvalidArguments);
}

CMDLIB_API HRESULT CMDLIB_CALL QVWGraphicReferencePointSet(uint32_t graphic, uint32_t vertex) {
  QVWClearError();
  if (!CurrentDrawing()) return E_FAIL;
  GraphicRecord* g = GraphicFromHandle(graphic);
  VertexRecord* v = VertexFromHandle(vertex);
  if (!g || !v) return Fail(1, kMsgInvalidArguments);
  GraphicSetReferencePoint(g, v);
  return 0;
}

CMDLIB_API uint32_t CMDLIB_CALL QVWGraphicReferencePointGet(uint32_t graphic) {
  QVWClearError();
  if (!CurrentDrawing()) return 0;
  GraphicRecord* g = GraphicFromHandle(graphic);
  if (!g) return FailHandle(1, kMsgInvalidArguments);
  VertexRecord* v = GraphicGetReferencePoint(g);
  if (!v) return 0;
  const uint32_t value = HandleFromVertex(v);
  NoteReferencePoint(value);
  return value;
}

CMDLIB_API uint32_t CMDLIB_CALL QVWLineSingle(QVW_POINT(a), QVW_POINT(b)) {
  return WrapCommand([&](GraphicRecord** g, ApiErrorRecord* e) { return DwgLineSingle(nullptr, QVW_ARGS(a), QVW_ARGS(b), g, e); });
}
CMDLIB_API uint32_t CMDLIB_CALL QVWLineRectangle(QVW_POINT(a), QVW_POINT(b)) {
  return WrapCommand(
      [&](GraphicRecord** g, ApiErrorRecord* e) { return DwgLineRectangle(nullptr, QVW_ARGS(a), QVW_ARGS(b), g, e); });
}
CMDLIB_API uint32_t CMDLIB_CALL QVWLineRotatedRectangle(QVW_POINT(a), QVW_POINT(b), double width) {
  return WrapCommand([&](GraphicRecord** g, ApiErrorRecord* e) {
    return DwgLineRotatedRectangle(nullptr, QVW_ARGS(a), QVW_ARGS(b), width, g, e);
  });
}
CMDLIB_API uint32_t CMDLIB_CALL QVWLinePolygon(QVW_POINT(c), QVW_POINT(p), int32_t sides) {
  return WrapCommand([&](GraphicRecord** g, ApiErrorRecord* e) {
    return DwgLinePolygon(nullptr, QVW_ARGS(c), QVW_ARGS(p), sides, g, e);
  });
}
CMDLIB_API uint32_t CMDLIB_CALL QVWLinePerpendicular(uint32_t reference, QVW_POINT(p)) {
  return WrapCommand([&](GraphicRecord** g, ApiErrorRecord* e) {
    return DwgLinePerpendicular(nullptr, GraphicFromHandle(reference), QVW_ARGS(p), g, e);
  });
}
CMDLIB_API uint32_t CMDLIB_CALL QVWLineParallel(uint32_t reference, QVW_POINT(p)) {
  return WrapCommand([&](GraphicRecord** g, ApiErrorRecord* e) {
    return DwgLineParallel(nullptr, GraphicFromHandle(reference), QVW_ARGS(p), g, e);
  });
}
CMDLIB_API uint32_t CMDLIB_CALL QVWLineMultiline(QVW_POINT(p)) {
  return WrapCommand([&](GraphicRecord** g, ApiErrorRecord* e) { return DwgLineMultiline(nullptr, QVW_ARGS(p), g, e); });
}
CMDLIB_API uint32_t CMDLIB_CALL QVWLineIrregularPolygon(QVW_POINT(p)) {
  return WrapCommand([&](GraphicRecord** g, ApiErrorRecord* e) { return DwgLineIrregularPolygon(nullptr, QVW_ARGS(p), g, e); });
}
CMDLIB_API uint32_t CMDLIB_CALL QVWText(QVW_POINT(p), BSTR text, double height, double angle) {
  // The script's ANSI bytes (cp1252) as the wide text the command takes;
  // a null string is the empty text.
  BSTR wide = qv::ole::WideBstrFromAnsi(qv::ole::AnsiFromBstr(text).c_str());
  const uint32_t made = WrapCommand([&](GraphicRecord** g, ApiErrorRecord* e) {
    return DwgText(nullptr, QVW_ARGS(p), &wide, height, angle, g, e, 0);
  });
  SysFreeString(wide);
  return made;
}

namespace {

uint32_t Marker(double x, double y, double z, char character, int32_t undo_id) {
  const char marker[2] = {character, 0};
  return WrapCommand([&](GraphicRecord** g, ApiErrorRecord* e) { return DwgPointUserType(nullptr, x, y, z, marker, g, e, undo_id); });
}

}  // namespace

CMDLIB_API uint32_t CMDLIB_CALL QVWDot(QVW_POINT(p)) { return Marker(QVW_ARGS(p), '\x9E', 41020); }
CMDLIB_API uint32_t CMDLIB_CALL QVWStar(QVW_POINT(p)) { return Marker(QVW_ARGS(p), '\xAB', 41021); }
CMDLIB_API uint32_t CMDLIB_CALL QVWSquare(QVW_POINT(p)) { return Marker(QVW_ARGS(p), '\x6E', 41022); }
CMDLIB_API uint32_t CMDLIB_CALL QVWCross(QVW_POINT(p)) { return Marker(QVW_ARGS(p), '\xAA', 41023); }
CMDLIB_API uint32_t CMDLIB_CALL QVWCircle(QVW_POINT(p)) { return Marker(QVW_ARGS(p), '\xA1', 41024); }
