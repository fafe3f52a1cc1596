// The curve tools' type variable and tool switch, and the sketch's sampling.
#include "curve_tools.h"

#include "frame.h"
#include "utilities.h"

namespace qv::tools {

namespace {
constexpr TreeDescriptor kCurveTree{"Curve Properties", 11};
const LineToolDescriptor kCurve{
    .prompt_start = 402, .prompt_end = 403, .help_start = 29302, .help_end = 29303,
    .regen_method = "QVW30CURVE", .tree = kCurveTree};
// Tool 8 is the spline, 9 the Bezier.
constexpr int32_t kFirstCurveTool = 8;
constexpr int32_t kCurveTypes = 2;
}  // namespace

// --- CCurveDragger ---------------------------------------------------------

CCurveDragger::CCurveDragger(uint16_t curve_type) : CDblLineMultilineDragger(kCurve), pending_type_(curve_type) {}

int32_t CCurveDragger::onMODLXchange(int32_t value, const ChangeNotifyRecord* change) {
  const int32_t id =
      SwitchedToolId(change, kVarSplineType, pending_type_, first_tool_id_ + kFirstCurveTool, kCurveTypes);
  if (id >= 0) {
    PostToolSwitch(main_frame_, tool_id_, id);
    tool_id_ = id;
  }
  return CDblLineMultilineDragger::onMODLXchange(value, change);
}

const TreeDescriptor* CCurveDragger::GetDefaultTreeDescriptor() { return &kCurveTree; }

int32_t CCurveDragger::CreateTempGraphic() {
  // The rubber band is a plain segment: no regen method on the temporary graphic.
  temp_ = PrepareToolGraphic(temp_, drawing_, kind_, 0);
  if (!temp_) return 0;
  WritePendingType(drawing_, kVarSplineType, &pending_type_);
  return 1;
}

// --- CSketchDragger --------------------------------------------------------

CSketchDragger::CSketchDragger() { create_temp_ = 1; }

int32_t CSketchDragger::reset(DrawingRecord* drawing) {
  const int32_t r = CGraphicDragger::reset(drawing);
  // The vertices belonged to the temporary graphic the reset disposed,
  // also when making the next one failed.
  previous_vertex_ = last_vertex_ = nullptr;
  return r;
}

int32_t CSketchDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!point) return kStatusFailed;
  const double px = VertexGetX(point), py = VertexGetY(point);
  if (last_vertex_) VertexSet(last_vertex_, px, py, VertexGetZ(last_vertex_));
  last_point_[0] = px, last_point_[1] = py;
  if (step_ == 0) {
    // The button went down: the first sample and its trailing copy.
    if (!temp_) return kStatusFailed;
    VertexRecord* work = VertexNewEx(px, py, 0);
    VertexRecord* first = work ? GraphicVertexAdd(temp_, work) : nullptr;
    VertexRecord* last = first ? GraphicVertexAdd(temp_, work) : nullptr;
    VertexDispose(&work);
    if (EngineOutOfMemory() || !last) return kStatusFailed;
    previous_vertex_ = first, last_vertex_ = last;
    step_ = 1;
    return kStatusNothingDone;
  }
  if (step_ == 1) {
    // The button came up: the sketch goes into the drawing.
    if (EngineOutOfMemory()) return kStatusFailed;
    erase();
    if (!CommitGraphic(0)) {
      MODLXResult(1);
      return kStatusFailed;
    }
    previous_vertex_ = last_vertex_ = nullptr;
    return reset(nullptr);
  }
  if (previous_vertex_) VertexSet(previous_vertex_, px, py, VertexGetZ(previous_vertex_));
  return kStatusNothingDone;
}

int32_t CSketchDragger::drag(VertexRecord* point, int32_t) {
  if (!temp_ || step_ == 0 || !point || !last_vertex_) return kStatusNothingDone;
  VertexRecord* v = VertexNewEx(VertexGetX(point), VertexGetY(point), 0);
  if (!v) return MODLXResult(1), kStatusFailed;
  int32_t r = kStatusNothingDone;
  if (!VertexEqual(v, last_vertex_)) {
    // Every position that differs from the last sample is kept; the new
    // segment alone is drawn.
    VertexRecord* added = GraphicVertexAdd(temp_, v);
    if (!added) {
      r = kStatusFailed;
    } else {
      previous_vertex_ = last_vertex_;
      last_vertex_ = added;
      GraphicRecord* segment = PrepareToolGraphic(nullptr, drawing_, kind_, regen_id_);
      if (segment && GraphicVertexAdd(segment, previous_vertex_) && GraphicVertexAdd(segment, last_vertex_) &&
          viewport_)
        GraphicDrawEx2(segment, nullptr, viewport_, 1, 1);
      if (segment) GraphicDispose(&segment);
      VertexSet(previous_vertex_, VertexGetX(point), VertexGetY(point), VertexGetZ(previous_vertex_));
    }
  }
  VertexDispose(&v);
  if (EngineOutOfMemory()) r = kStatusFailed;
  return r;
}

int32_t CSketchDragger::candragdepressed() { return 1; }
int32_t CSketchDragger::GetFieldText(int32_t, CString*) { return 0; }
int32_t CSketchDragger::onenter() { return kStatusNotReady; }
int32_t CSketchDragger::canhavelocalmenu() { return 0; }
int32_t CSketchDragger::predefined(int32_t) { return 0; }
int32_t CSketchDragger::getpromptID() { return 412; }
int32_t CSketchDragger::getHelpID() { return step_ == 0 ? 29306 : 29307; }

void CSketchDragger::draw() {
  if (drawing_ && temp_ && viewport_) GraphicDrawEx2(temp_, nullptr, viewport_, 1, 1);
}

void CSketchDragger::paint() {
  if (previous_) previous_->paint();
  draw();
}

// The sketch is drawn normally, so it is taken away by invalidating its area.
void CSketchDragger::erase() {
  if (drawing_ && temp_ && viewport_) GraphicDrawEx2(temp_, nullptr, viewport_, 3, 1);
}

}  // namespace qv::tools
