// What the polygon, rectangle, perpendicular, parallel and tangent tools
// share: their ids (prompts and help ids per step, the local-menu item and
// its help id, the regen method and tree) come from a descriptor, so that
// another plug-in can compile the same tool sources with ids of its own.
// `CShapeDragger` is the base of those that build directly on
// `CGraphicDragger`.
#pragma once

#include "line_tool.h"

namespace qv::tools {

struct ShapeToolDescriptor {
  LineToolDescriptor line;         // steps 0 and 1: prompts and help ids; the regen method and tree
  int32_t prompt_late, help_late;  // step 2 and later (the step-1 ids for two-step tools)
  int32_t menu_item, menu_help;    // the local-menu item's string id and its help id; 0 none
};

// The prompt and help id of a step.
int32_t StepPrompt(const ShapeToolDescriptor& d, int32_t step);
int32_t StepHelp(const ShapeToolDescriptor& d, int32_t step);
// The help id of a local-menu command (string id - 99), 0 for any other.
int32_t MenuHelp(const ShapeToolDescriptor& d, int32_t command);
// The regen method the descriptor names in the drawing's application; 0
// without a name (and the engine's result code cleared).
uint16_t DescriptorRegenId(DrawingRecord* drawing, const char* name);

// Menu flags of a local-menu item word (bits 16 to 23).
constexpr int32_t kItemDisabledFlag = 2 << 16;
constexpr int32_t kItemCheckedFlag = 8 << 16;

class CShapeDragger : public CGraphicDragger {
 public:
  explicit CShapeDragger(const ShapeToolDescriptor& descriptor);

  int32_t reset(DrawingRecord* drawing) override;
  int32_t getpromptID() override;
  int32_t getHelpID() override;
  int32_t GetLMHelpID(int32_t item) override;
  GraphicRecord* GetLocalTree(DrawingRecord* drawing) override;
  const TreeDescriptor* GetDefaultTreeDescriptor() override;
  // The temporary graphic in exclusive-or while the rubber band is shown
  // (paint and erase are CGraphicDragger's: the same drawing).
  void draw() override;

 protected:
  // Whether the rubber band is shown (the tool's vertices exist).
  virtual bool BandShown() { return true; }
  // A free vertex at (x, y, 0); null with the result code 1 when it cannot be made.
  static VertexRecord* NewPoint(double x, double y);
  // Appends a copy of (x, y, 0) to the temporary graphic: the graphic's vertex, or null.
  VertexRecord* Append(double x, double y);
  static void Move(VertexRecord* v, double x, double y) { VertexSet(v, x, y, VertexGetZ(v)); }
  // Commits the temporary graphic and answers the reset's status (or'ed
  // with `extra`), 0xC000 when the commit failed.
  int32_t CommitAndReset(int32_t extra);

  const ShapeToolDescriptor& descriptor_;
};

}  // namespace qv::tools
