// CCoordinatesDragger: the points, the coordinate modes, the relative
// origin from the host and the result texts.
#include "coordinates.h"

#include <cmath>
#include <string>

#include "frame.h"
#include "result_text.h"
#include "utilities.h"
#include "win/win.h"

namespace qv::tools {

namespace {

// Reports each given point to the host as text, first in the chosen unit and then in the paper
// unit. nextpoint stores the point and calls Output, which reads the snap mode, picks the height,
// makes the values relative if asked and sends one record. A unit chosen from the local menu runs
// Output again for the same point. reset has to come first, because it loads the units and, in
// relative mode, the origin that the first point is measured from.
constexpr int32_t kPrompt = 400;
constexpr int32_t kHelp = 29449;
constexpr int32_t kFinish = 101;
constexpr int32_t kResultSent = 4097;

bool HasVariables(DrawingRecord* drawing) { return drawing && DrawingGetTable(drawing, kDrawingVariables); }

}  // namespace

CCoordinatesDragger::CCoordinatesDragger() = default;

CCoordinatesDragger::~CCoordinatesDragger() {
  if (saved_) VertexDispose(&saved_);
}

int32_t CCoordinatesDragger::reset(DrawingRecord* drawing) {
  const int32_t result = CGraphicDragger::reset(drawing);
  if (result & (kStatusNotReady | 0x8000)) return result;
  if (!drawing_) return result;
  if (!HasVariables(drawing_)) return 0x8000;
  units_.OnReset(drawing_);
  if (!saved_ && main_frame_ && AnnounceMeasureTool(main_frame_, kResultCoordinates)) return kStatusFailed;
  if (!(ReadSnapMode(drawing_) & kSnapAbsolute)) {
    // The host's relative origin, with the height of a graphic point there.
    VertexRecord* v = VertexNewEx(0, 0, 0);
    if (!v) return kStatusFailed;
    SendMessage(main_frame_, kMsgRelativeOrigin, 0, reinterpret_cast<LPARAM>(v));
    const int32_t picked =
        PickPointHeight(drawing_, 0, VertexGetX(v), VertexGetY(v), VertexGetZ(v), &origin_[0], &origin_[1], &origin_[2]);
    // The vertex is freed before the result is tested, so the failing path releases it too.
    VertexDispose(&v);
    if (!picked) return kStatusFailed;
    // Both origins start at the same place, so the first relative point is measured from the
    // host's origin.
    for (int i = 0; i < 3; ++i) from_[i] = origin_[i];
  }
  finished_ = 0;
  return 82;
}

int32_t CCoordinatesDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!point || !drawing_) return kStatusNothingDone;
  last_point_[0] = VertexGetX(point);
  last_point_[1] = VertexGetY(point);
  last_point_[2] = VertexGetZ(point);
  ++step_;
  finished_ = 0;
  return Output(1) + 0x40;
}

int32_t CCoordinatesDragger::Output(int32_t new_point) {
  SendMessage(main_frame_, kMsgClearResults, 0, 0);
  if (!HasVariables(drawing_)) return kResultSent;
  if (new_point) {
    // Besides being the ORTHO origin, a non-null saved_ tells reset, the menu and the unit choice
    // that a point has been given. It is allocated once and then overwritten, with height 0.
    if (!saved_) saved_ = VertexNewEx(0, 0, 0);
    if (!saved_) return kStatusFailed;
    VertexSet(saved_, last_point_[0], last_point_[1], 0);
  }
  const int32_t mode = ReadSnapMode(drawing_);
  double p[3];
  if (!PickPointHeight(drawing_, mode, last_point_[0], last_point_[1], last_point_[2], &p[0], &p[1], &p[2]))
    return kStatusFailed;
  // from_ must take the old origin before origin_ moves to the new point. With the origin at x 0,
  // points at x 10 and x 15 report 10 and 5; a unit change then reports 5 again, because from_
  // stays at 10.
  if (!(mode & kSnapAbsolute)) {
    // Each point from the previous one; a repeated output from the same one.
    if (new_point)
      for (int i = 0; i < 3; ++i) from_[i] = origin_[i], origin_[i] = p[i];
    for (int i = 0; i < 3; ++i) p[i] -= from_[i];
  }
  // This has to precede the factor, since under the default choice it reloads the unit the factor
  // is computed for.
  units_.BeforeOutput(drawing_);
  const double factor = MeasureUnitFactor(drawing_, units_.unit());
  if (factor == 0) return 0;
  MeasureResultRecord* record = NewMeasureResult(kResultCoordinates);
  if (!record) return kStatusFailed;
  const bool polar = (mode & kSnapPolar) != 0;
  char text[128];
  // Both formatters write into the shared text buffer, so each result must be appended before the
  // next value is formatted.
  auto length = [&](double v) {
    return FormatMeasureLength(drawing_, v, text, sizeof text, units_.system(), units_.unit().c_str()) > 0;
  };
  auto paper = [&](double v) { return FormatPaperLength(drawing_, v, text, sizeof text) > 0; };
  // Taken from the unscaled values and used by both blocks, as one positive factor on x and y
  // leaves the angle unchanged.
  const double angle = p[0] == 0 && p[1] == 0 ? 0.0 : std::atan2(p[1], p[0]);
  // The two lines of a block, each value through its formatter.
  auto lines = [&](bool world, const double* v) {
    const char* names[2] = {polar ? "Dist = " : "X = ", polar ? "Ang = " : "Y = "};
    // The world distance includes the height and the paper distance does not: at factor 1, (3, 4,
    // 12) gives 13 and 5.
    double first = polar ? std::sqrt(v[0] * v[0] + v[1] * v[1] + (world ? v[2] * v[2] : 0)) : v[0];
    for (int line = 0; line < 2; ++line) {
      bool ok;
      if (line == 1 && polar) ok = FormatMeasureAngle(drawing_, angle, text, sizeof text) > 0;
      else ok = world ? length(line ? v[1] : first) : paper(line ? v[1] : first);
      if (!ok) return false;
      AppendMeasureText(record, names[line]);
      AppendMeasureText(record, text);
      if (line == 0 || !world) AppendMeasureText(record, "\r\n");
    }
    return true;
  };
  const double scaled[3] = {p[0] * factor, p[1] * factor, p[2] * factor};
  AppendResultString(record, 1001);
  bool ok = lines(true, scaled);
  if (ok) {
    AppendMeasureText(record, "\r\n \r\n");
    AppendResultString(record, 1002);
    ok = lines(false, p);
  }
  // The record still belongs to this method until it is sent, so a failed text disposes it here.
  if (!ok) {
    MODLXDisposeEx(record);
    return 0;
  }
  SendMeasureResult(main_frame_, record);
  return kResultSent;
}

int32_t CCoordinatesDragger::cancancel() { return finished_ ? 0 : 1; }

int32_t CCoordinatesDragger::cancel() {
  if (saved_) VertexDispose(&saved_);
  return reset(nullptr);
}

int32_t CCoordinatesDragger::varnumber() { return 1; }
int32_t CCoordinatesDragger::supportsTemporaryORTHO() { return saved_ ? 1 : 0; }
int32_t CCoordinatesDragger::onenter() { return kStatusNotReady; }
VertexRecord* CCoordinatesDragger::getORTHOOrigin() { return saved_; }
int32_t CCoordinatesDragger::getpromptID() { return kPrompt; }
int32_t CCoordinatesDragger::getHelpID() { return kHelp; }

int32_t CCoordinatesDragger::getfirstLMIDS() {
  menu_walk_ = 0;
  return getnextLMIDS();
}

// Position 0 is the finish item, the next ones are the unit choices, and a final 0 ends the walk
// and rewinds it.
int32_t CCoordinatesDragger::getnextLMIDS() {
  const int32_t k = menu_walk_++;
  if (k == 0) return !saved_ || finished_ ? (kFinish | (3 << 16)) : kFinish;
  if (k <= kMeasureUnitChoiceCount) {
    const int32_t id = kMeasureUnitChoices[k - 1].id;
    return id == units_.choice() ? (id | (8 << 16)) : id;
  }
  menu_walk_ = 0;
  return 0;
}

int32_t CCoordinatesDragger::OnLocalMenuCommand(int32_t first, void*) {
  if (first == 0) {
    finished_ = 1;
    return 208;
  }
  // Commands count positions as getnextLMIDS does, so 4 selects entry 3 of the table, id 109.
  if (first >= 1 && first <= kMeasureUnitChoiceCount) {
    const int32_t id = kMeasureUnitChoices[first - 1].id;
    if (id == units_.choice()) return 16;
    units_.Choose(id);
    if (saved_ && Output(0) == kStatusFailed) return kStatusFailed;
    return 208;
  }
  return 64;
}

void CCoordinatesDragger::draw() {}
void CCoordinatesDragger::erase() {}
const TreeDescriptor* CCoordinatesDragger::GetDefaultTreeDescriptor() { return nullptr; }
int32_t CCoordinatesDragger::GetAccTableLength() { return LoadToolAccelerators(53, 2); }
int32_t CCoordinatesDragger::GetLMHelpID(int32_t item) { return item == 2 ? 29722 : 29727; }

}  // namespace qv::tools
