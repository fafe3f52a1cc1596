// The double-line meets: the join points of a double line against another
// graphic, the shared local menu, and the T- and X-meets' picks, case
// decisions and corner operations.
#include "dline_meet.h"

#include <cfloat>
#include <cmath>

#include "dline_walls.h"
#include "fillet.h"
#include "frame.h"
#include "geometry.h"
#include "meet.h"
#include "mfc/afxmsg.h"
#include "utilities.h"
#include "win/ui.h"

namespace qv::tools {

const char* const kMsgCannotXMeet = "Cannot X_Meet these two segments.";

namespace {

constexpr int32_t kItemMultiline = 100, kItemDeleteGaps = 101, kItemCleanup = 102, kItemDeleteCutLines = 103;
constexpr int32_t kMenuOrder[] = {kItemMultiline, kItemDeleteGaps, kItemDeleteCutLines, kItemCleanup, 0};
constexpr int32_t kStateDisabled = 3, kStateChecked = 8;
constexpr int32_t kTitleMeetLines = 302;
constexpr double kTiny = 1e-7;
constexpr double kProbe = 0.01;  // the length of a gap's probe

Pt P(const VertexRecord* v) { return {VertexGetX(v), VertexGetY(v)}; }
Pt Sub(const Pt& a, const Pt& b) { return {a.x - b.x, a.y - b.y}; }
double Cross(const Pt& a, const Pt& b) { return a.x * b.y - a.y * b.x; }
double Dist2(const Pt& a, const Pt& b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }
Pt Unit(const Pt& a) {
  const double l = std::hypot(a.x, a.y);
  return l > 0 ? Pt{a.x / l, a.y / l} : Pt{0, 0};
}
Pt Mid(const Pt& a, const Pt& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }
bool Same(const Pt& a, const Pt& b) { return Dist2(a, b) <= kTiny * kTiny; }

// Where p1p2 crosses q1q2; with `within_p` the point must lie on p1p2 too
// (q1q2 always bounds it).
bool CrossSegments(const Pt& p1, const Pt& p2, const Pt& q1, const Pt& q2, bool within_p, Pt* out) {
  const Pt r = Sub(p2, p1), s = Sub(q2, q1);
  const double d = Cross(r, s);
  if (std::fabs(d) < 1e-12) return false;
  const double t = Cross(Sub(q1, p1), s) / d, u = Cross(Sub(q1, p1), r) / d;
  constexpr double e = 1e-9;
  if (u < -e || u > 1 + e || (within_p && (t < -e || t > 1 + e))) return false;
  *out = {p1.x + t * r.x, p1.y + t * r.y};
  return true;
}

// The crossing of the line through p1p2 with any of the segments nearest to `near`.
bool NearestCrossing(const Pt& p1, const Pt& p2, bool within_p, const std::vector<std::pair<Pt, Pt>>& segments,
                     const Pt& near, const Pt* skip, Pt* out) {
  bool found = false;
  double best = DBL_MAX;
  for (const auto& s : segments) {
    Pt x;
    if (!CrossSegments(p1, p2, s.first, s.second, within_p, &x) || (skip && Same(x, *skip))) continue;
    const double d = Dist2(x, near);
    if (d < best) best = d, *out = x, found = true;
  }
  return found;
}

struct Walls {
  SideLine left, right;
  Pt a, b;  // the centre segment
};

bool WallsOf(const CornerPick& pick, const Pt& kept, const Pt& moving, bool reversed, Walls* out) {
  out->a = kept, out->b = moving;
  return SegmentSides(pick.double_line ? pick.half_width : 0, pick.alignment, kept, moving, reversed, &out->left,
                      &out->right);
}

double DistanceToLine(const Pt& p, const SideLine& l) {
  const Pt d = Unit(Sub(l.moving, l.kept));
  return std::fabs(Cross(d, Sub(p, l.kept)));
}

// Free vertices for the gap routines.
struct Free {
  VertexRecord* v;
  explicit Free(const Pt& p) : v(VertexNewEx(p.x, p.y, 0)) {}
  ~Free() { VertexDispose(&v); }
  Free(const Free&) = delete;
  Free& operator=(const Free&) = delete;
};

}  // namespace

std::vector<std::pair<Pt, Pt>> GraphicSegments(GraphicRecord* graphic) {
  std::vector<std::pair<Pt, Pt>> out;
  if (!graphic) return out;
  uintptr_t it = 0;
  VertexRecord* first = GraphicVertexFirst(graphic, &it, 0, 0xFFFF);
  VertexRecord* prev = first;
  for (VertexRecord* v = first ? GraphicVertexNext(graphic, &it, 0, 0xFFFF) : nullptr; v;
       prev = v, v = GraphicVertexNext(graphic, &it, 0, 0xFFFF))
    if ((VertexGetFlags(v) & VERTEX_PEN_DOWN) && !Same(P(prev), P(v))) out.push_back({P(prev), P(v)});
  if (first && prev && GraphicGetClosed(graphic) && !Same(P(prev), P(first))) out.push_back({P(prev), P(first)});
  return out;
}

GraphicRecord* DoubleLineOutline(GraphicRecord* dline) {
  if (!dline) return nullptr;
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(dline, &it, 0, GRAPHIC_GENERATED); c; c = GraphicNext(dline, &it, 0, GRAPHIC_GENERATED))
    if (GraphicGetKind(c) == GRAPHIC_KIND_VERTEX) return c;
  return nullptr;
}

int32_t DoubleLineJoinCut(GraphicRecord* d, double half_width, int32_t alignment, bool reversed, const Pt& kept,
                          const Pt& moving, GraphicRecord* t, Pt* a, Pt* b, Pt* j, const Pt& v, int32_t flags) {
  SideLine sides[2];
  if (!SegmentSides(half_width, alignment, kept, moving, reversed, &sides[0], &sides[1])) return 0;
  GraphicRecord* target = (flags & 1) ? DoubleLineOutline(t) : t;
  if (!target) return 0;
  const auto targets = GraphicSegments(target);
  Pt reference[2];
  for (int k = 0; k < 2; ++k) {
    reference[k] = sides[k].moving;
    CrossLines(sides[k].kept, sides[k].moving, *a, *b, &reference[k]);
  }
  // The crossings each wall may take: its own wall's crossings with T, or
  // with the outline (flag 2) every crossing of the outline with T, shared
  // by both walls; a shared crossing belongs to the wall whose reference
  // lies nearer, so that a target reaching only one wall is not taken
  // across the double line as that wall's and the other's crossing at once.
  std::vector<Pt> candidates[2];
  if (flags & 2) {
    for (const auto& s : GraphicSegments(DoubleLineOutline(d)))
      for (const auto& q : targets) {
        Pt x;
        if (!CrossSegments(s.first, s.second, q.first, q.second, true, &x)) continue;
        const int k = Dist2(x, reference[0]) <= Dist2(x, reference[1]) ? 0 : 1;
        candidates[k].push_back(x);
      }
  } else {
    for (int k = 0; k < 2; ++k)
      for (const auto& q : targets) {
        Pt x;
        if (CrossSegments(sides[k].kept, sides[k].moving, q.first, q.second, true, &x)) candidates[k].push_back(x);
      }
  }
  Pt found[2];
  bool has[2] = {false, false};
  // The crossing of wall k nearest to its reference, `skip` left out.
  auto search = [&](int k, const Pt* skip) {
    has[k] = false;
    double best = DBL_MAX;
    for (const Pt& x : candidates[k]) {
      if (skip && Same(x, *skip)) continue;
      const double dist = Dist2(x, reference[k]);
      if (dist < best) best = dist, found[k] = x, has[k] = true;
    }
  };
  auto fixed = [&](int k) { return has[k] && Same(found[k], reference[k]); };
  // A wall whose crossing lies on its reference keeps it, and the other wall
  // is searched again without that point; otherwise the second wall leaves
  // out the first wall's point.
  search(0, nullptr);
  if (fixed(0)) {
    search(1, &found[0]);
  } else {
    search(1, nullptr);
    if (fixed(1)) {
      const Pt taken = found[1];
      search(0, &taken);
    } else if (has[0]) {
      search(1, &found[0]);
    }
  }
  // One wall found: the other lies across the double line from it.
  for (int k = 0; k < 2; ++k)
    if (has[k] && !has[1 - k]) {
      const Pt off = Sub(sides[1 - k].kept, sides[k].kept);
      found[1 - k] = {found[k].x + off.x, found[k].y + off.y};
      has[1 - k] = true;
    }
  if (!has[0] || !has[1] || Same(found[0], found[1])) return 0;
  *a = found[0], *b = found[1];
  const Pt m = Mid(*a, *b);
  if (!NearestCrossing(m, {m.x + v.x, m.y + v.y}, false, targets, m, nullptr, j)) *j = m;
  return 1;
}

// --- The shared part ---------------------------------------------------------------

CDoubleLineMeet::CDoubleLineMeet(int32_t help_first) : help_first_(help_first) {}

int32_t CDoubleLineMeet::getHelpID() { return first_.graphic ? help_first_ + 1 : help_first_; }
int32_t CDoubleLineMeet::ExtInquiry(int32_t code) { return CCornerDragger::ExtInquiry(code); }
int32_t CDoubleLineMeet::GetLMHelpID(int32_t item) { return CCornerDragger::GetLMHelpID(item); }

int32_t CDoubleLineMeet::getfirstLMIDS() {
  menu_walk_ = 0;
  return getnextLMIDS();
}

int32_t CDoubleLineMeet::getnextLMIDS() {
  const int32_t id = kMenuOrder[menu_walk_];
  if (!id) return 0;
  ++menu_walk_;
  int32_t state = kStateDisabled;
  if (id == kItemCleanup) state = cleanup_ ? kStateChecked : 0;
  else if (id != kItemMultiline && first_.graphic) state = 0;
  return id | (state << 16);
}

int32_t CDoubleLineMeet::OnLocalMenuCommand(int32_t first, void*) {
  if (first == 3) {
    cleanup_ = !cleanup_;
    return 0x40;
  }
  if ((first == 1 || first == 2) && first_.graphic && !second_.graphic) {
    GraphicDrawEx2(first_.graphic, nullptr, viewport_, 3, 1);
    if (first == 1) DeleteGaps();
    else DeleteCutLines();
    const int32_t result = reset(nullptr);
    if (EngineOutOfMemory()) return kStatusFailed;
    return CommandAnswer(result);
  }
  MessageBeep(MB_ICONASTERISK);
  return BeepAnswer();
}

void CDoubleLineMeet::StartMeetUndo() {
  char title[256];
  if (!LoadStringLine(title, kTitleMeetLines, sizeof title, 1)) title[0] = 0;
  UndoEngineStartRecord(drawing_, title);
}

void CDoubleLineMeet::DropCopies(GraphicRecord* old1, GraphicRecord* copy1, GraphicRecord* old2,
                                 GraphicRecord* copy2) {
  MODLXResult(1);
  GraphicRecord* root = drawing_ ? DrawingGetRootGraphic(drawing_) : nullptr;
  GraphicRecord* olds[2] = {old1, old2};
  GraphicRecord* copies[2] = {copy1, copy2 == copy1 ? nullptr : copy2};
  for (int i = 0; i < 2; ++i) {
    if (copies[i]) {
      if (root && GraphicGetParent(copies[i]) == root) GraphicDelete(root, copies[i]);
      GraphicDispose(&copies[i]);
    }
    if (olds[i]) {
      GraphicSetNormal(olds[i], 1);
      DrawGraphic(olds[i], 1);
    }
  }
}

int32_t CDoubleLineMeet::CommitCopies(GraphicRecord* old1, GraphicRecord* copy1, GraphicRecord* old2,
                                      GraphicRecord* copy2) {
  MODLXResult(1);
  RecordReplacement(old1, copy1);
  if (copy2 != copy1) RecordReplacement(old2, copy2);
  RelinkReplacedGraphic(old1, copy1);
  if (copy2 != copy1) RelinkReplacedGraphic(old2, copy2);
  return 1;
}

int32_t CDoubleLineMeet::GapInLine(GraphicRecord* line, const Pt& a, const Pt& b, const Pt& m, const Pt& v) {
  Free va(a), vb(b), vm(m), vv({v.x * kProbe, v.y * kProbe});
  if (!va.v || !vb.v || !vm.v || !vv.v) return 0;
  GraphicRecord* gap = CreateGap(line, &va.v, &vb.v, vm.v, vv.v);
  if (!gap) return 0;
  const int32_t made = DoubleLineMakeGap(line, gap);
  GraphicDispose(&gap);
  GraphicSetDirty(line, 1);
  return made;
}

int32_t CDoubleLineMeet::GapInDoubleLine(GraphicRecord* dline, const Pt& a, const Pt& b, const Pt& m, const Pt& v) {
  if (!DoubleLineOutline(dline)) GraphicRegen(dline);
  Free va(a), vb(b), vm(m), vv({v.x * kProbe, v.y * kProbe});
  if (!va.v || !vb.v || !vm.v || !vv.v) return 0;
  return DoubleLineCreateGap(dline, va.v, vb.v, vm.v, vv.v);
}

// --- T-meet -------------------------------------------------------------------------------

CTMeetDragger::CTMeetDragger() : CDoubleLineMeet(29468) {}

int32_t CTMeetDragger::ShowSegmentEnds(GraphicRecord* graphic, int32_t segment, int32_t double_line) {
  if (!graphic || IsArc(graphic)) return 0;
  if (segment != 0 && segment != VertexCount(graphic) - 2) return 0;
  return CCornerDragger::ShowSegmentEnds(graphic, segment, double_line);
}

int32_t CTMeetDragger::AcceptSecondSegment(GraphicRecord* graphic, int32_t segment, int32_t double_line) {
  if (!graphic || IsArc(graphic) || segment < 0) return 0;
  GraphicRecord* g1 = first_.graphic;
  if (graphic == g1 && std::abs(segment - first_.start) <= 1) return 0;
  double t = DBL_MAX, u = DBL_MAX;
  SegmentsIntersection(GraphicVertexAt(g1, first_.start), GraphicVertexAt(g1, first_.end),
                       GraphicVertexAt(graphic, segment), GraphicVertexAt(graphic, segment + 1), &t, &u, nullptr);
  MODLXResult(1);
  if (u == DBL_MAX || u < 0 || u > 1) return 0;
  return CCornerDragger::AcceptSecondSegment(graphic, segment, double_line);
}

int32_t CTMeetDragger::ResolveTwoSegments() {
  if (MODLXResult(0)) return 0;
  GraphicRecord* g1 = first_.graphic;
  GraphicRecord* g2 = second_.graphic;
  if (!g1 || !g2) return 0;
  const int32_t n1 = VertexCount(g1);
  const int32_t a = first_.start;
  const int32_t inner = a == 0 ? 1 : n1 - 2, free_end = a == 0 ? 0 : n1 - 1;
  VertexRecord* s0 = GraphicVertexAt(g2, second_.start);
  VertexRecord* s1 = GraphicVertexAt(g2, second_.end);
  double t = -DBL_MAX, u = -DBL_MAX;
  SegmentsIntersection(GraphicVertexAt(g1, inner), GraphicVertexAt(g1, free_end), s0, s1, &t, &u, nullptr);
  MODLXResult(1);
  if (n1 > 2 && t < 0) return CaseMessage(kMsgCannotMeet);
  first_seg_[0] = inner, first_seg_[1] = free_end;
  second_seg_[0] = second_.start, second_seg_[1] = second_.end;
  const int32_t chosen = MeetAndChooseEnds();
  if (chosen == 0 && MODLXResult(0) == 1) return 0;
  if (chosen != 1) return CaseMessage(kMsgMeetNotPossible);
  if (g1 == g2 && GraphicGetClosed(g1))
    return CaseMessage("At least one of the two multilines is closed. Meet is not possible, try again!");
  const int32_t done = CornerTwoEnds();
  return done || MODLXResult(0) == 1 ? done : CaseMessage(kMsgCannotMeet);
}

int32_t CTMeetDragger::CornerTwoEnds() {
  GraphicRecord* g1 = first_.graphic;
  GraphicRecord* g2 = second_.graphic;
  if (!g1 || !g2 || !drawing_) return 0;
  const Pt kept = P(GraphicVertexAt(g1, first_seg_[0])), moving = P(GraphicVertexAt(g1, first_seg_[1]));
  Pt s0 = P(GraphicVertexAt(g2, second_seg_[0])), s1 = P(GraphicVertexAt(g2, second_seg_[1]));
  Pt x;
  if (!CrossLines(kept, moving, s0, s1, &x)) return 0;
  if ((s0.y - x.y) * (kept.x - x.x) - (s0.x - x.x) * (kept.y - x.y) < 0) {
    std::swap(second_seg_[0], second_seg_[1]);
    std::swap(s0, s1);
  }
  const Pt v = Unit(Sub(x, kept));
  Walls w2;
  if (!WallsOf(second_, s0, s1, second_seg_[0] > second_seg_[1], &w2)) return 0;
  const SideLine& near = DistanceToLine(kept, w2.left) <= DistanceToLine(kept, w2.right) ? w2.left : w2.right;
  // Where the first's moving end goes and, for a double line, its cut line.
  Pt end = x, cut_a = near.kept, cut_b = near.moving, joint = x;
  bool cut = false, gap = false;
  if (first_.double_line) {
    const bool rev = first_seg_[0] > first_seg_[1];
    // Onto a line the end is cut along the line first; where the walls
    // cross it, the cut runs between those points and the line opens there.
    if (!second_.double_line) cut_a = s0, cut_b = s1;
    gap = DoubleLineJoinCut(g1, first_.half_width, first_.alignment, rev, kept, x, g2, &cut_a, &cut_b, &joint, v,
                            second_.double_line ? 1 : 0) != 0;
    if (!gap) {
      if (second_.double_line) return 0;
      cut_a = s0, cut_b = s1;
    }
    cut = true;
  } else if (second_.double_line) {
    Pt side_point;
    if (CrossLines(kept, x, near.kept, near.moving, &side_point)) {
      end = side_point;
      if (GraphicRecord* outline = DoubleLineOutline(g2))
        NearestCrossing(kept, x, true, GraphicSegments(outline), side_point, nullptr, &end);
    }
  }
  StartMeetUndo();
  UndoRecordScope scope(drawing_);
  GraphicRecord* c1 = ReplaceByCopy(g1);
  GraphicRecord* c2 = g2 == g1 ? c1 : ReplaceByCopy(g2);
  if (!c1 || !c2) return 0;
  VertexRecord* moved = GraphicVertexAt(c1, first_seg_[1]);
  VertexSet(moved, end.x, end.y, VertexGetZ(moved));
  GraphicSetDirty(c1, 1);
  if (cut) {
    CutPair pair(cut_a, cut_b);
    if (pair.ok()) DoubleLineSetCutLine(c1, moved, pair.v[0], pair.v[1]);
    if (cleanup_ && gap) {
      if (second_.double_line) GapInDoubleLine(c2, cut_a, cut_b, joint, v);
      else GapInLine(c2, cut_a, cut_b, joint, v);
    }
  }
  return CommitCopies(g1, c1, g2, c2);
}

// --- X-meet --------------------------------------------------------------------------------

CXMeetDragger::CXMeetDragger() : CDoubleLineMeet(29470) {}

int32_t CXMeetDragger::ShowSegmentEnds(GraphicRecord* graphic, int32_t segment, int32_t double_line) {
  if (!graphic || IsArc(graphic)) return 0;
  return CCornerDragger::ShowSegmentEnds(graphic, segment, double_line);
}

int32_t CXMeetDragger::AcceptSecondSegment(GraphicRecord* graphic, int32_t segment, int32_t double_line) {
  if (!graphic || IsArc(graphic) || segment < 0) return 0;
  GraphicRecord* g1 = first_.graphic;
  if (graphic == g1 && segment == first_.start) return 0;
  double t = DBL_MAX, u = DBL_MAX;
  SegmentsIntersection(GraphicVertexAt(g1, first_.start), GraphicVertexAt(g1, first_.end),
                       GraphicVertexAt(graphic, segment), GraphicVertexAt(graphic, segment + 1), &t, &u, nullptr);
  MODLXResult(1);
  if (t == DBL_MAX || u == DBL_MAX || t < 0 || t > 1 || u < 0 || u > 1) return 0;
  if (graphic == g1) {
    const bool at_ends = (t == 0 || t == 1) && (u == 0 || u == 1);
    const int32_t n = VertexCount(graphic);
    const bool ends = (first_.start == 0 || first_.start == n - 2) && (segment == 0 || segment == n - 2);
    if (at_ends && (std::abs(segment - first_.start) == 1 || ends)) return 0;
  }
  return CCornerDragger::AcceptSecondSegment(graphic, segment, double_line);
}

int32_t CXMeetDragger::ResolveTwoSegments() {
  CornerTwoEnds();
  return 1;
}

namespace {

// A gap to cut into pick `target`: between a and b through m, probed along v.
struct PlannedGap {
  int target;
  Pt a, b, m, v;
};

// Whether the gap a, m, b lies along the path (nothing changes).
bool GapFits(GraphicRecord* path, const PlannedGap& gap) {
  if (!path) return false;
  Free va(gap.a), vb(gap.b), vm(gap.m), vv({gap.v.x * kProbe, gap.v.y * kProbe});
  if (!va.v || !vb.v || !vm.v || !vv.v) return false;
  GraphicRecord* made = CreateGap(path, &va.v, &vb.v, vm.v, vv.v);
  if (!made) return false;
  GraphicDispose(&made);
  return true;
}

}  // namespace

// Every gap is planned on the picked graphics' outlines as they are, then
// cut into the copies, so that a refusal leaves no undo step behind.
int32_t CXMeetDragger::CornerTwoEnds() {
  GraphicRecord* graphics[2] = {first_.graphic, second_.graphic};
  if (!graphics[0] || !graphics[1] || !drawing_) return 0;
  const CornerPick* picks[2] = {&first_, &second_};
  Pt s[2], e[2];  // each picked segment, from its start to its end
  for (int i = 0; i < 2; ++i) {
    s[i] = P(GraphicVertexAt(graphics[i], picks[i]->start));
    e[i] = P(GraphicVertexAt(graphics[i], picks[i]->end));
    if (picks[i]->double_line && !DoubleLineOutline(graphics[i])) GraphicRegen(graphics[i]);
  }
  std::vector<PlannedGap> gaps;
  // A gap for pick t, kept when it fits t's path (its outline when a double line).
  auto plan = [&](int t, const PlannedGap& gap) {
    GraphicRecord* path = picks[t]->double_line ? DoubleLineOutline(graphics[t]) : graphics[t];
    if (!GapFits(path, gap)) return false;
    gaps.push_back(gap);
    return true;
  };
  // Double line c through double line t: from the end of c's segment the
  // crossings with the wall of t on that end's side, from its start those
  // with the other wall.  The number of the two that fail.
  auto through = [&](int c, int t) {
    SideLine tl, tr;
    if (!SegmentSides(picks[t]->half_width, picks[t]->alignment, s[t], e[t], false, &tl, &tr)) return 2;
    const bool end_left = Cross(Sub(e[t], s[t]), Sub(e[c], s[t])) > 0;
    const SideLine* walls[2] = {end_left ? &tl : &tr, end_left ? &tr : &tl};
    int failed = 0;
    for (int k = 0; k < 2; ++k) {
      const Pt& kept = k == 0 ? s[c] : e[c];
      const Pt& moving = k == 0 ? e[c] : s[c];
      PlannedGap gap{t, walls[k]->kept, walls[k]->moving, moving, Unit(Sub(moving, kept))};
      const bool ok = DoubleLineJoinCut(graphics[c], picks[c]->half_width, picks[c]->alignment, k == 1, kept, moving,
                                        graphics[t], &gap.a, &gap.b, &gap.m, gap.v, 3) &&
                      plan(t, gap);
      failed += ok ? 0 : 1;
    }
    return failed;
  };
  bool ok = true;
  const bool d1 = first_.double_line != 0, d2 = second_.double_line != 0;
  if (d1 && d2) {
    ok = through(0, 1) == 0;
    if (ok && cleanup_) through(1, 0);
  } else if (d1) {
    // The line must pass through the double line's outline; with Cleanup it opens there.
    PlannedGap gap{1, s[1], e[1], e[0], Unit(Sub(e[0], s[0]))};
    ok = DoubleLineJoinCut(graphics[0], first_.half_width, first_.alignment, false, s[0], e[0], graphics[1], &gap.a,
                           &gap.b, &gap.m, gap.v, 2) &&
         (!cleanup_ || plan(1, gap));
  } else if (d2 && cleanup_) {
    // The line opens between its crossings with the double line's outline
    // nearest its two walls.
    SideLine tl, tr;
    const auto outline = GraphicSegments(DoubleLineOutline(graphics[1]));
    ok = SegmentSides(second_.half_width, second_.alignment, s[1], e[1], false, &tl, &tr);
    Pt found[2];
    const SideLine* walls[2] = {&tl, &tr};
    for (int k = 0; k < 2 && ok; ++k) {
      Pt reference;
      ok = CrossLines(s[0], e[0], walls[k]->kept, walls[k]->moving, &reference) &&
           NearestCrossing(s[0], e[0], true, outline, reference, nullptr, &found[k]);
    }
    if (ok && !Same(found[0], found[1])) {
      const Pt mid = Mid(found[0], found[1]);
      // probed across the line, along the double line
      PlannedGap gap{0, found[0], found[1], mid, Unit(Sub(e[1], s[1]))};
      CrossLines(mid, {mid.x + gap.v.x, mid.y + gap.v.y}, s[0], e[0], &gap.m);
      ok = plan(0, gap);
    } else {
      ok = false;
    }
  }
  auto refuse = [&]() {
    MessageBeep(MB_ICONEXCLAMATION);
    CaseMessage(kMsgCannotXMeet);
    return 1;
  };
  if (!ok) return refuse();
  StartMeetUndo();
  UndoRecordScope scope(drawing_);
  GraphicRecord* c1 = ReplaceByCopy(graphics[0]);
  GraphicRecord* c2 = graphics[1] == graphics[0] ? c1 : ReplaceByCopy(graphics[1]);
  if (!c1 || !c2) return 0;
  GraphicRecord* copies[2] = {c1, c2};
  for (const PlannedGap& gap : gaps) {
    GraphicRecord* into = copies[gap.target];
    const int32_t made = picks[gap.target]->double_line ? GapInDoubleLine(into, gap.a, gap.b, gap.m, gap.v)
                                                        : GapInLine(into, gap.a, gap.b, gap.m, gap.v);
    if (!made) {
      DropCopies(graphics[0], c1, graphics[1], c2);
      return refuse();
    }
  }
  return CommitCopies(graphics[0], c1, graphics[1], c2);
}

}  // namespace qv::tools
