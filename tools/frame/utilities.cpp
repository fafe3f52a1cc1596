// The shared tool utilities: undo records of added graphics, prepared tool
// graphics and their style trees, the pick aperture and message boxes.
#include "utilities.h"

#include "frame.h"
#include "mfc/afxmsg.h"
#include "win/resource.h"

namespace qv::tools {

// The record is started, filled and closed within this one call, so no other record of the drawing
// should be open around it.
int32_t AddGraphicUndoRecord(DrawingRecord* drawing, GraphicRecord* graphic, int32_t title_id, int32_t) {
  if (!drawing || !graphic) return 0;
  char title[256];
  // Lines count from zero, so a string "Prompt\nDraw line" gives the title "Draw line"; a string
  // without a newline gives an empty title.
  if (!LoadStringLine(title, static_cast<uint32_t>(title_id), sizeof title, 1)) title[0] = 0;
  UndoEngineStartRecord(drawing, title);
  // Declared after the start, so the record is closed only once the graphic has been added.
  UndoRecordScope scope(drawing);
  UndoEngineAddGraphic(drawing, graphic);
  return 1;
}

uint16_t DefaultStyleTreeId(DrawingRecord* drawing) {
  if (!drawing) return 0;
  GraphicRecord* tree = DrawingGetDefaultTree(drawing);
  if (!tree) return 0;
  TableRecord* trees = DrawingGetPropertyTrees(drawing);
  uintptr_t it = 0;
  // Id 0 ends the walk, which is why 0 can also stand for "not found". The tree is matched by
  // pointer, not by content.
  for (uint16_t id = TableEntryFirst(trees, &it); id; id = TableEntryNext(trees, &it))
    if (reinterpret_cast<GraphicRecord*>(TableEntryGetData(trees, id)) == tree) return id;
  return 0;
}

void ApplyDefaultStyleTree(GraphicRecord* graphic, DrawingRecord* drawing) {
  if (!graphic || !drawing) return;
  const uint16_t id = DefaultStyleTreeId(drawing);
  // The id is an entry of this drawing's table, so the graphic has to belong to the drawing while
  // it is set.
  if (!GraphicGetDrawing(graphic)) {
    GraphicAttach(graphic, drawing);
    GraphicSetStyleTree(graphic, id);
    GraphicAttach(graphic, nullptr);
  } else {
    GraphicSetStyleTree(graphic, id);
  }
}

GraphicRecord* PrepareToolGraphic(GraphicRecord* graphic, DrawingRecord* drawing, int32_t kind, int32_t regen_id) {
  if (!graphic) {
    // The kind counts only here; a graphic passed in keeps its own.
    graphic = GraphicNewEx(nullptr, 0xFFFF, kind, nullptr, 1);
    if (!graphic) return nullptr;
  }
  // Attaching comes first: ApplyDefaultStyleTree would otherwise attach the graphic only for its
  // own call and hand it back detached.
  if (drawing) GraphicAttach(graphic, drawing);
  GraphicSetRegenMethod(graphic, regen_id);
  if (drawing) {
    ApplyDefaultStyleTree(graphic, drawing);
    GraphicSetMatrix(graphic, WorkPlaneGetMatrix(drawing));
  }
  return graphic;
}

double GetPickAperture(DrawingRecord* drawing) {
  int32_t pixels = 10;
  AppRecord* app = drawing ? DrawingGetApp(drawing) : nullptr;
  if (TableRecord* vars = app ? AppGetTable(app, kSystemVariables) : nullptr) {
    int32_t v = 0;
    // A failed read leaves the 10 pixels in place.
    if (TableGetIntVar(vars, kVarAperture, &v)) pixels = v;
  }
  MODLXResult(1);
  Viewport* view = drawing ? DrawingGetActiveViewport(drawing) : nullptr;
  return view ? ViewportDistanceWtoE(view, pixels, 'X') : pixels;
}

int32_t ShowToolMessage(const char* text, UINT type, UINT help_id) {
  return AfxMessageBox(text ? text : "", type, help_id);
}

int32_t ShowToolMessage(UINT string_id, UINT type, UINT help_id) {
  char text[256];
  // An empty string also loads with length 0, so no box appears for it.
  if (LoadString(ModuleInstance(), string_id, text, sizeof text) <= 0) return 0;
  return AfxMessageBox(text, type, help_id);
}

// --- Named helper children and double-line cut lines ---------------------

GraphicRecord* GetNamedHelperGraphic(GraphicRecord* parent, const char* name) {
  if (!parent || !name) return nullptr;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(parent, &it, 0, 1); g; g = GraphicNext(parent, &it, 0, 1)) {
    char info[16] = "";
    GraphicGetInfoString(g, info, sizeof info, nullptr);
    int32_t k = 0;
    while (k < 10 && info[k] == name[k] && name[k]) ++k;
    // Below ten characters both strings must end together: "Start" matches "Start" at k = 5, while
    // "Start2" stops there with '2' against the terminator and is passed over. At k = 10 the rest
    // is ignored.
    if (k == 10 || info[k] == name[k]) return g;
  }
  GraphicRecord* helper = GraphicNewEx(GraphicGetApp(parent), 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  if (!helper) return MODLXSetResult(1), nullptr;
  GraphicSetInfoString(helper, name);
  GraphicAdd(parent, helper);
  return helper;
}

// Shrinking drops vertices from the front: going from 3 to 2, the old second and third become the
// first and second. A failure partway keeps the changes already made.
int32_t SetVertexCount(GraphicRecord* graphic, int32_t count, const VertexRecord* templ) {
  if (!graphic) return 0;
  int32_t have = GraphicVertexCount(graphic, 0, 0xFFFF);
  while (have < count) {
    if (!templ || !GraphicVertexAdd(graphic, templ)) return 0;
    ++have;
  }
  while (have > count) {
    VertexRecord* first = GraphicVertexAt(graphic, 0);
    if (!first) return 0;
    GraphicVertexDelete(graphic, first);
    VertexDispose(&first);
    --have;
  }
  return 1;
}

int32_t SetDoubleLineCapProperty(GraphicRecord* dline, int32_t start, int32_t value) {
  AppRecord* app = GraphicGetApp(dline);
  // A double line that has no application yet falls back to the current one.
  if (!app) app = AppGetCurrentApp();
  const int32_t method = RegenMethodFromName(app, "QVW25DblLine");
  const int32_t base = method ? RegenMethodGetBaseID(app, method) : 0;
  if (!method) return 0;
  int32_t flag = value ? 1 : 0;
  // Property ids are offsets from the method's base: with a base of 100, the start cap is 103 and
  // the end cap 104.
  return RegenMethodSetProperty(app, method, dline, base + (start ? 3 : 4), VT_BOOL, &flag);
}

int32_t SetDoubleLineCut(GraphicRecord* dline, const VertexRecord* end, const VertexRecord* point1,
                         const VertexRecord* point2, int32_t flag) {
  if (!dline || !end) return 0;
  const int32_t n = GraphicVertexCount(dline, 0, 0xFFFF);
  if (n < 1) return 0;
  const char* name = nullptr;
  // Vertices are compared by address, so the caller must pass the double line's own vertex, not a
  // copy. With a single vertex, "Start" wins.
  if (end == GraphicVertexAt(dline, 0)) name = "Start";
  else if (end == GraphicVertexAt(dline, n - 1)) name = "End";
  if (!name) return 0;
  if (!point1) {
    DoubleLineDeleteCutLine(dline, name);
    return 1;
  }
  GraphicRecord* cut = GetNamedHelperGraphic(dline, name);
  if (!cut) return 0;
  VertexRecord* templ = VertexNewEx(0, 0, 0);
  if (!templ) return MODLXSetResult(1), 0;
  prVertexSetSomeFlags(templ, 0, 0x80 | 0x40 | 0x10 | 0x20 | 0x1);
  // The result is held so that the template is freed on both paths.
  const int32_t sized = SetVertexCount(cut, 2, templ);
  VertexDispose(&templ);
  if (!sized) return 0;
  VertexSetFrom(GraphicVertexAt(cut, 0), point1, 0, 0, 0);
  // Without a second point, this vertex keeps its earlier position, or the template's if just
  // added.
  if (point2) VertexSetFrom(GraphicVertexAt(cut, 1), point2, 0, 0, 0);
  SetDoubleLineCapProperty(dline, name[0] == 'S', flag ? 0 : 1);
  GraphicSetDirty(dline, 1);
  return 1;
}

}  // namespace qv::tools
