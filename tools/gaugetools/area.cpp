// CAreaDragger: the fan area of the boundary path, the fill preview and the
// squared-unit texts.
#include "area.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "arc_chords.h"
#include "frame.h"
#include "modlx/hatch_wizard.h"
#include "modlx/records.h"
#include "utilities.h"
#include "win/ui.h"
#include "win/win.h"

namespace qv::tools {

// Measures the area inside a path of drawn segments or picked graphics. The base class gathers
// pieces_; once the path is closed, FinishPath builds the fill preview in added_, and AfterFinish
// stores the area in area_ and has Output send the texts. A change of unit sends area_ again
// without a new calculation. record_failed_ carries a failed Output back to nextpoint and
// OnLocalMenuCommand. The order of this table is that of the menu's unit items.
const int32_t kAreaUnitIds[kAreaUnitCount] = {106, 107, 108, 109, 110, 113, 114};

namespace {

constexpr UINT kBeep = 48;

}  // namespace

std::string SquaredUnitText(const std::string& length_text) {
  // The reversed text's words; the first of them is the unit (or the number).
  std::string reversed(length_text.rbegin(), length_text.rend());
  std::vector<std::string> words;
  size_t i = 0;
  while (i < reversed.size()) {
    while (i < reversed.size() && reversed[i] == ' ') ++i;
    size_t j = i;
    while (j < reversed.size() && reversed[j] != ' ') ++j;
    if (j > i) words.push_back(reversed.substr(i, j - i));
    i = j;
  }
  std::string rebuilt = words.empty() ? std::string() : words[0];
  rebuilt += " erauqS ";
  for (size_t k = 1; k < words.size(); ++k) rebuilt += " " + words[k];
  return std::string(rebuilt.rbegin(), rebuilt.rend());
}

CAreaDragger::CAreaDragger() { message_id_ = 28977; }

CAreaDragger::~CAreaDragger() {
  if (added_) GraphicDumpAll(&added_);
}

int32_t CAreaDragger::MakeRubberLine() { return 0; }

void CAreaDragger::DropPreview() {
  if (!added_) return;
  if (viewport_) GraphicDrawEx2(added_, nullptr, viewport_, 3, 1);
  GraphicDumpAll(&added_);
}

int32_t CAreaDragger::reset(DrawingRecord* drawing) {
  // The host's reset drops the preview; the restart after a close in
  // entity mode keeps it until the next point.
  if (drawing) DropPreview();
  // Asked before the base reset, while temp_ still tells a first start from a restart. A failed
  // announcement is returned only at the end, after the units are set up.
  const int32_t announced = temp_ ? 0 : AnnounceMeasureTool(main_frame_, kResultArea);
  const int32_t result = CPathHatchDragger::reset(drawing);
  path_empty_ = 1;
  if (result & (kStatusNotReady | 0x8000)) return result;
  if (!drawing_) return result;
  if (!DrawingGetTable(drawing_, kDrawingVariables)) return 0x8000;
  units_.OnReset(drawing_);
  return announced ? announced : result;
}

int32_t CAreaDragger::cancel() {
  DropPreview();
  return CPathHatchDragger::cancel();
}

CDragger* CAreaDragger::byebye() {
  DropPreview();
  return CPathHatchDragger::byebye();
}

void CAreaDragger::draw() {
  CPathHatchDragger::draw();
  if (drawing_ && added_ && viewport_) GraphicDrawEx2(added_, nullptr, viewport_, 1, 1);
}

int32_t CAreaDragger::nextpoint(VertexRecord* point, int32_t flags) {
  if (finished_) cancel();
  // The first point after a shown area takes away both the fill and the result text.
  if (added_) {
    DropPreview();
    SendMessage(main_frame_, kMsgMeasureResult, 0, 0);
  }
  // Cleared before the base class runs, so that a failure seen below belongs to this point.
  record_failed_ = 0;
  const int32_t result = CPathHatchDragger::nextpoint(point, flags);
  return record_failed_ ? kStatusFailed : result;
}

// Builds the fill only; the figure comes from PathArea, so it does not depend on whether the hatch
// succeeds. There is one way out after the wait cursor is set, and it restores the previous one.
int32_t CAreaDragger::FinishPath() {
  if (!drawing_ || !temp_) return 0;
  HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  DropPreview();
  GraphicRecord* fill = PrepareToolGraphic(nullptr, drawing_, GRAPHIC_KIND_VERTEX, 0);
  if (fill) {
    GraphicSetMatrix(fill, GraphicGetMatrix(temp_));
    GraphicSetBrushStyle(fill, 1);
    GraphicSetBrushColor(fill, 0x9931CC);
    GraphicSetTextFlags(fill, static_cast<uint16_t>(GraphicGetTextFlags(fill) | 1));
    if (HatchWizardRecord* wizard = HatchWizardNew(fill, drawing_, 1000)) {
      for (GraphicRecord* p : pieces_) HatchWizardAddGraphic(wizard, p, nullptr);
      HatchWizardFinish(&wizard);
    }
    GraphicSetDirty(fill, 1);
    GraphicSetExtentsDirty(fill, 1);
    // From here on the tool owns the fill, and a set added_ is also what tells the menu that an
    // area is shown.
    added_ = fill;
    if (viewport_) GraphicDrawEx2(fill, nullptr, viewport_, 1, 1);
  }
  MODLXResult(1);
  SetCursor(previous);
  return fill ? 1 : 0;
}

// Fans the pieces from one common point: the path's start, or the first piece's first end if the
// path has no start. For the square (0,0), (2,0), (2,2), (0,2) the triangles add up to 2 + 2 = 4;
// walked the other way round they give -4. Without pieces the area is 0.
double CAreaDragger::PathArea() {
  PathPoint o;
  if (!PathStart(&o)) {
    PathPoint last;
    if (pieces_.empty() || !PieceEnds(pieces_.front(), &o, &last)) return 0;
  }
  double sum = 0;
  for (GraphicRecord* p : pieces_) sum += PieceFanArea(p, o);
  return sum;
}

int32_t CAreaDragger::AfterFinish(int32_t flag) {
  // Closing shows the area; only Finish ends the measurement.
  finished_ = 0;
  // The sign only tells the direction of the walk. With flag 0 the stored area is kept and just
  // sent again.
  if (flag) area_ = std::fabs(PathArea());
  const int32_t out = Output();
  if (out == kStatusFailed) record_failed_ = 1;
  if (out) return out;
  return by_entity_ ? 1 : 0;
}

int32_t CAreaDragger::Output() {
  // Written as a negated comparison so that an area that is not a number is left out too. Nothing
  // is sent then, and this does not count as a failure.
  if (!drawing_ || !DrawingGetTable(drawing_, kDrawingVariables) || !(std::fabs(area_) > 1e-7)) return 0;
  units_.BeforeOutput(drawing_);
  const double f = MeasureUnitFactor(drawing_, units_.unit());
  if (f == 0) return 0x8000;
  char world[128];
  // The factor is one for lengths and an area needs it twice: 500 with a factor of 0.1 becomes 5.
  if (FormatMeasureLength(drawing_, area_ * f * f, world, sizeof world, units_.system(), units_.unit().c_str()) <= 0)
    return 0x8000;
  // The paper figure: the area as a paper length, read back as a world
  // length and given as a paper length again; left out when a step fails.
  std::string paper;
  char b[128];
  if (FormatPaperLength(drawing_, area_, b, sizeof b) > 0) {
    // Cut at the first space, so that only the leading number is read back and not the unit.
    const std::string first(b, strcspn(b, " "));
    double v = 0;
    if (DrawingStdTextToNumericEx(drawing_, first.c_str(), &v, 0, 20531) &&
        FormatPaperLength(drawing_, v, b, sizeof b) > 0)
      paper = SquaredUnitText(b);
  }
  MODLXResult(1);
  MeasureResultRecord* record = NewMeasureResult(kResultArea);
  if (!record) return kStatusFailed;
  AppendMeasureText(record, "WORLD COORDINATES:\r\n");
  AppendMeasureText(record, "Area =");
  AppendMeasureText(record, SquaredUnitText(world).c_str());
  AppendMeasureText(record, "\r\n \r\n");
  AppendMeasureText(record, "PAPER COORDINATES:\r\n");
  AppendMeasureText(record, "Area =");
  AppendMeasureText(record, paper.c_str());
  AppendMeasureText(record, "\r\n");
  SendMeasureResult(main_frame_, record);
  return 0;
}

int32_t CAreaDragger::OnLocalMenuCommand(int32_t first, void*) {
  if (!temp_) return 0;
  record_failed_ = 0;
  int32_t answer = 0;
  switch (first) {
    case 0:
      finished_ = 1;
      path_empty_ = 1;
      draw();
      return 208;
    // Closes the path with a straight line from its end to its start and then finishes it. Without
    // a start or an end it returns and draws nothing.
    case 1: {
      path_empty_ = 1;
      PathPoint start, end;
      if (!PathStart(&start) && pieces_.size() == 1 && !GraphicGetReferencePoint(pieces_[0])) {
        // A lone picked graphic is turned so that its last end is the
        // path's end; a closed one then closes at once.
        PathPoint a, b;
        VertexRecord* v = PieceEnds(pieces_[0], &a, &b) ? VertexNewEx(b.x, b.y, b.z) : nullptr;
        if (v) {
          GraphicSetReferencePoint(pieces_[0], v);
          VertexDispose(&v);
        }
      }
      if (!PathStart(&start)) return 81;
      if (!PathEnd(&end)) return 81;
      DrawPath(3);
      AppendSegmentLine(end, start);
      DrawPath(0);
      if (CPathHatchDragger::IsPathClosed()) {
        MessageBeep(kBeep);
        FinishPath();
        AfterFinish(1);
      }
      answer = 81;
      break;
    }
    // The shown area goes before the step is taken back, since it no longer fits the shortened
    // path.
    case 2:
      DropPreview();
      SendMessage(main_frame_, kMsgMeasureResult, 0, 0);
      path_empty_ = 0;
      finished_ = 0;
      DrawPath(3);
      StepBack();
      DrawPath(0);
      return 81;
    case 3: {
      const int32_t was = by_entity_;
      by_entity_ = !by_entity_;
      return was ? 16 : 144;
    }
    default: {
      if (first < 4 || first >= 4 + kAreaUnitCount) return 0;
      const int32_t id = kAreaUnitIds[first - 4];
      // The unit in use is not chosen again, which saves sending the same result twice.
      if (id == units_.choice()) return 16;
      units_.Choose(id);
      AfterFinish(0);
      answer = 208;
      break;
    }
  }
  return record_failed_ ? kStatusFailed : answer;
}

int32_t CAreaDragger::getHelpID() { return 29451; }

int32_t CAreaDragger::getfirstLMIDS() {
  lm_walk_ = 0;
  return getnextLMIDS();
}

int32_t CAreaDragger::getnextLMIDS() {
  constexpr int32_t kOff = 3 << 16, kChecked = 8 << 16;
  const int32_t item = lm_walk_++;
  switch (item) {
    case 0:
      return !added_ || finished_ ? (101 | kOff) : 101;
    case 1:
      // A closing line needs more than two vertices; with two it would only run back over the
      // path.
      return !added_ && !pieces_.empty() && TotalVertices() > 2 ? 102 : (102 | kOff);
    case 2: {
      const bool on = LastIsSegment() || (!pieces_.empty() && TotalVertices() > 1);
      return on ? 103 : (103 | kOff);
    }
    case 3:
      return by_entity_ ? (104 | kChecked) : 104;
    default:
      // The units follow the four fixed items: item 6 is entry 2 of the table, id 108.
      // OnLocalMenuCommand takes off the same 4, so a new fixed item has to change both.
      if (item - 4 < kAreaUnitCount) {
        const int32_t id = kAreaUnitIds[item - 4];
        return id == units_.choice() ? (id | kChecked) : id;
      }
      lm_walk_ = 0;
      return 0;
  }
}

int32_t CAreaDragger::GetAccTableLength() { return LoadToolAccelerators(52, 2); }

int32_t CAreaDragger::GetLMHelpID(int32_t item) {
  switch (item) {
    case 2: return 29722;
    case 3: return 29723;
    case 5: return 29725;
    default: return 29727;
  }
}

}  // namespace qv::tools
