// The selection script functions: count and walk the current drawing's
// selection, select by a query of the query library, select or deselect
// all, delete the selection, everything or the construction graphics, and
// move, rotate or scale the selection.  Every change is one undo record;
// a changed graphic is never edited in place but hidden for undo beside
// its transformed copy.
#include "apisel.h"

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "apidraw.h"
#include "ole/bstr.h"
#include "win/module.h"
#include "scriptfn.h"
#include "selection.h"

namespace {

using namespace cmdlib;

constexpr uint32_t kClearAllUndo = 41025;            // "Clear All"
constexpr uint32_t kClearSelectionUndo = 41026;      // "Clear Selection"
constexpr uint32_t kClearConstructionsUndo = 41027;  // "Clear All Constructions"
constexpr uint32_t kScaleUndo = 41035;               // "Scale Selection"
constexpr uint32_t kRotateUndo = 41036;              // "Rotate Selection"
constexpr uint32_t kMoveUndo = 41037;                // "Move Selection"
constexpr int32_t kMsgNothingSelected = 27;

std::string g_query_library = "qvdb.dll";
HMODULE g_query_module = nullptr;

using SelByQueryFn = int32_t (*)(const char*);

// The query entry, loaded from the engine's folder only and kept loaded.
SelByQueryFn QueryEntry() {
  if (!g_query_module) {
    char folder[512] = "";
    GetPlugInDir(0, folder, sizeof folder);
    if (!*folder) return nullptr;
    g_query_module = LoadLibraryCWD((std::string(folder) + g_query_library).c_str());
  }
  return g_query_module ? reinterpret_cast<SelByQueryFn>(GetProcAddress(g_query_module, "SDKSelByQuery")) : nullptr;
}

// The application, drawing and root checks: (1, 5), (1, 1) or the given
// message for no drawing, (2, 2).  The drawing, or null after reporting.
DrawingRecord* SelectionDrawing(int32_t no_drawing_message = kMsgNoActiveDrawing) {
  if (!AppGetCurrentApp()) return Fail(1, kMsgUnknownGraphic), nullptr;
  DrawingRecord* d = ActiveDrawing();
  if (!d) return Fail(1, no_drawing_message), nullptr;
  if (!DrawingGetRootGraphic(d)) return Fail(2, kMsgNoRootGraphic), nullptr;
  return d;
}

// Deletes the graphics in the open record: their links let go, and the
// dimensions only they held are hidden with them.
void DeleteGraphics(DrawingRecord* drawing, const std::vector<GraphicRecord*>& graphics) {
  Viewport* viewport = DrawingGetActiveViewport(drawing);
  for (GraphicRecord* g : graphics) {
    Invalidate(g, viewport);
    if (GraphicGetSubjectRecursive(g)) DropAssociatesOfSubject(g, drawing, viewport);
    DropLinksOfGraphic(g, drawing);
    GraphicSetNormal(g, 0);
    UndoEngineAddGraphic(drawing, g);
  }
  DrawingSetModified(drawing, 1);
  GraphicSetExtentsDirty(DrawingGetRootGraphic(drawing), 1);
}

HRESULT ClearChildrenOf(int32_t mask, uint32_t undo_id, bool refresh) {
  QVWClearError();
  DrawingRecord* drawing = SelectionDrawing();
  if (!drawing) return E_FAIL;
  StartUndo(drawing, undo_id);
  const std::vector<GraphicRecord*> graphics = ChildrenOf(DrawingGetRootGraphic(drawing), mask);
  if (graphics.empty()) {
    UndoEngineEndRecord(drawing);
    return E_FAIL;
  }
  DeleteGraphics(drawing, graphics);
  UndoEngineEndRecord(drawing);
  if (refresh) AskHostRefresh(1);
  return 0;
}

// The selection replaced by its copies under the matrix, which is disposed.
HRESULT TransformSelection(DrawingRecord* drawing, uint32_t undo_id, Matrix* matrix) {
  GraphicRecord* root = DrawingGetRootGraphic(drawing);
  StartUndo(drawing, undo_id);
  if (!matrix) {
    UndoEngineEndRecord(drawing);
    return Fail(1, kMsgOutOfMemory);
  }
  Viewport* viewport = DrawingGetActiveViewport(drawing);
  for (GraphicRecord* g : ChildrenOf(root, kMaskSelected)) {
    GraphicRecord* copy = GraphicCopyEx(g, matrix, 0, 7);
    if (!copy) continue;
    Invalidate(g, viewport);
    GraphicSetNormal(g, 0);
    GraphicSetSelected(copy, 0);
    GraphicAdd(root, copy);
    UndoEngineAddGraphic(drawing, g);
    UndoEngineAddGraphic(drawing, copy);
    Invalidate(copy, viewport);
  }
  DrawingSetModified(drawing, 1);
  GraphicSetExtentsDirty(root, 1);
  MatrixDispose(&matrix);
  UndoEngineEndRecord(drawing);
  AskHostRefresh(0);
  return 0;
}

// The drawing of a transformation: the checks, then a selection.
DrawingRecord* TransformDrawing() {
  DrawingRecord* drawing = SelectionDrawing();
  if (!drawing) return nullptr;
  if (GraphicCount(DrawingGetRootGraphic(drawing), 0, kMaskSelected) == 0)
    return Fail(2, kMsgNothingSelected), nullptr;
  return drawing;
}

// Temporary vertices of the argument points, freed on leaving.
struct Points {
  explicit Points(std::initializer_list<std::array<double, 3>> points) {
    for (const auto& p : points) v.push_back(VertexNewEx(p[0], p[1], p[2]));
  }
  ~Points() {
    for (VertexRecord*& x : v) VertexDispose(&x);
  }
  Points(const Points&) = delete;
  Points& operator=(const Points&) = delete;
  std::vector<VertexRecord*> v;
};

// Selects every selectable normal child (drawn in the active view) or
// deselects every selected one (its area invalidated); E_FAIL without an
// error when nothing changed.
HRESULT SelectEveryGraphic(bool select) {
  QVWClearError();
  DrawingRecord* drawing = SelectionDrawing();
  if (!drawing) return E_FAIL;
  Viewport* viewport = DrawingGetActiveViewport(drawing);
  bool changed = false;
  for (GraphicRecord* g : ChildrenOf(DrawingGetRootGraphic(drawing), kMaskNormal)) {
    const bool selected = GraphicGetSelected(g) != 0;
    if (select ? selected || !GraphicIsSelectable(g) : !selected) continue;
    GraphicSetSelected(g, select ? 1 : 0);
    if (select && viewport) GraphicDrawEx2(g, nullptr, viewport, 0, 1);
    if (!select) Invalidate(g, viewport);
    changed = true;
  }
  if (!changed) return E_FAIL;
  AskHostRefresh(1);
  return 0;
}

}  // namespace

namespace cmdlib {

void SetQueryLibraryName(const char* name) {
  if (g_query_module) FreeLibrary(g_query_module);
  g_query_module = nullptr;
  g_query_library = name ? name : "qvdb.dll";
}

}  // namespace cmdlib

CMDLIB_API int32_t CMDLIB_CALL QVWSelectionCount() {
  QVWClearError();
  DrawingRecord* drawing = SelectionDrawing();
  return drawing ? GraphicCount(DrawingGetRootGraphic(drawing), 0, kMaskSelected) : 0;
}

CMDLIB_API uint32_t CMDLIB_CALL QVWSelectionAt(int32_t index) {
  QVWClearError();
  DrawingRecord* drawing = SelectionDrawing();
  if (!drawing) return 0;
  if (index >= 0) {
    GraphicRecord* root = DrawingGetRootGraphic(drawing);
    uintptr_t it = 0;
    int32_t n = 0;
    for (GraphicRecord* g = GraphicFirst(root, &it, 0, kMaskSelected); g; g = GraphicNext(root, &it, 0, kMaskSelected))
      if (n++ == index) return HandleFromGraphic(g);
  }
  return FailHandle(10, kMsgInvalidArguments);
}

CMDLIB_API uint32_t CMDLIB_CALL QVWSelectByQuery(BSTR query) {
  QVWClearError();
  if (!SelectionDrawing(kMsgUnknownGraphic)) return 0;
  SelByQueryFn select = QueryEntry();
  if (!select) return FailHandle(1, kMsgUnknownGraphic);
  const std::string text = query ? qv::ole::AnsiFromBstr(query) : std::string();
  if (select(text.c_str())) AskHostRefresh(1);
  return QVWSelectionCount() > 0 ? QVWSelectionAt(0) : 0;
}

CMDLIB_API HRESULT CMDLIB_CALL QVWSelectAll() { return SelectEveryGraphic(true); }

CMDLIB_API HRESULT CMDLIB_CALL QVWDeselectAll() { return SelectEveryGraphic(false); }

CMDLIB_API HRESULT CMDLIB_CALL QVWClearSelection() { return ClearChildrenOf(kMaskSelected, kClearSelectionUndo, true); }

CMDLIB_API HRESULT CMDLIB_CALL QVWClearAllConstructions() {
  return ClearChildrenOf(kMaskUnlimited, kClearConstructionsUndo, false);
}

CMDLIB_API HRESULT CMDLIB_CALL QVWClearAll() {
  QVWClearError();
  DrawingRecord* drawing = SelectionDrawing();
  if (!drawing) return E_FAIL;
  GraphicRecord* root = DrawingGetRootGraphic(drawing);
  const uint16_t construction = LayerGetID(drawing, "$CONSTRUCTION");
  StartUndo(drawing, kClearAllUndo);
  const std::vector<GraphicRecord*> graphics = ChildrenOf(root, kMaskNormal);
  if (graphics.empty()) {
    UndoEngineEndRecord(drawing);
    return E_FAIL;
  }
  Viewport* viewport = DrawingGetActiveViewport(drawing);
  GraphicGetExtentsSel(root, 0);
  Invalidate(root, viewport);
  DrawingSetModified(drawing, 1);
  for (GraphicRecord* g : graphics) {
    // Construction graphics lie outside the root's extents.
    if (construction && GraphicGetLayer(g) == static_cast<int16_t>(construction)) Invalidate(g, viewport);
    GraphicSetNormal(g, 0);
    UndoEngineAddGraphic(drawing, g);
  }
  GraphicSetExtentsDirty(root, 1);
  UndoEngineEndRecord(drawing);
  return 0;
}

CMDLIB_API HRESULT CMDLIB_CALL QVWSelectionScale(QVW_POINT(f), QVW_POINT(c)) {
  QVWClearError();
  DrawingRecord* drawing = TransformDrawing();
  if (!drawing) return E_FAIL;
  Points p{{fx, fy, fz}, {cx, cy, cz}};
  return TransformSelection(drawing, kScaleUndo, MatrixScaleEx(nullptr, p.v[0], p.v[1]));
}

CMDLIB_API HRESULT CMDLIB_CALL QVWSelectionRotate(BSTR axis, double angle, QVW_POINT(c)) {
  QVWClearError();
  DrawingRecord* drawing = SelectionDrawing();
  if (!drawing) return E_FAIL;
  // The axis is X, Y or Z in either case; anything else changes nothing.
  const std::string text = axis ? qv::ole::AnsiFromBstr(axis) : std::string();
  const char letter = text.empty() ? 0 : static_cast<char>(text[0] & ~0x20);
  if (letter != 'X' && letter != 'Y' && letter != 'Z') return Fail(10, kMsgInvalidArguments);
  if (!TransformDrawing()) return E_FAIL;
  Points p{{cx, cy, cz}};
  return TransformSelection(drawing, kRotateUndo, MatrixRotateEx(nullptr, letter, angle, p.v[0]));
}

CMDLIB_API HRESULT CMDLIB_CALL QVWSelectionMove(QVW_POINT(o)) {
  QVWClearError();
  DrawingRecord* drawing = TransformDrawing();
  if (!drawing) return E_FAIL;
  Points p{{ox, oy, oz}};
  return TransformSelection(drawing, kMoveUndo, MatrixOffsetEx(nullptr, p.v[0]));
}
