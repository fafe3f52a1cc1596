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

// Named helper children and double-line cut lines.
// The first normal child whose info string starts with the name (its first
// ten characters compared); else a new empty kind-11 child with that info
// string added to the parent.  Null with result code 1 when it cannot be made.
GraphicRecord* GetNamedHelperGraphic(GraphicRecord* parent, const char* name);
// Makes the graphic hold exactly `count` vertices: copies of the template
// added at the end, or the first vertices deleted.  1 done; 0 when vertices
// are missing and there is no template.
int32_t SetVertexCount(GraphicRecord* graphic, int32_t count, const VertexRecord* templ);
// The double line's start ($DLINECS, start set) or end cap ($DLINECE) as a
// VT_BOOL of 1 or 0; the regen property call's answer.
int32_t SetDoubleLineCapProperty(GraphicRecord* dline, int32_t start, int32_t value);
// The cut line at the double line's first ("Start") or last ("End")
// vertex: without point1 removed; otherwise set to point1-point2, with that
// end's cap switched on when flag is 0 and off otherwise.  1 done; 0 for
// another vertex or a missing cut graphic (result code 1 out of memory).
int32_t SetDoubleLineCut(GraphicRecord* dline, const VertexRecord* end, const VertexRecord* point1,
                         const VertexRecord* point2, int32_t flag);

}  // namespace qv::tools
