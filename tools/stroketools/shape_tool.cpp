// The shape tools' shared ids, regen method, tree and the steps of making
// and committing their temporary graphic.
#include "shape_tool.h"

namespace qv::tools {

int32_t StepPrompt(const ShapeToolDescriptor& d, int32_t step) {
  return step <= 0 ? d.line.prompt_start : step == 1 ? d.line.prompt_end : d.prompt_late;
}

// Help ids follow the same step rule as the prompts. With 29433, 29434 and a late id of 29435,
// steps 0, 1 and 2 answer those in turn, and step 3 still answers 29435.
int32_t StepHelp(const ShapeToolDescriptor& d, int32_t step) {
  return step <= 0 ? d.line.help_start : step == 1 ? d.line.help_end : d.help_late;
}

int32_t MenuHelp(const ShapeToolDescriptor& d, int32_t command) {
  // A menu_item of 105 answers its help id for command 6. The test for a nonzero item comes first,
  // so a descriptor without one cannot match command -99.
  return d.menu_item && command == d.menu_item - 99 ? d.menu_help : 0;
}

uint16_t DescriptorRegenId(DrawingRecord* drawing, const char* name) {
  if (!drawing || !name) return 0;
  AppRecord* app = DrawingGetApp(drawing);
  const int32_t id = RegenMethodFromName(app ? app : AppGetCurrentApp(), name);
  // Clears the result code the lookup may have left, so that a later check does not take it for
  // its own failure.
  MODLXResult(1);
  return static_cast<uint16_t>(id);
}

CShapeDragger::CShapeDragger(const ShapeToolDescriptor& descriptor) : descriptor_(descriptor) {
  create_temp_ = 1;
  kind_ = static_cast<uint8_t>(descriptor.line.tree.kind);
}

int32_t CShapeDragger::reset(DrawingRecord* drawing) {
  // A null drawing, as CommitAndReset passes, keeps the regen id found earlier.
  if (drawing && descriptor_.line.regen_method) regen_id_ = DescriptorRegenId(drawing, descriptor_.line.regen_method);
  return CGraphicDragger::reset(drawing);
}

int32_t CShapeDragger::getpromptID() { return StepPrompt(descriptor_, step_); }
int32_t CShapeDragger::getHelpID() { return StepHelp(descriptor_, step_); }
int32_t CShapeDragger::GetLMHelpID(int32_t item) { return MenuHelp(descriptor_, item); }
GraphicRecord* CShapeDragger::GetLocalTree(DrawingRecord* drawing) {
  return GetPropertyStyleTree(drawing, descriptor_.line.tree.style_name, descriptor_.line.tree.kind, regen_id_);
}
const TreeDescriptor* CShapeDragger::GetDefaultTreeDescriptor() { return &descriptor_.line.tree; }
void CShapeDragger::draw() {
  if (BandShown()) CGraphicDragger::draw();
}

VertexRecord* CShapeDragger::NewPoint(double x, double y) {
  VertexRecord* v = VertexNewEx(x, y, 0);
  if (!v) MODLXSetResult(1);
  return v;
}

VertexRecord* CShapeDragger::Append(double x, double y) {
  if (!temp_) return nullptr;
  VertexRecord* work = NewPoint(x, y);
  VertexRecord* added = work ? GraphicVertexAdd(temp_, work) : nullptr;
  // The work vertex is released whether or not the add succeeded; the caller gets the graphic's
  // own vertex.
  VertexDispose(&work);
  return added;
}

int32_t CShapeDragger::CommitAndReset(int32_t extra) {
  if (!CommitGraphic(0)) {
    MODLXResult(1);
    return kStatusFailed;
  }
  const int32_t r = reset(nullptr);
  // kStatusFailed has more than one bit, so the whole mask is compared before `extra` is or'ed in.
  return (r & kStatusFailed) == kStatusFailed ? r : r | extra;
}

}  // namespace qv::tools
