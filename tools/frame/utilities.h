// Tool utilities every plug-in shares: the undo record of an added graphic
// and the scope that ends an undo record, a new graphic prepared for a
// drawing (its style tree and work-plane matrix), the pick aperture in
// drawing units and the tools' message boxes.
#pragma once

#include <cstdint>

#include "modlx40.h"
#include "win/types.h"

namespace qv::tools {

// Ends the drawing's open undo record when it goes out of scope, also when
// an exception leaves the scope.
class UndoRecordScope {
 public:
  explicit UndoRecordScope(DrawingRecord* drawing) : drawing_(drawing) {}
  ~UndoRecordScope() {
    if (drawing_) UndoEngineEndRecord(drawing_);
  }
  UndoRecordScope(const UndoRecordScope&) = delete;
  UndoRecordScope& operator=(const UndoRecordScope&) = delete;

 private:
  DrawingRecord* drawing_;
};

// One undo record holding the added graphic, titled with line 1 of the
// plug-in's string title_id (empty when missing).  The fourth value is
// not used.  1 when recorded, 0 without drawing or graphic.
int32_t AddGraphicUndoRecord(DrawingRecord* drawing, GraphicRecord* graphic, int32_t title_id, int32_t unused);

// The 16-bit entry id of the drawing's default tree in its table of
// property trees; 0 when it has none or the tree is not in the table.
uint16_t DefaultStyleTreeId(DrawingRecord* drawing);
// Gives the graphic the drawing's current default tree as its style tree;
// a graphic without drawing is attached for the call and detached again.
void ApplyDefaultStyleTree(GraphicRecord* graphic, DrawingRecord* drawing);
// A graphic ready to be built by a tool: made when null (kind, with
// vertices; null when it cannot be made), attached to the drawing (not
// added to its tree), with the regen method, the drawing's default tree and
// its work-plane matrix.
GraphicRecord* PrepareToolGraphic(GraphicRecord* graphic, DrawingRecord* drawing, int32_t kind, int32_t regen_id);

// The pick aperture in drawing units: the system variable "$APERTURE"
// (pixels, 10 when unset) along the x axis of the drawing's active
// viewport; the pixel value itself without a viewport.
double GetPickAperture(DrawingRecord* drawing);

// A message box of the shared run time with the type and help id; by text
// or by a string of the plug-in.  The button pressed; 0 for a missing string.
int32_t ShowToolMessage(const char* text, UINT type, UINT help_id);
int32_t ShowToolMessage(UINT string_id, UINT type, UINT help_id);

// The names of the engine's variable tables (reached through the table getters).
constexpr const char* kDrawingVariables = "_DrawingDefaults_";
constexpr const char* kSystemVariables = "_SystemDefaults_";
constexpr uint16_t kVarAperture = 20825;

}  // namespace qv::tools
