// The double-line tools' descriptors and their differences from the line
// tools: the tolerance drag, the single line's first point and reset, the
// multiline's regen method, handle stripping and double click, the
// irregular polygon's Finish and re-styling.
#include "dline_tools.h"

#include "utilities.h"

namespace qv::tools {

namespace {

constexpr TreeDescriptor kDoubleLineTree{"DoubleLine Properties", 11};
const LineToolDescriptor kSingle{
    .prompt_start = 402, .prompt_end = 403, .help_start = 29285, .help_end = 29286,
    .regen_method = "QVW25DblLine", .tree = kDoubleLineTree};
const LineToolDescriptor kMultiline{
    .prompt_start = 402, .prompt_end = 403, .help_start = 29287, .help_end = 29288,
    .regen_method = "QVW25DblLine", .tree = kDoubleLineTree};
const LineToolDescriptor kIrregularPolygon{
    .prompt_start = 402, .prompt_end = 403, .help_start = 29291, .help_end = 29292,
    .regen_method = "QVW25DblLine", .tree = kDoubleLineTree};

constexpr int32_t kMultilineItems[] = {kItemClose, kItemFinish, kItemStepBack, 0};
constexpr int32_t kPolygonItems[] = {kItemFinish, kItemStepBack, 0};
const PolylineMenuDescriptor kMultilineMenu{50, kMultilineItems};
const PolylineMenuDescriptor kPolygonMenu{51, kPolygonItems};

// The line tools' ids and ours, side by side.
constexpr int32_t kItemPairs[][2] = {{kItemClose, kTwinClose}, {kItemFinish, kTwinFinish}, {kItemStepBack, kTwinStepBack}};

}  // namespace

int32_t LineItemOf(int32_t twin_id) {
  for (const auto& p : kItemPairs)
    if (p[1] == twin_id) return p[0];
  return 0;
}

int32_t TwinItemOf(int32_t line_id) {
  for (const auto& p : kItemPairs)
    if (p[0] == line_id) return p[1];
  return 0;
}

// --- CDblLineSingleDragger -------------------------------------------------

CDblLineSingleDragger::CDblLineSingleDragger() : DoubleLineTool(kSingle) {}

int32_t CDblLineSingleDragger::reset(DrawingRecord* drawing) {
  added_ = nullptr;
  return DoubleLineTool::reset(drawing);
}

int32_t CDblLineSingleDragger::nextpoint(VertexRecord* point, int32_t flags) {
  if (!point || !temp_) return kStatusFailed;
  if (step_ != 0) return DoubleLineTool::nextpoint(point, flags);
  drag(point, 0);
  // The start and a copy of it as the end; the next drag places the end
  // (at the locked values too) and shows the band.
  const double px = VertexGetX(point), py = VertexGetY(point);
  VertexRecord* work = VertexNewEx(px, py, 0);
  VertexRecord* start = work ? GraphicVertexAdd(temp_, work) : nullptr;
  VertexRecord* end = start ? GraphicVertexAdd(temp_, work) : nullptr;
  VertexDispose(&work);
  if (EngineOutOfMemory() || !end) return kStatusFailed;
  start_ = start, end_ = end;
  last_point_[0] = px, last_point_[1] = py;
  step_ = 1;
  return kStatusPointTaken;
}

void CDblLineSingleDragger::draw() {
  if (shown_ || !drawing_ || !end_ || !temp_ || !viewport_) return;
  GraphicDrawEx2(temp_, nullptr, viewport_, 4, 1);
  shown_ = true;
}

void CDblLineSingleDragger::erase() {
  if (!shown_) return;
  shown_ = false;
  if (drawing_ && temp_ && viewport_) GraphicDrawEx2(temp_, nullptr, viewport_, 4, 1);
}

void CDblLineSingleDragger::paint() {
  // The view was drawn afresh: no band is on the screen any more.
  shown_ = false;
  DoubleLineTool::paint();
}

// --- CDblLineMultilineDragger ----------------------------------------------

CDblLineMultilineDragger::CDblLineMultilineDragger() : CDblLineMultilineDragger(kMultiline) {}

CDblLineMultilineDragger::CDblLineMultilineDragger(const LineToolDescriptor& descriptor)
    : TwinChainTool(descriptor, kMultilineMenu) {}

int32_t CDblLineMultilineDragger::CommitGraphic(int32_t recreate) {
  const int32_t r = TwinChainTool::CommitGraphic(recreate);
  // The figure becomes a graphic of the tool's regen method (the rubber
  // band may have been a plain one) and is regenerated when next drawn:
  // not before the chain has copied its second point (a curve's regen adds
  // handle vertices behind it).
  if (added_) {
    GraphicSetRegenMethod(added_, regen_id_);
    GraphicSetDirty(added_, 1);
  }
  return r;
}

int32_t CDblLineMultilineDragger::nextpoint(VertexRecord* point, int32_t flags) {
  // The figure's outline changes with the new vertex: its old area goes first.
  const int32_t step = step_;
  if (step >= 2 && added_) {
    Invalidate(added_);
    GraphicSetDirty(added_, 1);
  }
  const int32_t r = TwinChainTool::nextpoint(point, flags);
  // The figure made at the second point shows with its regen method.
  if (step == 1 && added_) Invalidate(added_);
  return r;
}

int32_t CDblLineMultilineDragger::ondblclk() { return 0; }

int32_t CDblLineMultilineDragger::RunItem(int32_t id) {
  if (id == kItemClose && added_) GraphicSetDirty(added_, 1);
  return TwinChainTool::RunItem(id);
}

int32_t CDblLineMultilineDragger::StepBack() {
  // The handle vertices before the last point go with it, while more than
  // 2 vertices remain.
  int32_t n = FigureVertices();
  for (;;) {
    uintptr_t it = 0;
    VertexRecord* last = GraphicVertexLast(added_, &it, 0, 0xFFFF);
    VertexRecord* before = last ? GraphicVertexPrev(added_, &it, 0, 0xFFFF) : nullptr;
    if (!before || before == last || n - 1 <= 2 || !(VertexGetFlags(before) & kHandleVertexFlag)) break;
    VertexDispose(&before);
    --n;
  }
  GraphicSetDirty(added_, 1);
  return DropLastVertex(false);
}

// --- CDblLineIrregularPolygonDragger ---------------------------------------

CDblLineIrregularPolygonDragger::CDblLineIrregularPolygonDragger()
    : TwinChainTool(kIrregularPolygon, kPolygonMenu) {}

int32_t CDblLineIrregularPolygonDragger::onMODLXchange(int32_t value, const ChangeNotifyRecord* change) {
  // The figure takes the drawing's current defaults (pen, brush ...).
  if (drawing_ && added_) {
    GraphicSetProperties(added_, drawing_);
    MODLXResult(1);
    Invalidate(added_);
  }
  return CGraphicDragger::onMODLXchange(value, change);
}

int32_t CDblLineIrregularPolygonDragger::OnLocalMenuCommand(int32_t first, void* third) {
  // Finish shows the figure as it stays before the reset takes the band away.
  if (first >= 0 && first < 2 && menu_.items[first] == kItemFinish && added_) {
    erase();
    if (viewport_) GraphicDrawEx2(added_, nullptr, viewport_, 1, 1);
    draw();
  }
  return TwinChainTool::OnLocalMenuCommand(first, third);
}

}  // namespace qv::tools
