// CPathHatchDragger: points and picks, the local menu, drawing and the
// commit of the hatch.
#include "path_hatch.h"

#include <cmath>

#include "frame.h"
#include "mfc/afxmsg.h"
#include "modlx/hatch_wizard.h"
#include "modlx/records.h"
#include "motionkit.h"
#include "utilities.h"
#include "win/ui.h"

namespace qv::tools {

namespace {

// Builds a closed boundary from typed points or picked graphics and fills it with a hatch.
// nextpoint appends pieces or cuts the last one; CheckClosed then tests the path, has FinishPath
// make the hatch and resets the tool. Each piece under temp_ has a twin at the same index under
// trace_, against which later clicks are measured. A piece's reference point marks the end where
// the path goes on, and that of the last piece is the end of the path.
const TreeDescriptor kHatchTree{"Hatch Properties", 11};
constexpr const char* kSegment = "Segment";
constexpr uint32_t kPathPickFlags = 3587;
constexpr int32_t kStatusPoint = 65;
constexpr UINT kBeep = 48;

PathPoint Of(const VertexRecord* v) { return {VertexGetX(v), VertexGetY(v), VertexGetZ(v)}; }

// The mark is put on joining lines and picked graphics but not on typed polylines, so it tells
// whether a typed vertex may extend the piece. A null graphic or a missing info string gives
// false.
bool IsSegment(GraphicRecord* g) {
  char info[16] = "";
  if (!g || GraphicGetInfoString(g, info, sizeof info, nullptr) <= 0) return false;
  return std::string_view(info) == kSegment;
}

void SetReference(GraphicRecord* g, const PathPoint& p) {
  if (VertexRecord* v = VertexNewEx(p.x, p.y, p.z)) {
    GraphicSetReferencePoint(g, v);
    VertexDispose(&v);
  }
}

double Dist(const PathPoint& a, const PathPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

CPathHatchDragger::CPathHatchDragger() { create_temp_ = 1; }

CPathHatchDragger::~CPathHatchDragger() {
  ClearPath();
  if (current_) VertexDispose(&current_);
}

void CPathHatchDragger::ClearPath() {
  if (current_) VertexDispose(&current_);
  if (candidate_) VertexDispose(&candidate_);
  if (picked_point_) VertexDispose(&picked_point_);
  if (picked_) GraphicDumpAll(&picked_);
  if (trace_) GraphicDispose(&trace_);
  if (rubber_) GraphicDispose(&rubber_);
  // The twins were added under trace_, which is disposed above, so just the list of pointers is
  // dropped here.
  twins_.clear();
  // The pieces live in the path container; without one they are gone.
  if (temp_) {
    for (GraphicRecord* p : pieces_) GraphicDispose(&p);
  }
  pieces_.clear();
  best_ = 1e38;
  path_empty_ = 1;
  found_ = 0;
  last_mode_ = 0;
}

void CPathHatchDragger::ApplyPathPen(GraphicRecord* g) {
  if (!g) return;
  GraphicSetPenColor(g, 0x9931CC);
  GraphicSetPenWidth(g, 0.03);
  GraphicSetPenStyle(g, 1);
  GraphicSetScaleSystem(g, 2);
  GraphicSetBrushStyle(g, 0);
}

int32_t CPathHatchDragger::MakeRubberLine() {
  if (!drawing_) return 0;
  rubber_ = PrepareToolGraphic(nullptr, drawing_, GRAPHIC_KIND_VERTEX, 0);
  if (!rubber_) return 0;
  VertexRecord* v = VertexNewEx(0, 0, 0);
  const int32_t ok = v && SetVertexCount(rubber_, 2, v);
  if (v) VertexDispose(&v);
  prGraphicSetFlags(rubber_, prGraphicGetFlags(rubber_) | 0x20000);
  ApplyPathPen(rubber_);
  return ok;
}

int32_t CPathHatchDragger::reset(DrawingRecord* drawing) {
  DrawPath(3);
  DrawRubber();
  ClearPath();
  const int32_t result = CGraphicDragger::reset(drawing);
  if (result & (kStatusNotReady | 0x8000)) return result;
  current_ = VertexNewEx(0, 0, 0);
  candidate_ = VertexNewEx(0, 0, 0);
  if (drawing_) trace_ = PrepareToolGraphic(nullptr, drawing_, GRAPHIC_KIND_VERTEX, 0);
  by_entity_ = by_entity_ ? by_entity_ : 0;
  finished_ = 0;
  ApplyPathPen(temp_);
  MakeRubberLine();
  // Pieces and twins must share one matrix, because clicks are measured against the twins while
  // the pieces form the path.
  if (trace_ && temp_) GraphicSetMatrix(trace_, GraphicGetMatrix(temp_));
  if (!current_ || !candidate_ || (drawing_ && !trace_)) return kStatusFailed;
  return result + 0x40;
}

void CPathHatchDragger::DrawPath(int32_t mode) {
  if (drawing_ && temp_ && viewport_) GraphicDrawEx2(temp_, nullptr, viewport_, mode, 1);
}

void CPathHatchDragger::DrawRubber() {
  if (drawing_ && rubber_ && viewport_) GraphicDrawEx2(rubber_, nullptr, viewport_, 4, 1);
}

void CPathHatchDragger::draw() {
  if (!drawing_) return;
  DrawPath(0);
  DrawRubber();
}

void CPathHatchDragger::erase() {}

bool CPathHatchDragger::LastIsSegment() { return !pieces_.empty() && IsSegment(pieces_.back()); }

// The end is read from the reference point and not from the vertex order, because a picked piece
// may be run through backwards. A lone picked piece has no reference point set by AppendPiece, and
// without one the answer is false.
bool CPathHatchDragger::PathEnd(PathPoint* out) {
  if (pieces_.empty()) return false;
  const VertexRecord* r = GraphicGetReferencePoint(pieces_.back());
  if (!r) return false;
  *out = Of(r);
  return true;
}

// The first piece's reference point is its far end, so the start is the other one: ends (0,0) and
// (10,0) with the reference at (10,0) give (0,0). A complete arc starts and ends at its reference
// point.
bool CPathHatchDragger::PathStart(PathPoint* out) {
  if (pieces_.empty()) return false;
  GraphicRecord* first = pieces_.front();
  const VertexRecord* r = GraphicGetReferencePoint(first);
  PathPoint a, b;
  if (!r || !PieceEnds(first, &a, &b)) return false;
  const PathPoint rp = Of(r);
  if (GraphicGetKind(first) == GRAPHIC_KIND_ARC && ArcIsComplete(first)) *out = rp;
  else *out = SamePlanePoint(a, rp) ? b : a;
  return true;
}

int32_t CPathHatchDragger::TotalVertices() {
  int32_t n = 0;
  for (GraphicRecord* p : pieces_) n += GraphicVertexCount(p, 0, 0xFFFF);
  return n;
}

// A single typed vertex has equal start and end; the vertex count keeps it from passing as a
// closed path.
int32_t CPathHatchDragger::IsPathClosed() {
  PathPoint s, e;
  if (!PathStart(&s) || !PathEnd(&e)) return 0;
  return SamePlanePoint(s, e) && TotalVertices() > 2 ? 1 : 0;
}

// On true, piece and twin are in temp_ and trace_; on false nothing was added and the caller still
// has to free what it passed in. A null free_end leaves the direction open for a later step to
// settle.
bool CPathHatchDragger::AppendPiece(GraphicRecord* piece, GraphicRecord* twin, const PathPoint* free_end) {
  if (!piece || !temp_ || !trace_) return false;
  if (!twin) twin = ClonePiece(piece);
  if (!twin) return false;
  if (free_end) SetReference(piece, *free_end);
  GraphicSetNormal(piece, 1);
  GraphicSetNormal(twin, 1);
  GraphicAdd(temp_, piece);
  GraphicAdd(trace_, twin);
  pieces_.push_back(piece);
  twins_.push_back(twin);
  return true;
}

bool CPathHatchDragger::AppendSegmentLine(const PathPoint& from, const PathPoint& to) {
  GraphicRecord* line = GraphicNewEx(GraphicGetApp(temp_), -1, GRAPHIC_KIND_VERTEX, temp_, 0);
  if (!line) return false;
  ApplyPathPen(line);
  GraphicSetInfoString(line, kSegment);
  PathPoints pts;
  if (!SamePlanePoint(from, to)) pts = {from, to};
  if (!WritePathPoints(line, pts) || !AppendPiece(line, nullptr, &to)) {
    GraphicDumpAll(&line);
    return false;
  }
  return true;
}

bool CPathHatchDragger::AddTypedVertex(const PathPoint& p) {
  if (pieces_.empty() || LastIsSegment()) {
    GraphicRecord* poly = GraphicNewEx(GraphicGetApp(temp_), -1, GRAPHIC_KIND_VERTEX, temp_, 0);
    if (!poly) return false;
    ApplyPathPen(poly);
    WritePathPoints(poly, {});
    if (!AppendPiece(poly, nullptr, &p)) {
      GraphicDumpAll(&poly);
      return false;
    }
  }
  VertexRecord* v = VertexNewEx(p.x, p.y, p.z);
  if (!v) return false;
  const bool ok = GraphicVertexAdd(pieces_.back(), v) && GraphicVertexAdd(twins_.back(), v);
  VertexDispose(&v);
  SetReference(pieces_.back(), p);
  return ok;
}

// Sets the free end of a first piece to the end nearer to the point: with ends (0,0) and (10,0)
// and a point at (12,3), (10,0) wins. A tie takes the second end.
bool CPathHatchDragger::TurnLonePiece(const PathPoint& towards) {
  if (pieces_.size() != 1) return false;
  PathPoint a, b;
  if (!PieceEnds(pieces_[0], &a, &b)) return false;
  SetReference(pieces_[0], Dist(a, towards) < Dist(b, towards) ? a : b);
  return true;
}

bool CPathHatchDragger::JoinByLine(GraphicRecord* picked, const PathPoint& clicked) {
  PathPoint end, a, b;
  if (pieces_.size() == 1 && !GraphicGetReferencePoint(pieces_[0])) TurnLonePiece(clicked);
  if (!PathEnd(&end) || !PieceEnds(picked, &a, &b)) return false;
  // The line goes to the end nearer the click, and the picked graphic is then run through whole,
  // so its far end becomes the path's end.
  const bool a_nearer = Dist(a, clicked) <= Dist(b, clicked);
  const PathPoint near_end = a_nearer ? a : b, far_end = a_nearer ? b : a;
  if (!AppendSegmentLine(end, near_end)) return false;
  picked_ = nullptr;
  return AppendPiece(picked, nullptr, &far_end);
}

bool CPathHatchDragger::NearestIntersection(GraphicRecord* twin, GraphicRecord* picked, const PathPoint& clicked,
                                            PathPoint* out) {
  // Every join looks afresh.
  best_ = 1e38;
  found_ = 0;
  auto consider = [&](const PathPoint& q) {
    const double d = Dist(q, clicked);
    if (d < best_) {
      best_ = d;
      *out = q;
      found_ = 1;
    }
  };
  ForEachCrossing(twin, picked, consider);
  PathPoint e[4];
  if (PieceEnds(twin, &e[0], &e[1]) && PieceEnds(picked, &e[2], &e[3])) {
    for (int i = 0; i < 2; ++i)
      for (int j = 2; j < 4; ++j)
        if (SamePlanePoint(e[i], e[j])) consider(e[i]);
  }
  if (found_ && candidate_) VertexSet(candidate_, out->x, out->y, out->z);
  MODLXResult(1);
  return found_ != 0;
}

void CPathHatchDragger::Refuse() {
  // Takes back the step that nextpoint counted before the attempt.
  if (step_ > 0) --step_;
  AfxMessageBox(static_cast<UINT>(message_id_), MB_OK | MB_ICONEXCLAMATION);
}

// Handles a click in stages: resolve it, erase the drawn path, append or cut, draw again, then
// test for closure. last_mode_ splits the cases by whether the last piece carries the segment
// mark, by_entity_ by picking or typing.
int32_t CPathHatchDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!drawing_ || !temp_ || !point || !current_) return kStatusNothingDone;
  const PathPoint p{VertexGetX(point), VertexGetY(point), 0};
  VertexSet(current_, p.x, p.y, 0);
  last_mode_ = LastIsSegment() ? 1 : 0;
  DrawRubber();
  if (rubber_) {
    VertexSet(GraphicVertexAt(rubber_, 0), p.x, p.y, 0);
    VertexSet(GraphicVertexAt(rubber_, 1), p.x, p.y, 0);
  }
  PathPoint clicked = p;
  if (by_entity_) {
    if (!PickGraphic(p)) {
      if (EngineOutOfMemory()) return kStatusFailed;
      MessageBeep(kBeep);
      return kStatusPoint;
    }
    ApplyPathPen(picked_);
    GraphicSetInfoString(picked_, kSegment);
    clicked = Of(picked_point_);
  }
  path_empty_ = 0;
  ++step_;
  DrawPath(3);
  bool ok = false;
  PathPoint end;
  if (!by_entity_) {
    if (!last_mode_) {
      ok = AddTypedVertex(p);
    } else if (DistanceToPiece(twins_.back(), p) >= 0 && DistanceToPiece(twins_.back(), p) <= 1e-7) {
      // A click on the last piece cuts it at that point, and typing goes on from there with a new
      // polyline unless the cut has closed the path. A negative distance counts as no hit.
      ok = CutPieceAt(pieces_.size() - 1, p);
      if (ok && !IsPathClosed()) ok = AddTypedVertex(p);
    } else {
      // The direction of a lone piece can still change, so its free end is turned to the click
      // before the line starts there.
      if (pieces_.size() == 1) TurnLonePiece(p);
      ok = PathEnd(&end) && AppendSegmentLine(end, p);
    }
  } else {
    GraphicRecord* picked = picked_;
    if (!last_mode_) {
      if (!PathEnd(&end)) {
        ok = AppendPiece(picked, nullptr, nullptr);
        // The graphic now belongs to the path; picked_ must let go of it or ClearPath would dump
        // it as well.
        if (ok) picked_ = nullptr;
      } else {
        const double on = DistanceToPiece(picked, end);
        if (on >= 0 && on <= 1e-7) {
          // Cloned before the cut, so the twin keeps the whole graphic while the piece keeps the
          // part from the path's end to the click.
          GraphicRecord* twin = ClonePiece(picked);
          ok = twin && CutBetween(picked, end, clicked) && AppendPiece(picked, twin, &clicked);
          if (ok) picked_ = nullptr;
          else if (twin) GraphicDumpAll(&twin);
        }
        if (!ok) ok = JoinByLine(picked, clicked);
      }
    } else {
      const double on = DistanceToPiece(twins_.back(), clicked);
      PathPoint cross;
      if (on >= 0 && on <= 1e-7) {
        ok = CutPieceAt(pieces_.size() - 1, clicked);
      } else if (NearestIntersection(twins_.back(), picked, clicked, &cross)) {
        GraphicRecord* twin = ClonePiece(picked);
        if (pieces_.size() == 1 && !GraphicGetReferencePoint(pieces_[0])) {
          // A lone first piece keeps the part from its first end to the crossing.
          ok = twin && CutPieceAt(0, cross);
        } else {
          ok = twin && CutPieceAt(pieces_.size() - 1, cross);
        }
        // With a last piece from (0,0) to (10,0), a picked line from (6,-5) to (6,5) and a click
        // at (6,3), the crossing is (6,0): the last piece is cut there and the picked one runs
        // from (6,0) to (6,3).
        ok = ok && CutBetween(picked, cross, clicked) && AppendPiece(picked, twin, &clicked);
        if (ok) picked_ = nullptr;
        else if (twin) GraphicDumpAll(&twin);
      }
      if (!ok && picked_) ok = JoinByLine(picked, clicked);
    }
  }
  if (!ok) Refuse();
  DrawPath(0);
  if (EngineOutOfMemory()) return kStatusFailed;
  if (CheckClosed(1) < 0) return kStatusFailed;
  return kStatusPoint;
}

// honour_after is 0 after a step back, which leaves the pieces in place instead of resetting.
int32_t CPathHatchDragger::CheckClosed(int32_t honour_after) {
  if (!IsPathClosed()) return 0;
  MessageBeep(kBeep);
  // Must come before the reset, which frees the pieces the hatch is made from.
  FinishPath();
  finished_ = 1;
  // The reset erases the path (mode 3) before dropping it.
  if (AfterFinish(1) && honour_after) reset(nullptr);
  return 1;
}

int32_t CPathHatchDragger::AfterFinish(int32_t) { return 1; }

// Gives 1 when a hatch was added to the drawing. Nothing returns early once the wait cursor is
// set, so the previous cursor comes back in every case.
int32_t CPathHatchDragger::FinishPath() {
  if (!drawing_ || !temp_) return 0;
  HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  AppRecord* app = DrawingGetApp(drawing_) ? DrawingGetApp(drawing_) : AppGetCurrentApp();
  const int32_t method = RegenMethodFromName(app, "QVW25Brush");
  MODLXResult(1);
  GraphicRecord* hatch = GraphicNewEx(app, method ? method : -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  int32_t done = 0;
  if (hatch) {
    GraphicSetMatrix(hatch, GraphicGetMatrix(temp_));
    ApplyDefaultStyleTree(hatch, drawing_);
    if (method) GraphicSetRegenMethod(hatch, method);
    GraphicSetClosed(hatch, 1);
    HatchWizardRecord* wizard = HatchWizardNew(hatch, drawing_, 1000);
    if (wizard) {
      // The cut pieces go in, not the twins, which may still run past the corners of the path.
      for (GraphicRecord* p : pieces_) HatchWizardAddGraphic(wizard, p, nullptr);
      HatchWizardFinish(&wizard);
    }
    uintptr_t it = 0;
    const bool empty = !GraphicFirst(hatch, &it, 0, -1) && GraphicVertexCount(hatch, 0, 0xFFFF) == 0;
    if (empty || EngineOutOfMemory()) {
      // Nothing to fill: no graphic, id, modified mark or undo record.
      GraphicDumpAll(&hatch);
    } else {
      DrawingSetModified(drawing_, 1);
      // The id is used first and the counter moved on after: with 42 next, the hatch gets 42 and
      // the counter becomes 43.
      const int32_t id = DrawingGetNextGraphicID(drawing_);
      GraphicSetID(hatch, id);
      DrawingSetNextGraphicID(drawing_, id + 1);
      GraphicSetNormal(hatch, 1);
      GraphicSetDirty(hatch, 1);
      GraphicSetExtentsDirty(hatch, 1);
      GraphicAdd(DrawingGetRootGraphic(drawing_), hatch);
      if (viewport_) GraphicDrawEx2(hatch, nullptr, viewport_, 1, 1);
      AddGraphicUndoRecord(drawing_, hatch, 300, 0);
      added_ = hatch;
      done = 1;
    }
  }
  SetCursor(previous);
  return done;
}

bool CPathHatchDragger::StepBack() {
  if (pieces_.empty()) return false;
  GraphicRecord* last = pieces_.back();
  GraphicRecord* twin = twins_.back();
  const int32_t n = GraphicVertexCount(last, 0, 0xFFFF);
  // A marked piece goes as a whole, since its vertices were not typed one by one; a polyline with
  // one vertex goes too, as it would otherwise be left empty.
  if (IsSegment(last) || n <= 1) {
    pieces_.pop_back();
    twins_.pop_back();
    GraphicDispose(&last);
    GraphicDispose(&twin);
  } else {
    for (GraphicRecord* g : {last, twin}) {
      uintptr_t it = 0;
      VertexRecord* v = GraphicVertexLast(g, &it, 0, 0xFFFF);
      GraphicVertexDelete(g, v);
      VertexDispose(&v);
    }
    SetReference(last, Of(GraphicVertexAt(last, n - 2)));
  }
  PathPoint end;
  if (PathEnd(&end) && current_) VertexSet(current_, end.x, end.y, 0);
  if (pieces_.empty()) path_empty_ = 1;
  return true;
}

int32_t CPathHatchDragger::CloseItem() {
  PathPoint start, end;
  if (!PathStart(&start)) {
    if (pieces_.size() == 1 && !GraphicGetReferencePoint(pieces_[0])) {
      PathPoint a, b;
      // A lone picked piece has no direction yet; this call makes its second end the free one and
      // adds no line, so closing it takes another call.
      if (PieceEnds(pieces_[0], &a, &b)) SetReference(pieces_[0], b);
    }
    return 64;
  }
  if (!PathEnd(&end)) return 64;
  DrawPath(3);
  AppendSegmentLine(end, start);
  DrawPath(0);
  CheckClosed(1);
  return 64;
}

int32_t CPathHatchDragger::OnLocalMenuCommand(int32_t first, void*) {
  if (!temp_) return 0;
  switch (first) {
    case 0:
      return CloseItem();
    case 1:
      if (pieces_.empty()) return kStatusPoint;
      DrawPath(3);
      StepBack();
      DrawPath(0);
      CheckClosed(0);
      return kStatusPoint;
    case 2: {
      const int32_t was = by_entity_;
      by_entity_ = !by_entity_;
      // The value before the switch decides: 144 when picking is turned on, 16 when it is turned
      // off.
      return was ? 16 : 144;
    }
    default:
      return 0;
  }
}

int32_t CPathHatchDragger::drag(VertexRecord* point, int32_t) {
  PathPoint end;
  if (!point || !rubber_ || !PathEnd(&end)) return kStatusNothingDone;
  VertexRecord* second = GraphicVertexAt(rubber_, 1);
  if (!second || (VertexGetX(second) == VertexGetX(point) && VertexGetY(second) == VertexGetY(point)))
    return kStatusNothingDone;
  // The line is drawn once at the old ends and again at the new ones, so its vertices must change
  // between the two calls.
  DrawRubber();
  VertexSet(GraphicVertexAt(rubber_, 0), end.x, end.y, end.z);
  VertexSet(second, VertexGetX(point), VertexGetY(point), VertexGetZ(second));
  DrawRubber();
  return kStatusGoesOn;
}

int32_t CPathHatchDragger::cancancel() { return temp_ ? 1 : 0; }

int32_t CPathHatchDragger::cancel() {
  DrawPath(3);
  return reset(nullptr);
}

// Enter drops the path without making a hatch, because FinishPath is not called.
int32_t CPathHatchDragger::onenter() { return reset(nullptr); }

int32_t CPathHatchDragger::onMODLXchange(int32_t value, const ChangeNotifyRecord* change) {
  const int32_t result = CGraphicDragger::onMODLXchange(value, change);
  ApplyPathPen(temp_);
  return result;
}

VertexRecord* CPathHatchDragger::getORTHOOrigin() { return path_empty_ || by_entity_ ? nullptr : current_; }
int32_t CPathHatchDragger::getpromptID() { return by_entity_ ? 407 : 406; }
int32_t CPathHatchDragger::getHelpID() { return 29457; }

int32_t CPathHatchDragger::getfirstLMIDS() {
  menu_walk_ = 0;
  return getnextLMIDS();
}

// The low word is the item id, the high word its menu state: 3 is greyed and disabled, 8 is
// checked. menu_walk_ holds the place between calls, so a walk begins with getfirstLMIDS; the
// closing 0 also rewinds it.
int32_t CPathHatchDragger::getnextLMIDS() {
  const int32_t total = TotalVertices();
  switch (menu_walk_++) {
    case 0:
      return total > 2 ? 102 : (102 | (3 << 16));
    case 1: {
      const bool on = LastIsSegment() || (!pieces_.empty() && total > 1);
      return on ? 103 : (103 | (3 << 16));
    }
    case 2:
      return by_entity_ ? (104 | (8 << 16)) : 104;
    default:
      menu_walk_ = 0;
      return 0;
  }
}

const TreeDescriptor* CPathHatchDragger::GetDefaultTreeDescriptor() { return &kHatchTree; }

GraphicRecord* CPathHatchDragger::GetLocalTree(DrawingRecord* drawing) {
  AppRecord* app = drawing ? DrawingGetApp(drawing) : AppGetCurrentApp();
  // The same method name as in FinishPath, so the property tree is asked for with the method the
  // hatch is made with.
  const int32_t method = RegenMethodFromName(app, "QVW25Brush");
  MODLXResult(1);
  return GetPropertyStyleTree(drawing, "Hatch Properties", 11, method);
}

int32_t CPathHatchDragger::GetAccTableLength() { return LoadToolAccelerators(50, 2); }

int32_t CPathHatchDragger::GetLMHelpID(int32_t item) {
  switch (item) {
    case 3: return 29723;
    case 4: return 29724;
    case 5: return 29725;
    default: return 0;
  }
}

}  // namespace qv::tools
