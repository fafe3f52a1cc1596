// CMeetDragger: the meet's picks (only end segments of open graphics), its
// case decision and its reset, which puts the radius back to 0.
#include "meet.h"

#include <cfloat>

#include "frame.h"
#include "geometry.h"
#include "utilities.h"

namespace qv::tools {

const char* const kMsgMeetSameMultiline =
    "These two segments belong to the same multiline so a Meet cannot be performed on them.";
const char* const kMsgMeetNotStartEnd =
    "At least one of the two chosen segments \rof different multilines is not a start/end segment.";
const char* const kMsgCannotMeet = "Cannot Meet these two segments.";
const char* const kMsgMeetNotPossible = "Meet is not possible, try again!";

namespace {
constexpr int32_t kHelpFirst = 29466;
constexpr int32_t kItemMultiline = 100, kStateDisabled = 3;
}  // namespace

CMeetDragger::CMeetDragger() = default;
CMeetDragger::~CMeetDragger() = default;

// The radius is set to 0 after the base reset, so a value set there can't remain, and only when
// that reset succeeded. With radius 0 the inherited fillet code makes plain sharp corners without
// arcs.
int32_t CMeetDragger::reset(DrawingRecord* drawing) {
  radius_loaded_ = 0;
  const int32_t result = CFilletDragger::reset(drawing);
  if (result & (kStatusFailed | kStatusNotReady)) return result;
  radius_ = 0;
  return result;
}

int32_t CMeetDragger::predefined(int32_t) { return 0; }
int32_t CMeetDragger::getHelpID() { return first_.graphic ? kHelpFirst + 1 : kHelpFirst; }
// Goes straight to CCornerDragger and so passes over the fillet's own handling.
int32_t CMeetDragger::ExtInquiry(int32_t code) { return CCornerDragger::ExtInquiry(code); }
int32_t CMeetDragger::GetLMHelpID(int32_t item) { return item == 1 ? 29728 : 0; }
int32_t CMeetDragger::CornerArcArc() { return 1; }
int32_t CMeetDragger::CornerArcLine() { return 1; }

int32_t CMeetDragger::getfirstLMIDS() {
  // "Multiline" is never available here; the other items follow as in every corner tool.
  menu_walk_ = 1;
  // The item is in the low 16 bits and its state above them: 100 | (3 << 16) = 196708.
  return kItemMultiline | (kStateDisabled << 16);
}

// A path of n vertices has segments 0 to n - 2, so with 5 vertices only 0 and 3 qualify. The test
// for segment >= 0 keeps -1 from matching when there is a single vertex.
bool CMeetDragger::IsOpenEndSegment(GraphicRecord* graphic, int32_t segment) {
  if (!graphic || IsArc(graphic) || GraphicGetClosed(graphic)) return false;
  const int32_t n = VertexCount(graphic);
  return segment == 0 || (segment >= 0 && segment == n - 2);
}

int32_t CMeetDragger::ShowSegmentEnds(GraphicRecord* graphic, int32_t segment, int32_t double_line) {
  if (!IsOpenEndSegment(graphic, segment)) return 0;
  return CCornerDragger::ShowSegmentEnds(graphic, segment, double_line);
}

int32_t CMeetDragger::AcceptSecondSegment(GraphicRecord* graphic, int32_t segment, int32_t double_line) {
  if (!IsOpenEndSegment(graphic, segment)) return 0;
  if (graphic == first_.graphic) {
    const int32_t a = first_.start;
    if (segment == a) return 0;
    // Both values start at DBL_MAX, so one still unchanged afterwards means that the segments have
    // no crossing.
    double t = DBL_MAX, u = DBL_MAX;
    SegmentsIntersection(GraphicVertexAt(graphic, a), GraphicVertexAt(graphic, a + 1),
                         GraphicVertexAt(graphic, segment), GraphicVertexAt(graphic, segment + 1), &t, &u, nullptr);
    MODLXResult(1);
    if (t == DBL_MAX || u == DBL_MAX) return 0;
    // The meeting point must not lie beyond either segment's inner end.
    if ((a == 0 && t > 1) || (a != 0 && t < 0)) return 0;
    // Both parameters run from the lower vertex to the higher. The inner end is therefore at 1 on
    // segment 0 and at 0 on the last: a crossing at 1.2 is refused on the first and accepted on
    // the last.
    if ((segment == 0 && u > 1) || (segment != 0 && u < 0)) return 0;
  }
  return CCornerDragger::AcceptSecondSegment(graphic, segment, double_line);
}

// Sorts the two picks into cases, fills first_seg_ and second_seg_ as inner vertex, then free
// vertex, and hands over to the inherited corner code.
int32_t CMeetDragger::ResolveTwoSegments() {
  if (MODLXResult(0)) return 0;
  GraphicRecord* g1 = first_.graphic;
  GraphicRecord* g2 = second_.graphic;
  if (!g1 || !g2) return 0;
  auto at = [](GraphicRecord* g, int32_t i) { return GraphicVertexAt(g, i); };
  const int32_t n1 = VertexCount(g1), n2 = VertexCount(g2);
  const int32_t a = first_.start, b = second_.start;
  if (g1 == g2) {
    const int32_t lo = a < b ? a : b, hi = a < b ? b : a;
    // Neighbouring segments already meet at their shared vertex, so there is nothing to change.
    if (hi - lo == 1) return 1;
    if (n1 > 4 && lo == 0 && hi == n1 - 2) {
      double t = -DBL_MAX, u = -DBL_MAX;
      SegmentsIntersection(at(g1, 1), at(g1, 0), at(g1, n1 - 2), at(g1, n1 - 1), &t, &u, nullptr);
      MODLXResult(1);
      // Measured from the inner vertex to the free one, so a positive value lies on the free side.
      // The start value -DBL_MAX makes parallel segments fail here.
      if (t > 0 && u > 0) {
        first_seg_[0] = 1, first_seg_[1] = 0;
        second_seg_[0] = n1 - 2, second_seg_[1] = n1 - 1;
        CornerTwoEnds();
        return 1;
      }
    } else if (hi - lo == 2) {
      double t = -DBL_MAX, u = -DBL_MAX;
      SegmentsIntersection(at(g1, lo), at(g1, lo + 1), at(g1, lo + 3), at(g1, lo + 2), &t, &u, nullptr);
      MODLXResult(1);
      // Both run towards the segment between them, so the crossing must lie near or beyond the two
      // facing ends; 0.9 allows it to fall slightly short of them.
      if (t > 0.9 && u > 0.9) {
        first_seg_[0] = lo, first_seg_[1] = lo + 1;
        second_seg_[0] = lo + 3, second_seg_[1] = lo + 2;
        CornerSkipOne();
        return 1;
      }
      // With 4 vertices the two picks are also the end segments. A crossing before the facing ends
      // lets the free ends 0 and 3 meet instead; -DBL_MAX is excluded because it would pass as
      // "below 1".
      if (n1 == 4 && t != -DBL_MAX && t < 1 && u < 1) {
        first_seg_[0] = 1, first_seg_[1] = 0;
        second_seg_[0] = 2, second_seg_[1] = 3;
        CornerTwoEnds();
        return 1;
      }
    }
    return CaseMessage(kMsgMeetSameMultiline);
  }
  if ((a != 0 && a != n1 - 2) || (b != 0 && b != n2 - 2)) return CaseMessage(kMsgMeetNotStartEnd);
  const int32_t inner1 = a == 0 ? 1 : n1 - 2, free1 = a == 0 ? 0 : n1 - 1;
  const int32_t inner2 = b == 0 ? 1 : n2 - 2, free2 = b == 0 ? 0 : n2 - 1;
  double t = -DBL_MAX, u = -DBL_MAX;
  SegmentsIntersection(at(g1, inner1), at(g1, free1), at(g2, inner2), at(g2, free2), &t, &u, nullptr);
  MODLXResult(1);
  // A crossing behind the inner vertex is refused only where further segments hang on it. A single
  // segment may be met at either end, which MeetAndChooseEnds settles.
  if ((n1 > 2 && t < 0) || (n2 > 2 && u < 0)) return CaseMessage(kMsgCannotMeet);
  first_seg_[0] = inner1, first_seg_[1] = free1;
  second_seg_[0] = inner2, second_seg_[1] = free2;
  const int32_t chosen = MeetAndChooseEnds();
  // A pending result code of 1 ends the case without a message; other refusals are reported to the
  // user.
  if (chosen == 0 && MODLXResult(0) == 1) return 0;
  if (chosen != 1) return CaseMessage(kMsgMeetNotPossible);
  CornerTwoEnds();
  return 1;
}

}  // namespace qv::tools
