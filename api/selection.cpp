// The helpers of the selection operations: named undo records, the host's
// refresh, area invalidation, the geometric-extents switch and the
// read-only test of a selection.
#include "selection.h"

#include "apidraw.h"

namespace cmdlib {
namespace {
// Gives the selection operations small wrappers over the engine that keep no state between calls.
// StartUndo only opens a record, so its caller must end it.
constexpr uint16_t kGeometricExtentsVariable = 20804;  // $GEOMETRICEXTENTS
}

void StartUndo(DrawingRecord* drawing, uint32_t string_id) {
  char name[128] = "";
  LoadApiString(string_id, name, sizeof name);
  UndoEngineStartRecord(drawing, name);
}

void AskHostRefresh(int32_t after_selection) {
  if (IHostApplication* host = AppGetCustomInterface(AppGetCurrentApp())) {
    host->Refresh(after_selection);
    // Balances the reference that came with the interface pointer.
    host->Release();
  }
}

void Invalidate(GraphicRecord* graphic, Viewport* viewport) {
  if (graphic && viewport) GraphicDrawEx2(graphic, nullptr, viewport, 3, 1);
}

// A missing application, table or variable reads as off.
bool GeometricExtents(AppRecord* app) {
  int32_t value = 0;
  TableRecord* variables = app ? AppGetTable(app, "_SystemDefaults_") : nullptr;
  if (!variables || !TableGetIntVar(variables, kGeometricExtentsVariable, &value)) return false;
  return value != 0;
}

// The copied list lets a caller change the parent's children without disturbing a walk in
// progress.
std::vector<GraphicRecord*> ChildrenOf(GraphicRecord* parent, int32_t mask) {
  std::vector<GraphicRecord*> out;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(parent, &it, 0, mask); g; g = GraphicNext(parent, &it, 0, mask)) out.push_back(g);
  return out;
}

// Stops at the first unchangeable child; a null root or no matching child gives 0.
int32_t HasReadOnlySelection(GraphicRecord* root, int32_t mask) {
  if (!root) return 0;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(root, &it, 0, mask); g; g = GraphicNext(root, &it, 0, mask)) {
    // The mask must equal kMaskNormal exactly; combined with other bits, unlimited children are
    // tested too.
    if (mask == kMaskNormal && (prGraphicGetFlags(g) & GRAPHIC_UNLIMITED)) continue;
    if (!GraphicIsChangable(g)) return 1;
  }
  return 0;
}

}  // namespace cmdlib
