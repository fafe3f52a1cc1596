// CCornerDragger: the two picks, the segment ends shown while the second
// pick is awaited, the reference point, the case decision and the end
// choice.  The local menu and the editing routines are corner_edit.cpp.
#include "corner_dragger.h"

#include <cfloat>
#include <cmath>

#include "corner_geometry.h"
#include "dline_walls.h"
#include "geometry.h"
#include "mfc/afxmsg.h"
#include "utilities.h"
#include "win/ui.h"

namespace qv::tools {

// The header declares these pointers extern and is included above; without that, a const at
// namespace scope would stay local to this source and other tools could not link to it.
const char* const kMsgNotPossible = "For this case, the modification requested is not possible.";
const char* const kMsgSameMultiline =
    "Cannot fillet or chamfer \rthese two segments of the same multiline.\r\rTry to select the second segment "
    "again\r   or use the local menu.";
const char* const kMsgClosedMultiline =
    "At least one of these two multilines is closed.\r\rExplode complex entities before trying to Fillet or "
    "Chamfer.";
const char* const kMsgNotStartEnd =
    "At least one of these two choosen segments \rof different multilines is not a start/end segment.\r\rTry to "
    "select the second segment again\r   or use the local menu.";
const char* const kMsgCannotFillet =
    "Cannot fillet or chamfer these two segments.\r\rTry to select the second segment again\r   or use the local "
    "menu.";
const char* const kMsgWrongSelection =
    "Wrong selection. Try to select the second segment again or use the local menu.";

namespace {

constexpr uint32_t kPickFlags = 0xE03;
constexpr uint32_t kOwnSegmentFlags = 0x1401;
constexpr int32_t kPromptFirst = 406, kPromptSecond = 407;
constexpr int32_t kMenuShown = 0x40;

Pt PointOf(const VertexRecord* v) { return {VertexGetX(v), VertexGetY(v)}; }

// A name that gives id 0 never matches, so a plain graphic, whose method is also 0, is not
// mistaken for one of the named kinds.
bool HasKind(AppRecord* app, int32_t method, const char* name) {
  const int32_t id = RegenMethodFromName(app, name);
  MODLXResult(1);
  return id != 0 && id == method;
}

}  // namespace

CCornerDragger::CCornerDragger() = default;

// Only the vertices made by this class are disposed here. kept1_ and kept2_ point at vertices
// inside the picked graphics and must not be freed.
CCornerDragger::~CCornerDragger() {
  HideGlyphs();
  VertexDispose(&pick1_);
  VertexDispose(&pick2_);
  VertexDispose(&reference_);
  VertexDispose(&meet_);
}

int32_t CCornerDragger::drag(VertexRecord*, int32_t) { return 1; }
int32_t CCornerDragger::candragdepressed() { return 1; }
int32_t CCornerDragger::wantsnextpointfiltered() { return 0; }
int32_t CCornerDragger::ApplyFieldText(int32_t, const char*) { return 0; }
int32_t CCornerDragger::GetFieldText(int32_t, CString*) { return 0; }
int32_t CCornerDragger::onenter() { return 1; }
int32_t CCornerDragger::predefined(int32_t) { return 0; }
// The prompt follows first_ and not the step counter, so clearing first_ in reset() is enough to
// ask for the first segment again.
int32_t CCornerDragger::getpromptID() { return first_.graphic ? kPromptSecond : kPromptFirst; }
const TreeDescriptor* CCornerDragger::GetDefaultTreeDescriptor() { return nullptr; }
int32_t CCornerDragger::ExtInquiry(int32_t code) { return code == 15 ? 0 : CGraphicDragger::ExtInquiry(code); }
int32_t CCornerDragger::GetLMHelpID(int32_t item) { return item >= 1 && item <= 4 ? 29727 + item : 0; }

int32_t CCornerDragger::VertexCount(GraphicRecord* graphic) const {
  return graphic ? GraphicVertexCount(graphic, 0, 0xFFFF) : 0;
}

void CCornerDragger::DrawGraphic(GraphicRecord* graphic, int32_t mode) {
  if (graphic && viewport_) GraphicDrawEx2(graphic, nullptr, viewport_, mode, 1);
}

// The constant 0 lets a case routine show its reason and refuse in one return statement;
// nextpoint() then beeps and waits for another second pick.
int32_t CCornerDragger::CaseMessage(const char* text) {
  ShowToolMessage(text, MB_OK, 0);
  return 0;
}

void CCornerDragger::HideGlyphs() {
  for (int i = 0; i < 2; ++i) {
    if (glyph_shown_[i]) glyph_[i].Hide(1);
    glyph_shown_[i] = 0;
  }
}

// The shown flag is set even without a viewport, so that paint() can draw the glyph once there is
// one. A null vertex leaves the glyph and its flag as they were.
void CCornerDragger::ShowGlyphAt(int32_t which, GraphicRecord* graphic, VertexRecord* vertex) {
  if (!vertex) return;
  (void)graphic;
  glyph_[which].SetPosition(VertexGetX(vertex), VertexGetY(vertex));
  if (viewport_) glyph_[which].UpdateInViewport(viewport_);
  glyph_shown_[which] = 1;
}

void CCornerDragger::paint() {
  CGraphicDragger::paint();
  for (int i = 0; i < 2; ++i)
    if (glyph_shown_[i] && viewport_) glyph_[i].UpdateInViewport(viewport_);
}

// Besides starting the tool, nextpoint() calls this with null after a finished corner or a refused
// first pick. The old picks go before the base is reset, so an early return leaves no pick1_ and
// nextpoint() then does nothing. cleanup_ is left alone, so the menu choice outlasts each corner.
int32_t CCornerDragger::reset(DrawingRecord* drawing) {
  VertexDispose(&pick1_);
  VertexDispose(&pick2_);
  VertexDispose(&reference_);
  VertexDispose(&meet_);
  first_ = CornerPick();
  second_ = CornerPick();
  copy1_ = copy2_ = nullptr;
  kept1_ = kept2_ = nullptr;
  HideGlyphs();
  const int32_t result = CGraphicDragger::reset(drawing);
  if (result & (kStatusFailed | kStatusNotReady)) return result;
  pick1_ = VertexNewEx(0, 0, 0);
  pick2_ = VertexNewEx(0, 0, 0);
  reference_ = VertexNewEx(0, 0, 0);
  if (!pick1_ || !pick2_ || !reference_) {
    MODLXResult(1);
    return kStatusFailed;
  }
  return result | kMenuShown;
}

// --- Picking ----------------------------------------------------------------

int32_t CCornerDragger::PickCornerSegment(VertexRecord* point, CornerPick* out, VertexRecord* nearest,
                                          int32_t first_pick) {
  *out = CornerPick();
  // The pick goes through a chain of refusals, and *out is filled only after the last of them. A
  // caller that gets 0 therefore finds an empty pick with a null graphic.
  GraphicRecord* root = drawing_ ? DrawingGetRootGraphic(drawing_) : nullptr;
  if (!root || !point) return 0;
  // The point arrives in work-plane coordinates but the search runs in world coordinates, hence
  // the converted copy. The scratch graphic receives the geometry of the piece that was hit, which
  // is matched against the graphic's own vertices further down.
  VertexRecord* world = VertexNewEx(VertexGetX(point), VertexGetY(point), VertexGetZ(point));
  GraphicRecord* scratch = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 0);
  pick_beeped_ = false;
  // Every exit from here on goes through this lambda, which frees both temporaries. It also notes
  // whether the refusal has beeped, so that nextpoint() does not sound a second one.
  auto done = [&](int32_t answer, bool beep) {
    VertexDispose(&world);
    GraphicDispose(&scratch);
    if (beep) MessageBeep(MB_ICONEXCLAMATION);
    pick_beeped_ = beep;
    return answer;
  };
  if (!world || !scratch) {
    MODLXSetResult(1);
    return done(0, false);
  }
  if (DrawingGetWorkPlane(drawing_)) WorkPlaneToWorld(drawing_, point, world, nullptr);
  GraphicRecord* picked = nullptr;
  const double distance = GraphicGetDistanceEx2(root, world, nullptr, nearest, scratch, &picked,
                                                GetPickAperture(drawing_), kPickFlags, 0, 1);
  MODLXResult(1);
  if (distance < 0 || !picked) return done(0, true);
  // The work plane follows the first pick; a second one in another plane is refused.
  const Matrix* own = GraphicGetMatrix(picked);
  // The first pick may set or create the work plane, and the later conversion of the nearest point
  // relies on that having happened already.
  if (!MatrixEqual(own, WorkPlaneGetMatrix(drawing_))) {
    if (!first_pick) return done(0, true);
    if (DrawingGetWorkPlane(drawing_)) WorkPlaneSetMatrix(drawing_, own);
    else DrawingCreateWorkPlane(drawing_, own);
    MODLXResult(1);
  }
  AppRecord* app = GraphicGetApp(picked);
  if (!app) app = AppGetCurrentApp();
  const int32_t method = GraphicGetRegenMethod(picked);
  const int32_t kind = GraphicGetKind(picked);
  const bool arc = kind == GRAPHIC_KIND_ARC;
  const bool dline = kind == GRAPHIC_KIND_VERTEX && HasKind(app, method, kDoubleLineKind);
  const bool curve = kind == GRAPHIC_KIND_VERTEX && HasKind(app, method, "QVW30CURVE");
  const bool brush = (kind == GRAPHIC_KIND_VERTEX || arc) && HasKind(app, method, "QVW25Brush");
  // Method 0 is a plain graphic and passes. A brush passes here too, but further down only a brush
  // that is an arc is kept.
  if (method != 0 && !dline && !curve && !brush) return done(0, true);
  const bool hit_arc = GraphicGetKind(scratch) == GRAPHIC_KIND_ARC;
  if (!hit_arc) {
    if (GraphicVertexCount(scratch, 0, 0xFFFF) < 2) return done(0, true);
    // A piece of zero length has no direction, so no corner could be worked out from it.
    if (VertexEqual(GraphicVertexAt(scratch, 0), GraphicVertexAt(scratch, 1))) return done(0, true);
  }
  if (!arc && ((prGraphicGetFlags(picked) & GRAPHIC_KIND_FLAG) || !GraphicIsChangable(picked)))
    return done(0, true);
  // Only direct children of the root graphic are accepted; a piece nested in a group or another
  // graphic is refused.
  if ((prGraphicGetFlags(picked) & GRAPHIC_ROOT) || GraphicGetParent(picked) != root) return done(0, true);
  if (VertexCount(picked) <= 1) return done(0, true);
  // The index of the hit segment among the graphic's own vertices.
  auto own_index = [&]() -> int32_t {
    // The search compares neighbouring vertex pairs in order and answers the index of the pair's
    // first vertex. With vertices A, B, C, D and a hit on B-C it gives 1. An arc piece has no such
    // pair and gives -1.
    if (hit_arc || GraphicVertexCount(scratch, 0, 0xFFFF) < 2) return -1;
    VertexRecord* s0 = GraphicVertexAt(scratch, 0);
    VertexRecord* s1 = GraphicVertexAt(scratch, 1);
    uintptr_t it = 0;
    VertexRecord* prev = GraphicVertexFirst(picked, &it, 0, 0xFFFF);
    int32_t i = 0;
    for (VertexRecord* v = prev ? GraphicVertexNext(picked, &it, 0, 0xFFFF) : nullptr; v;
         prev = v, v = GraphicVertexNext(picked, &it, 0, 0xFFFF), ++i)
      if (VertexEqual(prev, s0) && VertexEqual(v, s1)) return i;
    return -1;
  };
  int32_t index = arc ? -1 : own_index();
  if (!arc && index < 0) {
    if (method == 0) return done(0, true);  // a child's piece, not the graphic's own
    // The centre path of a double line (or the vertices of a kind) under the point.
    GraphicRecord* hit = nullptr;
    // The second search looks only inside the picked graphic and with a practically unlimited
    // aperture. The pick itself has already passed, and the click may lie on a wall line well away
    // from the centre path.
    GraphicRecord* again = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 0);
    if (!again) {
      MODLXSetResult(1);
      return done(0, false);
    }
    VertexRecord* near = VertexNewEx(0, 0, 0);
    const double d =
        near ? GraphicGetDistanceEx2(picked, world, nullptr, near, again, &hit, 1e38, kOwnSegmentFlags, 0, 1) : -1;
    MODLXResult(1);
    if (d >= 0 && (hit == picked || hit == nullptr) && GraphicVertexCount(again, 0, 0xFFFF) >= 2) {
      // own_index reads scratch by reference, so the new piece must take its place before the
      // index is looked up again. Clearing again keeps the disposal below from freeing the piece
      // now held by scratch.
      GraphicDispose(&scratch);
      scratch = again;
      again = nullptr;
      index = own_index();
    }
    VertexDispose(&near);
    GraphicDispose(&again);
    if (index < 0 && !curve) return done(0, true);
  }
  if (DrawingGetWorkPlane(drawing_)) {
    // The nearest point comes back in world coordinates. It is converted in place because
    // nextpoint() stores it in pick1_ or pick2_, which otherwise hold work-plane points.
    WorldToWorkPlane(drawing_, nearest, nearest, nullptr);
    MODLXResult(1);
  }
  // A curve is refused without a beep here; pick_beeped_ stays false and nextpoint() sounds it.
  if (curve) return done(0, false);
  if (!arc && method != 0 && !dline) return done(0, true);
  out->graphic = picked;
  if (arc) return done(1, false);
  if (dline) {
    ReadDoubleLineShape(picked, &out->half_width, &out->alignment);
    out->double_line = 1;
  }
  // The pair is in vertex order at this stage: a hit on segment 2 gives start 2 and end 3. Which
  // end is kept is decided later by the case routines.
  out->start = index;
  out->end = index < 0 ? -1 : index + 1;
  return done(1, false);
}

// The result depends on the shape. An arc or a plain two-vertex line gives the click itself, a
// longer polyline gives a vertex of the hit segment, and a two-vertex double line gives the click
// projected onto its centre segment.
void CCornerDragger::PickReference(const CornerPick& pick, const VertexRecord* point, double out[3]) {
  out[0] = VertexGetX(point), out[1] = VertexGetY(point), out[2] = VertexGetZ(point);
  GraphicRecord* g = pick.graphic;
  if (!g || pick.start < 0) return;
  if (VertexCount(g) > 2) {
    // On the first segment this takes vertex 1, on any other the segment's start. For both end
    // segments of a polyline that is the inner vertex, where the rest of the polyline joins on.
    VertexRecord* v = GraphicVertexAt(g, pick.start == 0 ? pick.end : pick.start);
    out[0] = VertexGetX(v), out[1] = VertexGetY(v), out[2] = VertexGetZ(v);
    return;
  }
  if (!pick.double_line) return;
  // The pick point dropped onto the centre segment.
  const Pt a = PointOf(GraphicVertexAt(g, pick.start)), b = PointOf(GraphicVertexAt(g, pick.end));
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  if (len2 <= 0) return;
  // For a centre segment from (0,0) to (10,0) and a click at (4,1), t is 0.4 and the reference
  // becomes (4,0). t is not clamped, so a click beyond an end gives a point on the extended line;
  // z stays that of the click.
  const double t = ((out[0] - a.x) * dx + (out[1] - a.y) * dy) / len2;
  out[0] = a.x + t * dx, out[1] = a.y + t * dy;
}

// This both tests the first pick and shows its ends, and nextpoint() calls it again after a
// refused case to bring the glyphs back. A plain segment must have the pen down at its second
// vertex; a double line is exempt from that test.
int32_t CCornerDragger::ShowSegmentEnds(GraphicRecord* graphic, int32_t segment, int32_t double_line) {
  if (!graphic) return 0;
  if (IsArc(graphic)) {
    if (!ArcIsCircular(graphic)) return 0;
    ShowGlyphAt(0, graphic, GraphicVertexAt(graphic, 1));
    ShowGlyphAt(1, graphic, GraphicVertexAt(graphic, 2));
    return 1;
  }
  if (segment < 0 || segment + 1 >= VertexCount(graphic)) return 0;
  VertexRecord* a = GraphicVertexAt(graphic, segment);
  VertexRecord* b = GraphicVertexAt(graphic, segment + 1);
  if (!double_line && !(VertexGetFlags(b) & VERTEX_PEN_DOWN)) return 0;
  ShowGlyphAt(0, graphic, a);
  if (!VertexEqual(a, b)) ShowGlyphAt(1, graphic, b);
  return 1;
}

// The conditions are those of ShowSegmentEnds(), but success hides the glyphs and a refusal leaves
// them in view, since the first pick still stands and another second pick is awaited.
int32_t CCornerDragger::AcceptSecondSegment(GraphicRecord* graphic, int32_t segment, int32_t double_line) {
  if (!graphic) return 0;
  bool ok;
  if (IsArc(graphic)) {
    ok = ArcIsCircular(graphic) != 0;
  } else {
    ok = segment >= 0 && segment + 1 < VertexCount(graphic) &&
         (double_line || (VertexGetFlags(GraphicVertexAt(graphic, segment + 1)) & VERTEX_PEN_DOWN));
  }
  if (ok) HideGlyphs();
  return ok ? 1 : 0;
}

// --- The two steps ---------------------------------------------------------

int32_t CCornerDragger::nextpoint(VertexRecord* point, int32_t) {
  // One call handles one click. Step 0 stores the first pick and goes on. The next step runs the
  // case: success resets the tool for a new corner, while a refusal keeps the first pick and asks
  // only for the second again.
  if (!point || !drawing_ || !pick1_) return kStatusNothingDone;
  VertexRecord* nearest = VertexNewEx(VertexGetX(point), VertexGetY(point), VertexGetZ(point));
  if (!nearest) {
    MODLXResult(1);
    return kStatusFailed;
  }
  if (step_ == 0) {
    VertexSetFrom(pick1_, point, 0, 0, 0);
    CornerPick pick;
    const bool ok = PickCornerSegment(point, &pick, nearest, 1) && ShowSegmentEnds(pick.graphic, pick.start,
                                                                                    pick.double_line);
    if (!ok) {
      VertexDispose(&nearest);
      // Lack of memory can look like a refused pick, so it is tested first and ends the tool with
      // a failure instead of a beep.
      if (EngineOutOfMemory()) return kStatusFailed;
      HideGlyphs();
      // One beep for a refusal (the pick may have sounded it already).
      if (!pick_beeped_) MessageBeep(MB_ICONEXCLAMATION);
      return reset(nullptr);
    }
    first_ = pick;
    // The case routines reorder first_seg_ into kept and moving ends. The saved pair keeps the
    // original order so that each new try at the second pick starts from it.
    first_seg_[0] = saved_first_seg_[0] = pick.start;
    first_seg_[1] = saved_first_seg_[1] = pick.end;
    if (IsArc(pick.graphic)) {
      VertexSetFrom(pick1_, nearest, 0, 0, 0);
    } else {
      second_.half_width = pick.half_width;
      second_.alignment = pick.alignment;
      double r[3];
      PickReference(pick, point, r);
      VertexSet(reference_, r[0], r[1], r[2]);
    }
    VertexDispose(&nearest);
    step_ = 1;
    return kStatusGoesOn;
  }
  VertexSetFrom(pick2_, point, 0, 0, 0);
  first_seg_[0] = saved_first_seg_[0];
  first_seg_[1] = saved_first_seg_[1];
  CornerPick pick;
  const bool picked = PickCornerSegment(point, &pick, nearest, 0) != 0;
  bool ok = picked && AcceptSecondSegment(pick.graphic, pick.start, pick.double_line);
  if (ok) {
    const bool arc1 = IsArc(first_.graphic), arc2 = IsArc(pick.graphic);
    // The two entities must lie in the same plane, and an arc cannot be paired with a double line
    // whichever was picked first.
    if (!MatrixEqual(GraphicGetMatrix(first_.graphic), GraphicGetMatrix(pick.graphic)) ||
        (arc2 && first_.double_line) || (arc1 && pick.double_line))
      ok = false;
  }
  if (!ok) {
    VertexDispose(&nearest);
    if (EngineOutOfMemory()) return kStatusFailed;
    if (!pick_beeped_) MessageBeep(MB_ICONEXCLAMATION);
    return kStatusNothingDone | kMenuShown;
  }
  second_ = pick;
  second_seg_[0] = pick.start;
  second_seg_[1] = pick.end;
  const bool arc1 = IsArc(first_.graphic), arc2 = IsArc(pick.graphic);
  if (arc2) {
    VertexSetFrom(pick2_, nearest, 0, 0, 0);
    if (VertexCount(first_.graphic) == 2) VertexSetFrom(pick1_, reference_, 0, 0, 0);
  } else {
    double r[3];
    PickReference(pick, point, r);
    const double z = VertexGetZ(reference_);
    // With two lines the reference becomes the midpoint of both picks' reference points: (0,0) and
    // (10,4) give (5,2). The z of the first is kept.
    VertexSet(reference_, (VertexGetX(reference_) + r[0]) / 2, (VertexGetY(reference_) + r[1]) / 2, z);
  }
  VertexDispose(&nearest);
  int32_t answer;
  if (!arc1 && !arc2) answer = ResolveTwoSegments();
  else if (arc1 && arc2) answer = CornerArcArc();
  else answer = CornerArcLine();
  // The memory state is read before the answer is used, so a case that ran out of memory is
  // reported as failed even if it answered 1.
  const bool out_of_memory = EngineOutOfMemory();
  if (out_of_memory) return kStatusFailed;
  if (answer) return reset(nullptr);
  // Refused: the second pick may be made again.
  MessageBeep(MB_ICONEXCLAMATION);
  // The refused pick is dropped, but the width and alignment of the first are put back into
  // second_, as they were after step 0.
  second_ = CornerPick();
  second_.half_width = first_.half_width;
  second_.alignment = first_.alignment;
  first_seg_[0] = saved_first_seg_[0];
  first_seg_[1] = saved_first_seg_[1];
  ShowSegmentEnds(first_.graphic, first_.start, first_.double_line);
  return kStatusNothingDone | kMenuShown;
}

// --- The case of two picked lines ------------------------------------------

int32_t CCornerDragger::ResolveTwoSegments() {
  // A result code still pending from earlier calls stops the case here, before anything is
  // decided.
  if (MODLXResult(0)) return 0;
  GraphicRecord* g1 = first_.graphic;
  GraphicRecord* g2 = second_.graphic;
  if (!g1 || !g2) return 0;
  auto at = [](GraphicRecord* g, int32_t i) { return GraphicVertexAt(g, i); };
  const int32_t n1 = VertexCount(g1), n2 = VertexCount(g2);
  const int32_t a = first_.start, b = second_.start;
  if (g1 == g2) {
    // Sorting the two indices makes the result independent of the order in which segments of one
    // polyline were picked. The same segment picked twice gives a difference of 0 and ends at the
    // message below.
    const int32_t lo = a < b ? a : b, hi = a < b ? b : a;
    if (hi - lo == 1) {
      // Both moving ends are the shared vertex. For segments 1 and 2 the pairs become (1,2) and
      // (3,2), so vertex 2 is the corner.
      first_seg_[0] = lo, first_seg_[1] = lo + 1;
      second_seg_[0] = lo + 2, second_seg_[1] = lo + 1;
      return CornerAdjacent();
    }
    // These are the first and last segments of one polyline. Four vertices are excluded because
    // those segments are then only two apart and are handled below.
    if (n1 > 4 && lo == 0 && hi == n1 - 2) {
      double t = -DBL_MAX, u = -DBL_MAX;
      SegmentsIntersection(at(g1, 1), at(g1, 0), at(g1, n1 - 2), at(g1, n1 - 1), &t, &u, nullptr);
      MODLXResult(1);
      first_seg_[0] = 1, first_seg_[1] = 0;
      second_seg_[0] = n1 - 2, second_seg_[1] = n1 - 1;
      // Both segments run from inner to free end, so positive t and u mean the lines meet ahead of
      // both inner vertices. A t still at its start value means no meeting was found, and the
      // segments are treated as parallel.
      if (t > 0 && u > 0) return CornerTwoEnds();
      if (t == -DBL_MAX) return CornerParallel(nullptr);
      return CaseMessage(kMsgSameMultiline);
    }
    if (hi - lo == 2) {
      double t = -DBL_MAX, u = -DBL_MAX;
      SegmentsIntersection(at(g1, lo), at(g1, lo + 1), at(g1, lo + 3), at(g1, lo + 2), &t, &u, nullptr);
      MODLXResult(1);
      // One segment lies between the two, and both are measured towards it, with 1 at its ends.
      // For (0,0), (10,0), (12,2), (12,10) the lines meet at (12,0), giving t 1.2 and u 1.25, so
      // the middle segment can be skipped. The limit 0.9 also admits a meeting slightly before
      // those vertices.
      if (t > 0.9 && u > 0.9) {
        first_seg_[0] = lo, first_seg_[1] = lo + 1;
        second_seg_[0] = lo + 3, second_seg_[1] = lo + 2;
        return CornerSkipOne();
      }
      // With four vertices the picks are also the two end segments. If the lines meet short of
      // both inner vertices, the corner belongs at the free ends, so the pairs are turned to run
      // from inner to free.
      if (n1 == 4 && t != -DBL_MAX && t < 1 && u < 1) {
        first_seg_[0] = 1, first_seg_[1] = 0;
        second_seg_[0] = 2, second_seg_[1] = 3;
        return CornerTwoEnds();
      }
      if (t == -DBL_MAX) return CornerParallel(pick1_);
    }
    return CaseMessage(kMsgSameMultiline);
  }
  if (GraphicGetClosed(g1) || GraphicGetClosed(g2)) return CaseMessage(kMsgClosedMultiline);
  // Separate polylines can be joined only at their ends: with five vertices, segments 0 and 3
  // qualify.
  if ((a != 0 && a != n1 - 2) || (b != 0 && b != n2 - 2)) return CaseMessage(kMsgNotStartEnd);
  // Inner end first, free end second (a two-vertex line counts as a first segment).
  const int32_t inner1 = a == 0 ? 1 : n1 - 2, free1 = a == 0 ? 0 : n1 - 1;
  const int32_t inner2 = b == 0 ? 1 : n2 - 2, free2 = b == 0 ? 0 : n2 - 1;
  double t = DBL_MAX, u = DBL_MAX;
  SegmentsIntersection(at(g1, inner1), at(g1, free1), at(g2, inner2), at(g2, free2), &t, &u, nullptr);
  MODLXResult(1);
  // A negative value puts the meeting point behind the inner vertex, where a longer polyline
  // cannot be extended. A two-vertex line is exempt, because either of its ends may still be
  // chosen as the kept one.
  if (t != DBL_MAX && ((n1 > 2 && t < 0) || (n2 > 2 && u < 0))) return CaseMessage(kMsgCannotFillet);
  first_seg_[0] = inner1, first_seg_[1] = free1;
  second_seg_[0] = inner2, second_seg_[1] = free2;
  if (t == DBL_MAX) return CornerParallel(reference_);
  const int32_t chosen = MeetAndChooseEnds();
  // Running out of memory returns without a message box, which would otherwise blame the user's
  // selection.
  if (chosen == 0 && MODLXResult(0) == 1) return 0;
  if (chosen != 1) return CaseMessage(kMsgWrongSelection);
  return CornerTwoEnds();
}

// meet_ exists only while ChooseEnds() runs, which reads it as a member. The index pairs must be
// set beforehand and may come back swapped.
int32_t CCornerDragger::MeetAndChooseEnds() {
  GraphicRecord* g1 = first_.graphic;
  GraphicRecord* g2 = second_.graphic;
  VertexDispose(&meet_);
  meet_ = IntersectLines(GraphicVertexAt(g1, first_seg_[0]), GraphicVertexAt(g1, first_seg_[1]),
                         GraphicVertexAt(g2, second_seg_[0]), GraphicVertexAt(g2, second_seg_[1]));
  if (!meet_) {
    // Reading the code with 1 clears it, so the out-of-memory value is put back for the caller to
    // tell that from lines that do not meet.
    if (MODLXResult(1) == 1) MODLXSetResult(1);
    return 0;
  }
  const int32_t chosen = ChooseEnds();
  VertexDispose(&meet_);
  return chosen ? 1 : -1;
}

int32_t CCornerDragger::ChooseEnds() {
  GraphicRecord* g1 = first_.graphic;
  GraphicRecord* g2 = second_.graphic;
  const Pt a[2] = {PointOf(GraphicVertexAt(g1, first_seg_[0])), PointOf(GraphicVertexAt(g1, first_seg_[1]))};
  const Pt b[2] = {PointOf(GraphicVertexAt(g2, second_seg_[0])), PointOf(GraphicVertexAt(g2, second_seg_[1]))};
  int32_t ka = 0, kb = 0;
  if (!ChooseKeptEnds(a, b, PointOf(meet_), PointOf(reference_), &ka, &kb)) return 0;
  // An answer of 1 means the second vertex of the pair is kept. The swap restores the rule that
  // the kept end comes first, and kept1_ and kept2_ are taken only afterwards.
  if (ka == 1) std::swap(first_seg_[0], first_seg_[1]);
  if (kb == 1) std::swap(second_seg_[0], second_seg_[1]);
  kept1_ = GraphicVertexAt(g1, first_seg_[0]);
  kept2_ = GraphicVertexAt(g2, second_seg_[0]);
  return 1;
}

// The two parallel segments' index pairs oriented (kept, moving) and their
// moving ends brought level: the one moving end's foot on the other
// segment, or the other way round when that foot lies behind its kept end
// (or no farther ahead of it than the margin).
bool CCornerDragger::SquareParallelEnds(VertexRecord* reference, ParallelEnds* out, double margin) {
  // The work is done on local copies of the index pairs. *out is written only on success, and
  // neither first_seg_, second_seg_ nor the drawing is changed here.
  GraphicRecord* g1 = first_.graphic;
  GraphicRecord* g2 = second_.graphic;
  if (!g1 || !g2) return false;
  const bool one = g1 == g2;
  const int32_t n1 = VertexCount(g1), n2 = VertexCount(g2);
  auto at = [](GraphicRecord* g, int32_t i) { return PointOf(GraphicVertexAt(g, i)); };
  auto unit = [](const Pt& a, const Pt& b) {
    const double l = std::hypot(b.x - a.x, b.y - a.y);
    return l > 0 ? Pt{(b.x - a.x) / l, (b.y - a.y) / l} : Pt{0, 0};
  };
  int32_t s1[2] = {first_seg_[0], first_seg_[1]}, s2[2] = {second_seg_[0], second_seg_[1]};
  {
    const Pt d1 = unit(at(g1, s1[0]), at(g1, s1[1])), d2 = unit(at(g2, s2[0]), at(g2, s2[1]));
    // A product near 0 means perpendicular segments or one of zero length, for which unit() gives
    // (0,0). The division by the squared length further down depends on this test.
    if (!(std::fabs(d1.x * d2.x + d1.y * d2.y) > 1e-7)) return false;
  }
  if (reference && !one) {
    if (n1 == 2 && n2 == 2) {
      const Pt a = at(g1, 0), b = at(g1, 1), r = PointOf(reference);
      const double dx = b.x - a.x, dy = b.y - a.y;
      const double t = ((r.x - a.x) * dx + (r.y - a.y) * dy) / (dx * dx + dy * dy);
      // For two separate lines the end nearer the reference moves. On a line from (0,0) to (10,0)
      // with the reference at (2,5), t is 0.2, so vertex 1 is kept and vertex 0 moves. The second
      // line is then turned to run the same way.
      s1[0] = t < 0.5 ? 1 : 0, s1[1] = 1 - s1[0];
      s2[0] = 0, s2[1] = 1;
      const Pt d1 = unit(at(g1, s1[0]), at(g1, s1[1])), d2 = unit(at(g2, 0), at(g2, 1));
      if (d1.x * d2.x + d1.y * d2.y < 0) s2[0] = 1, s2[1] = 0;
    } else {
      const Pt d1 = unit(at(g1, s1[0]), at(g1, s1[1])), d2 = unit(at(g2, s2[0]), at(g2, s2[1]));
      if (d1.x * d2.x + d1.y * d2.y < 0) {
        // Two longer polylines have fixed inner ends, so opposite directions cannot be reconciled.
        // If one has just two vertices, that one is turned round.
        if (n1 > 2 && n2 > 2) return false;
        if (n1 == 2) std::swap(s1[0], s1[1]);
        else std::swap(s2[0], s2[1]);
      }
    }
  } else if (reference && one) {
    const Pt r = PointOf(reference);
    auto d2 = [&](int32_t i) {
      const Pt p = at(g1, i);
      return (p.x - r.x) * (p.x - r.x) + (p.y - r.y) * (p.y - r.y);
    };
    // On one polyline the end farther from the reference is kept and the nearer one moves, for
    // each segment separately.
    if (d2(s1[0]) < d2(s1[1])) std::swap(s1[0], s1[1]);
    if (d2(s2[0]) < d2(s2[1])) std::swap(s2[0], s2[1]);
  }
  // Bring the moving ends level.
  const Pt k1 = at(g1, s1[0]), p1 = at(g1, s1[1]), k2 = at(g2, s2[0]), p2 = at(g2, s2[1]);
  // The foot of p on the line a -> b, and whether it lies ahead of a by
  // more than the margin.
  auto foot = [margin](const Pt& a, const Pt& b, const Pt& p, Pt* level) {
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0;
    *level = Pt{a.x + t * dx, a.y + t * dy};
    return t > 0 && t * std::sqrt(l2) > margin;
  };
  Pt m1 = p1, m2 = p2;
  // Say the first runs from (0,0) to (10,0). If the second runs from (0,5) to (6,5), its moving
  // end becomes (10,5). If it runs from (12,5) to (20,5), that foot lies behind its kept end, so
  // the first is extended to (20,0) instead.
  if (!foot(k2, p2, p1, &m2)) {
    // foot() writes its point even when it answers false, so the second moving end has to be
    // restored before the other direction is tried.
    m2 = p2;
    if (!foot(k1, p1, p2, &m1)) return false;
  }
  out->s1[0] = s1[0], out->s1[1] = s1[1], out->s2[0] = s2[0], out->s2[1] = s2[1];
  out->k1 = k1, out->k2 = k2, out->m1 = m1, out->m2 = m2;
  return true;
}

// A closed polyline may repeat its first vertex at the end. Moving just one of the two would open
// the outline, so the twin goes along when it lies within 1e-7. Each vertex keeps its own z.
void CCornerDragger::MoveParallelEnd(GraphicRecord* copy, int32_t index, const Pt& to) const {
  const int32_t n = VertexCount(copy);
  VertexRecord* v = GraphicVertexAt(copy, index);
  if (!v) return;
  if (n > 2 && GraphicGetClosed(copy) && (index == 0 || index == n - 1)) {
    VertexRecord* twin = GraphicVertexAt(copy, index == 0 ? n - 1 : 0);
    const Pt a = PointOf(v), b = PointOf(twin);
    if (std::hypot(a.x - b.x, a.y - b.y) <= 1e-7) VertexSet(twin, to.x, to.y, VertexGetZ(twin));
  }
  VertexSet(v, to.x, to.y, VertexGetZ(v));
}

// These are the answers of a tool that does not override the operation. A 1 makes nextpoint()
// treat the corner as done and reset; the 0 of the parallel and arc cases makes it beep and wait
// for another second pick.
int32_t CCornerDragger::CornerAdjacent() { return 1; }
int32_t CCornerDragger::CornerSkipOne() { return 1; }
int32_t CCornerDragger::CornerWholePolyline() { return 1; }
int32_t CCornerDragger::CornerTwoEnds() { return 1; }
int32_t CCornerDragger::CornerParallel(VertexRecord*) { return 0; }
int32_t CCornerDragger::CornerArcArc() { return 0; }
int32_t CCornerDragger::CornerArcLine() { return 0; }

}  // namespace qv::tools
