// The shared tool utilities: undo records of added graphics, prepared tool
// graphics and their style trees, the pick aperture and message boxes.
#include "utilities.h"

#include "frame.h"
#include "mfc/afxmsg.h"
#include "win/resource.h"

namespace qv::tools {

int32_t AddGraphicUndoRecord(DrawingRecord* drawing, GraphicRecord* graphic, int32_t title_id, int32_t) {
  if (!drawing || !graphic) return 0;
  char title[256];
  if (!LoadStringLine(title, static_cast<uint32_t>(title_id), sizeof title, 1)) title[0] = 0;
  UndoEngineStartRecord(drawing, title);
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
  for (uint16_t id = TableEntryFirst(trees, &it); id; id = TableEntryNext(trees, &it))
    if (reinterpret_cast<GraphicRecord*>(TableEntryGetData(trees, id)) == tree) return id;
  return 0;
}

void ApplyDefaultStyleTree(GraphicRecord* graphic, DrawingRecord* drawing) {
  if (!graphic || !drawing) return;
  const uint16_t id = DefaultStyleTreeId(drawing);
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
    graphic = GraphicNewEx(nullptr, 0xFFFF, kind, nullptr, 1);
    if (!graphic) return nullptr;
  }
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
  if (LoadString(ModuleInstance(), string_id, text, sizeof text) <= 0) return 0;
  return AfxMessageBox(text, type, help_id);
}

}  // namespace qv::tools
