// CDistanceDragger: the sum path's total, the offsets between its ends and
// the last segment, in the unit in use and in the paper unit.
#include "distance.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "arc_chords.h"
#include "frame.h"
#include "utilities.h"
#include "win/ui.h"

namespace qv::tools {

namespace {

// Measures a path of typed points or picked graphics and sends its total, end offsets and last
// segment as text in two blocks, world and paper. nextpoint lets the base class extend the path,
// during which IsPathClosed only notes that an output is due; AfterFinish then sums the pieces and
// Output builds the record. Undo and unit choices enter the same chain from the local menu. A
// failed output travels back through record_failed_, because AfterFinish itself returns 0. The
// steps depend on step_, by_entity_ and single_, which decide when a result is complete enough to
// send.
constexpr UINT kBeep = 48;
constexpr uint32_t kPickFlags = 3587;

PathPoint Of(const VertexRecord* v) { return {VertexGetX(v), VertexGetY(v), VertexGetZ(v)}; }

double Distance3(const PathPoint& a, const PathPoint& b) {
  return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
}

PathPoint Scaled(const PathPoint& p, double f) { return {p.x * f, p.y * f, p.z * f}; }
PathPoint Flat(const PathPoint& p) { return {p.x, p.y, 0}; }

// The record's text as it is built; the first formatting failure spoils it.
class ResultText {
 public:
  ResultText(DrawingRecord* drawing, MeasureResultRecord* record, const MeasureUnits& units)
      : drawing_(drawing), record_(record), units_(units) {}
  bool ok() const { return ok_; }
  void Add(const char* text) { AppendMeasureText(record_, text); }
  // The value must already be scaled to the unit in use; Paper takes it in drawing units instead.
  void World(const char* label, double value) {
    char b[128];
    Number(label, FormatMeasureLength(drawing_, value, b, sizeof b, units_.system(), units_.unit().c_str()), b);
  }
  void Paper(const char* label, double value) {
    char b[128];
    Number(label, FormatPaperLength(drawing_, value, b, sizeof b), b);
  }
  void Direction(const PathPoint& a, const PathPoint& b) {
    double radians = 0;
    // Points that coincide have no direction, so the line is left out and the record stays valid.
    if (!MeasureDirection(a, b, &radians)) return;
    char t[128];
    Number("Angle(with 0X)=", FormatMeasureAngle(drawing_, radians, t, sizeof t), t);
  }
  // "DeltaX=", "DeltaY=" and the direction from a to b.
  void Offsets(const PathPoint& a, const PathPoint& b, bool paper) {
    if (paper) {
      Paper("DeltaX=", b.x - a.x);
      Paper("DeltaY=", b.y - a.y);
    } else {
      World("DeltaX=", b.x - a.x);
      World("DeltaY=", b.y - a.y);
    }
    Direction(a, b);
  }

 private:
  void Number(const char* label, int32_t length, const char* text) {
    // The flag is never set back, so one failure stops all later numbers and Output discards the
    // record at the end.
    if (length <= 0) ok_ = false;
    if (!ok_) return;
    Add(label);
    Add(text);
    Add("\r\n");
  }
  DrawingRecord* drawing_;
  MeasureResultRecord* record_;
  const MeasureUnits& units_;
  bool ok_ = true;
};

}  // namespace

// Uses the law of cosines on a, b and a helper point 10 to the right of a. From (0, 0) to (0, 5),
// ab squared is 25 and xb squared is 125, so the cosine is (25 + 100 - 125) / 100 = 0 and the
// angle is pi / 2.
bool MeasureDirection(const PathPoint& a, const PathPoint& b, double* radians) {
  const PathPoint x{a.x + 10, a.y, a.z};
  const double ab = Distance3(a, b), xb = Distance3(x, b);
  if (ab <= 1e-7) return false;
  // Rounding can push the quotient slightly past 1 or -1, where acos would return NaN.
  const double c = std::clamp((ab * ab + 100 - xb * xb) / (2 * ab * 10), -1.0, 1.0);
  double angle = std::acos(c);
  // acos covers only 0 to pi, so a vector pointing down is mirrored: (0, 0) to (0, -5) gives 2 pi
  // - pi / 2 = 3 pi / 2.
  if (a.y > b.y) angle = 2 * std::numbers::pi - angle;
  else if (a.y == b.y && a.x > b.x) angle = std::numbers::pi;
  *radians = angle;
  return true;
}

CDistanceDragger::CDistanceDragger() { message_id_ = 28977; }

int32_t CDistanceDragger::MakeRubberLine() { return 0; }
int32_t CDistanceDragger::FinishPath() { return 0; }

int32_t CDistanceDragger::reset(DrawingRecord* drawing) {
  const int32_t announced = temp_ ? 0 : AnnounceMeasureTool(main_frame_, kResultDistance);
  const int32_t result = CPathHatchDragger::reset(drawing);
  // The path flag and both picks are cleared before the status is tested, so a failed reset leaves
  // no stale graphic pointers here.
  path_empty_ = 1;
  pick_ = previous_pick_ = nullptr;
  if (result & (kStatusNotReady | 0x8000)) return result;
  if (!drawing_) return result;
  if (!DrawingGetTable(drawing_, kDrawingVariables)) return 0x8000;
  units_.OnReset(drawing_);
  return announced ? announced : result;
}

int32_t CDistanceDragger::cancel() { return CPathHatchDragger::cancel(); }

GraphicRecord* CDistanceDragger::GraphicUnder(VertexRecord* point) {
  GraphicRecord* root = drawing_ ? DrawingGetRootGraphic(drawing_) : nullptr;
  // Each vertex is allocated only if the step before it succeeded, so a non-null out means that
  // root and at exist as well.
  VertexRecord* at = root ? VertexNewEx(VertexGetX(point), VertexGetY(point), 0) : nullptr;
  VertexRecord* out = at ? VertexNewEx(0, 0, 0) : nullptr;
  GraphicRecord* hit = nullptr;
  if (out) {
    if (DrawingGetWorkPlane(drawing_)) WorkPlaneToWorld(drawing_, at, at, nullptr);
    if (GraphicGetDistanceEx2(root, at, nullptr, out, nullptr, &hit, GetPickAperture(drawing_), kPickFlags, 0, 0) < 0)
      hit = nullptr;
  }
  if (out) VertexDispose(&out);
  if (at) VertexDispose(&at);
  MODLXResult(1);
  return hit;
}

void CDistanceDragger::TakePathEndAsPrevious() {
  PathPoint end;
  // Without a path end the earlier points stay as they are.
  if (!PathEnd(&end)) return;
  if (current_) VertexSet(current_, end.x, end.y, 0);
  previous_ = segment_start_ = {end.x, end.y, 0};
}

int32_t CDistanceDragger::nextpoint(VertexRecord* point, int32_t flags) {
  if (!point) return kStatusNothingDone;
  // A restart comes first: it drops the picks.
  if (finished_ || (single_ && by_entity_)) cancel();
  if (by_entity_ && !single_ && step_ < 2) {
    GraphicRecord* hit = GraphicUnder(point);
    // A miss on the first click stores null, but a miss on the second keeps the first pick. pick_
    // then equals previous_pick_, which AfterFinish rejects at step 2 just like a second click on
    // the same graphic.
    if (hit || step_ < 1) pick_ = hit;
  }
  record_failed_ = 0;
  // This must happen before previous_ moves on below. After points A, B and C the last segment
  // starts at B, while previous_ becomes C.
  segment_start_ = previous_;
  // The path's point handling may ask whether the path closed more than
  // once (a cut piece, then the closing check): one output follows it.
  deferred_ = 1;
  output_due_ = 0;
  const int32_t result = CPathHatchDragger::nextpoint(point, flags);
  deferred_ = 0;
  // AfterFinish compares pick_ with previous_pick_, so it has to run before the new pick is copied
  // over the previous one.
  if (output_due_) AfterFinish(1);
  if (current_) previous_ = Of(current_);
  previous_pick_ = pick_;
  if (step_ > 2) step_ = 3;
  return record_failed_ ? kStatusFailed : result;
}

// The answer is 0 in every case, so the path is never reported as closed; the call serves as the
// signal that the path has changed. Outside nextpoint the output follows at once.
int32_t CDistanceDragger::IsPathClosed() {
  if (deferred_) output_due_ = 1;
  else AfterFinish(1);
  return 0;
}

// A nonzero flag sums the pieces again; 0 keeps the stored lengths, which is enough when only the
// unit changes.
int32_t CDistanceDragger::AfterFinish(int32_t flag) {
  if (by_entity_ && !single_) {
    // In entity mode one pick is not yet a sum, so nothing is sent at step 1, and a miss there
    // puts the count back to 0.
    if (step_ == 1) {
      if (!pick_) step_ = 0;
      return 0;
    }
    if (step_ == 2 && (!pick_ || pick_ == previous_pick_)) {
      MessageBeep(kBeep);
      cancel();
      return 0;
    }
  }
  if (flag) {
    total_ = 0;
    last_length_ = 0;
    // After the loop last_length_ holds the final piece: lengths 3, 4 and 5 give a total of 12 and
    // a last length of 5.
    for (GraphicRecord* p : pieces_) total_ += (last_length_ = PieceLength(p));
  }
  // Written as a negated comparison, the test stops a NaN total as well as a zero one.
  if (!drawing_ || !DrawingGetTable(drawing_, kDrawingVariables) || !(total_ > 0)) {
    if (step_ > 2) cancel();
    return 0;
  }
  if (Output() == kStatusFailed) record_failed_ = 1;
  return 0;
}

int32_t CDistanceDragger::Output() {
  units_.BeforeOutput(drawing_);
  const double f = MeasureUnitFactor(drawing_, units_.unit());
  // Leaving before the record is allocated means there is nothing to dispose.
  if (f == 0) return 0;
  // The path's ends, or a lone polyline's first and last vertices.
  PathPoint p, q;
  bool ends = PathStart(&p) && PathEnd(&q);
  if (!ends && !pieces_.empty() && GraphicGetKind(pieces_.front()) != GRAPHIC_KIND_ARC)
    ends = PieceEnds(pieces_.front(), &p, &q);
  // The last segment: in vertex mode from the previous point once three
  // points were given (with two it would repeat the whole path); in entity
  // mode the last piece from its joined end.
  bool segment = false, segment_from = false;
  PathPoint r;
  double segment_length = 0;
  if (!by_entity_ && step_ > 2 && ends) {
    segment = segment_from = true;
    r = segment_start_;
    segment_length = Distance3(r, q);
  } else if (by_entity_ && !single_ && !pieces_.empty()) {
    segment = true;
    segment_length = last_length_;
    GraphicRecord* last = pieces_.back();
    PathPoint a, b;
    if (ends && GraphicGetKind(last) != GRAPHIC_KIND_ARC && PieceEnds(last, &a, &b)) {
      segment_from = true;
      // r becomes the end of the last piece that is away from the path's end q, whichever way the
      // piece was drawn. With q at (5, 8), a piece between (5, 0) and (5, 8) gives r = (5, 0) in
      // both directions, so DeltaY is 8 before scaling.
      r = SamePlanePoint(b, q) && !SamePlanePoint(a, q) ? a : b;
      if (SamePlanePoint(r, q)) r = a;
    }
  }
  MeasureResultRecord* record = NewMeasureResult(kResultDistance);
  if (!record) return kStatusFailed;
  ResultText t(drawing_, record, units_);
  t.Add("WORLD COORDINATES:\r\n");
  t.World("Dist=", total_ * f);
  t.Add("\r\n");
  if (ends) {
    t.Add("Correspond to the first\r\n and last points:\r\n");
    t.Offsets(Scaled(p, f), Scaled(q, f), false);
    t.Add("\r\n");
  }
  if (segment && segment_length != 0) {
    t.Add("For last segment:\r\n");
    t.World("Dist=", segment_length * f);
    if (segment_from) t.Offsets(Scaled(r, f), Scaled(q, f), false);
    t.Add("\r\n");
  }
  t.Add("PAPER COORDINATES:\r\n");
  t.Paper("Dist=", total_);
  t.Add("\r\n");
  if (ends) {
    t.Add("Correspond to the first\r\n and last points:\r\n");
    t.Offsets(Flat(p), Flat(q), true);
    t.Add("\r\n");
  }
  // The paper block gives a last segment only in vertex mode and measures it without height, so it
  // can be shorter than the world value.
  if (!by_entity_ && step_ > 2 && ends) {
    const double flat = Distance3(Flat(segment_start_), Flat(q));
    if (flat != 0) {
      t.Add("For last segment:\r\n");
      t.Paper("Dist=", flat);
      t.Offsets(Flat(segment_start_), Flat(q), true);
      t.Add("\r\n");
    }
  }
  // A text failure drops the record but returns 0, so callers do not see it as kStatusFailed.
  if (!t.ok()) {
    MODLXDisposeEx(record);
    return 0;
  }
  SendMeasureResult(main_frame_, record);
  return 0;
}

int32_t CDistanceDragger::OnLocalMenuCommand(int32_t first, void*) {
  if (!temp_) return 0;
  record_failed_ = 0;
  int32_t answer = 0;
  switch (first) {
    case 0:
      finished_ = 1;
      path_empty_ = 1;
      draw();
      return 208;
    case 1:
      ++step_;
      path_empty_ = 1;
      CloseItem();
      answer = 81;
      break;
    case 2:
      finished_ = 0;
      path_empty_ = 0;
      DrawPath(3);
      StepBack();
      // The points must be read again after StepBack and before IsPathClosed sends the shortened
      // path. The segment start then lies on the path's end, so for a flat path its length is 0
      // and the last segment is left out.
      TakePathEndAsPrevious();
      DrawPath(0);
      IsPathClosed();
      if (step_) step_ = 3;
      answer = 81;
      break;
    case 3:
      by_entity_ = !by_entity_;
      if (by_entity_) return 208;
      // Single mode works only on picked graphics, so leaving entity mode ends it too.
      single_ = 0;
      return 80;
    case 4:
      cancel();
      single_ = !single_;
      if (!single_) return 80;
      // Turning single mode on forces entity mode; turning it off leaves entity mode on.
      by_entity_ = 1;
      return 208;
    default: {
      // The unit choices follow the five fixed items, so command 7 is entry 2 of the table, id
      // 108.
      if (first < 5 || first >= 5 + kMeasureUnitChoiceCount) return 0;
      const int32_t id = kMeasureUnitChoices[first - 5].id;
      if (id == units_.choice()) return 16;
      units_.Choose(id);
      AfterFinish(0);
      answer = 208;
      break;
    }
  }
  return record_failed_ ? kStatusFailed : answer;
}

int32_t CDistanceDragger::getpromptID() {
  if (step_ > 0) return 409;
  return by_entity_ ? 410 : 408;
}

int32_t CDistanceDragger::getHelpID() { return 29450; }

int32_t CDistanceDragger::getfirstLMIDS() {
  lm_walk_ = 0;
  return getnextLMIDS();
}

int32_t CDistanceDragger::getnextLMIDS() {
  constexpr int32_t kOff = 3 << 16, kChecked = 8 << 16;
  const int32_t item = lm_walk_++;
  switch (item) {
    case 0: {
      // Finishing needs two points or two picks, or one pick in single mode.
      const bool off = finished_ || (!by_entity_ && step_ < 2) || (by_entity_ && !single_ && step_ < 2) ||
                       (single_ && step_ < 1);
      return off ? (101 | kOff) : 101;
    }
    case 1: {
      PathPoint s, e;
      // Closing needs two distinct ends and at least three vertices, otherwise there is no gap to
      // close.
      const bool off = !PathStart(&s) || !PathEnd(&e) || SamePlanePoint(s, e) || pieces_.empty() ||
                       TotalVertices() < 3 || finished_;
      return off ? (102 | kOff) : 102;
    }
    case 2: {
      const bool on = !single_ && (LastIsSegment() || (!pieces_.empty() && TotalVertices() > 1));
      return on ? 103 : (103 | kOff);
    }
    case 3:
      if (single_) by_entity_ = 1;
      return by_entity_ ? (104 | kChecked) : 104;
    case 4:
      return single_ ? (105 | kChecked) : 105;
    default:
      if (item - 5 < kMeasureUnitChoiceCount) {
        const int32_t id = kMeasureUnitChoices[item - 5].id;
        return id == units_.choice() ? (id | kChecked) : id;
      }
      lm_walk_ = 0;
      return 0;
  }
}

int32_t CDistanceDragger::GetAccTableLength() { return LoadToolAccelerators(51, 2); }

int32_t CDistanceDragger::GetLMHelpID(int32_t item) {
  // Items 2 to 6 map to 29722 to 29726; the others share one id.
  if (item >= 2 && item <= 6) return 29720 + item;
  return 29727;
}

}  // namespace qv::tools
