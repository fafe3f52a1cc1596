// The Stretch tool: the rubber window, the search of what it catches, the
// base point and destination band with the edit-bar distance and angle,
// and the move and stretch in one undo record.
#include "stretch.h"

#include <cmath>
#include <cstring>

#include "dline_walls.h"
#include "frame.h"
#include "modify_pick.h"
#include "replace_graphic.h"
#include "selection.h"
#include "utilities.h"
#include "win/ui.h"
#include "win/window.h"

namespace qv::tools {

namespace {

// Moves graphics chosen with a rubber window and stretches those with vertices inside it, in four
// clicks counted by step_. FirstCorner() makes window_, drag() shapes it, SecondCorner() selects
// what moves whole and puts grips on caught vertices, BasePoint() builds the band, and
// Destination() checks and applies the move. Destination() and Stretch() test vertices against
// window_ again instead of using a stored list, so the window must live until the move is done.
// distance_ and angle_ are shared by the edit bar and the band, whose two vertices are base_ and
// destination_.
constexpr int32_t kTitle = 3;
constexpr uint32_t kSelectedMask = 4;

// Returns a snapshot, so callers can replace or deselect children while they loop without
// disturbing the iteration or meeting the copies they add.
std::vector<GraphicRecord*> ChildrenOf(GraphicRecord* parent, int32_t mask) {
  std::vector<GraphicRecord*> out;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(parent, &it, 0, mask); g; g = GraphicNext(parent, &it, 0, mask))
    out.push_back(g);
  return out;
}

// The cut lines of a double line: its normal children named "Start" or "End".
std::vector<GraphicRecord*> CutLinesOf(GraphicRecord* g) {
  std::vector<GraphicRecord*> out;
  if (!IsDoubleLine(g)) return out;
  for (GraphicRecord* c : ChildrenOf(g, GRAPHIC_NORMAL)) {
    const char* info = prGraphicGetInfoBuffer(c);
    if (info && (std::strcmp(info, "Start") == 0 || std::strcmp(info, "End") == 0)) out.push_back(c);
  }
  return out;
}

// A diameter or radial dimension collecting its subjects adds its points
// to the circles and arcs they lie on.  Each such arc of the root is put
// back by a copy first, so that the record's undo takes those points away
// with the links.
void ReplaceArcsUnder(DrawingRecord* drawing, Viewport* viewport, GraphicRecord* root, GraphicRecord* dim) {
  std::vector<VertexRecord*> points;
  for (VertexRecord* v : VerticesOf(dim))
    if (VertexGetFlags(v) & VERTEX_HANDLE) points.push_back(v);
  if (points.empty()) return;
  GraphicRecord* scratch = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  VertexRecord* near = VertexNewEx(0, 0, 0);
  std::vector<GraphicRecord*> arcs;
  for (GraphicRecord* g : scratch && near ? ChildrenOf(root, GRAPHIC_NORMAL) : std::vector<GraphicRecord*>{}) {
    if (GraphicGetKind(g) != GRAPHIC_KIND_ARC || (prGraphicGetFlags(g) & GRAPHIC_GENERATED) || !GraphicIsChangable(g))
      continue;
    for (VertexRecord* p : points) {
      GraphicRecord* hit = nullptr;
      const double d2 = GraphicGetDistanceEx(g, nullptr, p, nullptr, near, scratch, &hit, 1e38, 0xE02, 0, 0);
      // A negative distance is no hit. One matching point is enough, and the break keeps an arc
      // from being listed, and so replaced, twice.
      if (d2 >= 0 && d2 <= 1e-7) {
        arcs.push_back(g);
        break;
      }
    }
  }
  VertexDispose(&near);
  if (scratch) GraphicDispose(&scratch);
  for (GraphicRecord* g : arcs)
    if (GraphicRecord* copy = ReplaceByFullCopy(drawing, viewport, g)) RecordReplaced(drawing, viewport, g, copy, false);
}

}  // namespace

CStretchDragger::~CStretchDragger() {
  DeselectAll(0);
  DisposeAll();
}

// base_ and destination_ are vertices of band_, so they are cleared and not disposed on their own;
// the band takes them along.
void CStretchDragger::DisposeAll() {
  base_ = destination_ = nullptr;
  if (window_) GraphicDispose(&window_);
  if (band_) GraphicDispose(&band_);
  if (moving_) GraphicDispose(&moving_);
  grips_.clear();
  grips_shown_ = 0;
}

void CStretchDragger::DeselectAll(int32_t mode) {
  GraphicRecord* root = drawing_ ? DrawingGetRootGraphic(drawing_) : nullptr;
  if (!root) return;
  Viewport* view = DrawingGetActiveViewport(drawing_);
  for (GraphicRecord* g : ChildrenOf(root, kSelectedMask)) {
    GraphicSetSelected(g, 0);
    if (view) GraphicDrawEx2(g, nullptr, view, mode, 0);
  }
}

int32_t CStretchDragger::reset(DrawingRecord* drawing) {
  if (drawing) {
    // DeselectAll() works on drawing_, so the incoming drawing is swapped in for that call and the
    // old one put back before the base reset runs.
    DrawingRecord* keep = drawing_;
    drawing_ = drawing;
    DeselectAll(0);
    drawing_ = keep;
  }
  // A locked field keeps its value over the reset, so the next stretch starts with the same
  // distance or angle; an unlocked one goes to 0 and is marked changed.
  if (!locked_[0]) distance_ = 0, changed_[0] = 1, self_updated_[0] = 0;
  if (!locked_[1]) angle_ = 0, changed_[1] = 1, self_updated_[1] = 0;
  const int32_t r = CDragger::reset(drawing);
  if ((r & 0xC000) == 0xC000) return r;
  DisposeAll();
  return 6;
}

int32_t CStretchDragger::currentcursor() {
  switch (step_) {
    case 1: return 1008;
    case 2: return 32515;
    case 3: return 1115;
    default: return 32512;
  }
}

int32_t CStretchDragger::getfirstLMIDS() { return IsOpenWindowMode(drawing_) ? 101 | 0x80000 : 101; }

int32_t CStretchDragger::onLocalMenu(int32_t, int32_t, void*) {
  const int32_t now = IsOpenWindowMode(drawing_) ? 0 : 1;
  SetOpenWindowMode(drawing_, now);
  return now ? 128 : 0;
}

// Mode 4 serves both to show and to take away the window and band: erase() makes the same calls.
// Code that changes their vertices therefore draws once before and once after.
void CStretchDragger::draw() {
  if (viewport_) {
    if (window_) GraphicDrawEx2(window_, nullptr, viewport_, 4, 0);
    if (band_) GraphicDrawEx2(band_, nullptr, viewport_, 4, 0);
    if (grips_shown_)
      for (auto& g : grips_) g->UpdateInViewport(viewport_);
  }
}

void CStretchDragger::paint() {
  CDragger::paint();
  draw();
}

void CStretchDragger::erase() {
  if (viewport_ && band_) GraphicDrawEx2(band_, nullptr, viewport_, 4, 0);
  if (grips_shown_) {
    for (size_t i = grips_.size(); i-- > 0;) grips_[i]->Hide(1);
    grips_shown_ = 0;
  }
  if (viewport_ && window_) GraphicDrawEx2(window_, nullptr, viewport_, 4, 0);
}

int32_t CStretchDragger::GetFieldText(int32_t index, CString* text) {
  if (index == 0) return LengthToText(distance_, text), 1001;
  if (index == 1) return AngleToText(angle_, text, 0), 1002;
  return 0;
}

// Puts the band's end at distance_ and angle_ from the base, at the base's height: base (10,5),
// distance 4 and angle pi/2 give (10,9).
void CStretchDragger::SetDestination() {
  if (!base_ || !destination_) return;
  if (viewport_) GraphicDrawEx2(band_, nullptr, viewport_, 4, 0);
  VertexSet(destination_, VertexGetX(base_) + distance_ * std::cos(angle_),
            VertexGetY(base_) + distance_ * std::sin(angle_), VertexGetZ(base_));
  if (viewport_) GraphicDrawEx2(band_, nullptr, viewport_, 4, 0);
}

int32_t CStretchDragger::ApplyFieldText(int32_t index, const char* text) {
  if (index != 0 && index != 1) return 0;
  double value = index == 0 ? TextToLength(text) : TextToAngle(text, 0);
  if (!std::isfinite(value) || std::fabs(value) >= 1e300) return 0;
  double& field = index == 0 ? distance_ : angle_;
  if (DoubleVsDouble(&value, &field) != 0) {
    field = value;
    if (step_ == 3) SetDestination();
  }
  return EngineOutOfMemory() ? 0xC000 : 0;
}

int32_t CStretchDragger::onenter() {
  // Enter in place of a base point takes the origin as base and the fields as displacement,
  // running both remaining clicks at once: distance 3 and angle 0 move by (3,0). The second call
  // is made only if BasePoint() reached step 3.
  if (step_ == 2) {
    VertexRecord* v = VertexNewEx(0, 0, 0);
    if (!v) return 0xC000;
    const double d = distance_, a = angle_;
    int32_t r = nextpoint(v, 0);
    if (step_ == 3) {
      VertexSet(v, d * std::cos(a), d * std::sin(a), 0);
      r = nextpoint(v, 0);
    }
    VertexDispose(&v);
    return r;
  }
  if (step_ == 3 && destination_) {
    // A copy is passed because destination_ belongs to the band, which Destination() disposes
    // during the call.
    VertexRecord* v = VertexNewFromEx(destination_);
    if (!v) return 0xC000;
    const int32_t r = nextpoint(v, 0);
    VertexDispose(&v);
    return r;
  }
  return 1;
}

int32_t CStretchDragger::drag(VertexRecord* point, int32_t) {
  if (!point) return 1;
  if (step_ == 1 && window_) {
    if (viewport_) GraphicDrawEx2(window_, nullptr, viewport_, 4, 0);
    const std::vector<VertexRecord*> v = VerticesOf(window_);
    if (v.size() == 5) {
      const double x = VertexGetX(point), y = VertexGetY(point);
      // Corners 0 and 4 stay at the first click. From (0,0) with the pointer at (6,4) the vertices
      // become (0,0), (6,0), (6,4), (0,4), (0,0).
      VertexSet(v[1], x, VertexGetY(v[1]), VertexGetZ(v[1]));
      VertexSet(v[2], x, y, VertexGetZ(v[2]));
      VertexSet(v[3], VertexGetX(v[3]), y, VertexGetZ(v[3]));
    }
    if (viewport_) GraphicDrawEx2(window_, nullptr, viewport_, 4, 0);
    return 1;
  }
  if (step_ != 3 || !base_ || !destination_) return 1;
  const double dx = VertexGetX(point) - VertexGetX(base_), dy = VertexGetY(point) - VertexGetY(base_);
  double distance = distance_, angle = angle_;
  if (!locked_[0]) {
    // With the angle locked the distance is the pointer's offset projected on that direction, and
    // 0 behind the base. For an offset of (3,4) and angle 0 this gives 3, against 5 with the angle
    // free; (-3,4) gives 0.
    distance = locked_[1] ? std::max(0.0, dx * std::cos(angle_) + dy * std::sin(angle_)) : std::hypot(dx, dy);
    changed_[0] = 1;
  }
  if (!locked_[1]) {
    angle = dx == 0 && dy == 0 ? 0.0 : std::atan2(dy, dx);
    changed_[1] = 1;
  }
  double nx = VertexGetX(base_) + distance * std::cos(angle), ny = VertexGetY(base_) + distance * std::sin(angle);
  double ox = VertexGetX(destination_), oy = VertexGetY(destination_);
  distance_ = distance;
  angle_ = angle;
  if (DoubleVsDouble(&nx, &ox) == 0 && DoubleVsDouble(&ny, &oy) == 0) {
    changed_[0] = changed_[1] = 0;
  } else {
    SetDestination();
  }
  return 4;
}

int32_t CStretchDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!drawing_ || !point) return 1;
  int32_t r = 1;
  switch (step_) {
    case 0: r = FirstCorner(point); break;
    // SecondCorner() takes no point: the window counts as the last drag() left it.
    case 1: r = SecondCorner(); break;
    case 2: r = BasePoint(point); break;
    case 3: r = Destination(point); break;
    default: break;
  }
  return EngineOutOfMemory() ? 0xC000 : r;
}

int32_t CStretchDragger::FirstCorner(VertexRecord* point) {
  DisposeAll();
  window_ = PrepareToolGraphic(nullptr, drawing_, GRAPHIC_KIND_VERTEX, 0);
  VertexRecord* v = VertexNewEx(VertexGetX(point), VertexGetY(point), VertexGetZ(point));
  if (!window_ || !v) {
    VertexDispose(&v);
    DisposeAll();
    return 0xC000;
  }
  // Five vertices on one spot: four corners and the return to the first. drag() moves corners 1 to
  // 3 and leaves the window unchanged unless it finds exactly five.
  for (int i = 0; i < 5; ++i) GraphicVertexAdd(window_, v);
  VertexDispose(&v);
  GraphicSetClosed(window_, 1);
  GraphicSetPenColor(window_, 0);
  SetAuxiliaryPen(window_, drawing_);
  step_ = 1;
  return 1;
}

// Tells whether a frame vertex of the graphic, or a cut line vertex of a double line, lies in
// window_. With collect the caught vertices are also added to moving_ for the grips. has_frame
// reports frame vertices even when none is caught, which lets SecondCorner() tell a graphic to
// stretch from one that moves whole.
bool CStretchDragger::CatchesVertices(GraphicRecord* g, bool collect, int32_t dline_method, bool* has_frame) {
  bool caught = false;
  auto take = [&](VertexRecord* v) {
    if (!VertexInPolyline(v, window_)) return;
    caught = true;
    if (collect && moving_) {
      VertexRecord* at = GraphicVertexAdd(moving_, v);
      if (at) prVertexSetFlags(at, VertexGetFlags(at) & ~static_cast<uint32_t>(VERTEX_PEN_DOWN));
    }
  };
  bool frame = false;
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0xFFFF); v; v = GraphicVertexNext(g, &it, 0, 0xFFFF)) {
    if (!(VertexGetFlags(v) & VERTEX_FRAME)) continue;
    frame = true;
    take(v);
  }
  if (has_frame) *has_frame = frame;
  // The test for 0 keeps graphics with regen method 0 from passing as double lines when the id
  // handed in is 0 too.
  if (dline_method != 0 && GraphicGetRegenMethod(g) == dline_method)
    for (GraphicRecord* cut : CutLinesOf(g))
      for (VertexRecord* v : VerticesOf(cut)) take(v);
  return caught;
}

int32_t CStretchDragger::SecondCorner() {
  GraphicRecord* root = DrawingGetRootGraphic(drawing_);
  if (!root || !window_) return 1;
  if (viewport_) GraphicDrawEx2(window_, nullptr, viewport_, 4, 0);
  HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  whole_ = IsOpenWindowMode(drawing_) ? 0 : 1;
  if (moving_) GraphicDispose(&moving_);
  moving_ = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  bool caught = false;
  const int32_t dline = DoubleLineKindId(DrawingGetApp(drawing_));
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(root, &it, 0, GRAPHIC_NORMAL); g; g = GraphicNext(root, &it, 0, GRAPHIC_NORMAL)) {
    if (!GraphicIsSelectable(g)) continue;
    const int32_t kind = GraphicGetKind(g);
    bool frame = false;
    // The call stands before the || so that it runs even after a hit; with caught first,
    // collecting would stop there and later graphics would get no grips.
    if (kind == GRAPHIC_KIND_VERTEX) caught = CatchesVertices(g, true, dline, &frame) || caught;
    if (kind == GRAPHIC_KIND_VERTEX && frame) {
      // Left unselected even if wholly inside the window: Stretch() moves its caught vertices one
      // by one and skips selected graphics.
      continue;
    } else if (kind == GRAPHIC_KIND_VERTEX || kind == GRAPHIC_KIND_ARC || kind == 6 || kind == 15 || kind == 17) {
      if (GraphicInPolyline(g, window_, whole_)) {
        GraphicSetSelected(g, 4);
        if (viewport_) GraphicDrawEx2(g, nullptr, viewport_, 0, 0);
        caught = true;
      }
    }
  }
  SetCursor(previous);
  if (!caught) {
    MessageBeep(MB_ICONEXCLAMATION);
    DisposeAll();
    step_ = 0;
    return 1;
  }
  if (viewport_) GraphicDrawEx2(window_, nullptr, viewport_, 4, 0);
  for (VertexRecord* v : VerticesOf(moving_)) {
    auto grip = std::make_unique<CGlyph>(4, 0, 0);
    grip->SetPosition(VertexGetX(v), VertexGetY(v));
    if (viewport_) grip->UpdateInViewport(viewport_);
    grips_.push_back(std::move(grip));
  }
  grips_shown_ = grips_.empty() ? 0 : 1;
  step_ = 2;
  return 1;
}

int32_t CStretchDragger::BasePoint(VertexRecord* point) {
  if (band_) GraphicDispose(&band_);
  band_ = PrepareToolGraphic(nullptr, drawing_, GRAPHIC_KIND_VERTEX, 0);
  VertexRecord* v = VertexNewFromEx(point);
  if (!band_ || !v) {
    VertexDispose(&v);
    return 0xC000;
  }
  base_ = GraphicVertexAdd(band_, v);
  // The destination starts at the current fields, so a locked or typed distance shows at once;
  // with distance 0 it falls on the base.
  VertexSet(v, VertexGetX(point) + distance_ * std::cos(angle_), VertexGetY(point) + distance_ * std::sin(angle_),
            VertexGetZ(point));
  destination_ = GraphicVertexAdd(band_, v);
  VertexDispose(&v);
  if (!base_ || !destination_) return 0xC000;
  prVertexSetFlags(destination_, VertexGetFlags(destination_) | VERTEX_PEN_DOWN);
  SetAuxiliaryPen(band_, drawing_);
  if (viewport_) GraphicDrawEx2(band_, nullptr, viewport_, 4, 0);
  SaveLastMousePos(point);
  step_ = 3;
  return 0x1001;
}

int32_t CStretchDragger::Destination(VertexRecord* point) {
  // A last drag() puts the click through the field locks, so the move follows destination_ and not
  // the raw point.
  drag(point, 0);
  erase();
  GraphicRecord* root = DrawingGetRootGraphic(drawing_);
  // Every graphic that would change must be changeable: the selected ones
  // and those caught by their vertices.
  bool refused = CheckSelectionChangeable(root, 4) != 0;
  const int32_t dline = DoubleLineKindId(DrawingGetApp(drawing_));
  if (!refused) {
    // The filters here must match those in Stretch(), so that what is checked is what gets
    // changed. One refusal stops the whole move before anything is altered.
    for (GraphicRecord* g : ChildrenOf(root, GRAPHIC_NORMAL)) {
      if (GraphicGetSelected(g) || GraphicGetKind(g) != GRAPHIC_KIND_VERTEX || !GraphicIsSelectable(g)) continue;
      if ((prGraphicGetFlags(g) & GRAPHIC_SELECTED_BY_ASSOC) || !CatchesVertices(g, false, dline, nullptr)) continue;
      if (!GraphicIsChangable(g)) {
        ShowToolMessage(kReadOnlySelectionText, MB_OK, 0);
        MessageBeep(MB_ICONEXCLAMATION);
        refused = true;
        break;
      }
    }
  }
  if (!refused) Stretch();
  if (band_) GraphicDispose(&band_);
  base_ = destination_ = nullptr;
  grips_.clear();
  grips_shown_ = 0;
  if (window_) GraphicDispose(&window_);
  if (view_window_) UpdateWindow(view_window_);
  // After a refused or zero move the graphics are still selected, and reset(nullptr) does not
  // deselect, so it is done here.
  DeselectAll(0);
  return reset(nullptr);
}

void CStretchDragger::Stretch() {
  GraphicRecord* root = DrawingGetRootGraphic(drawing_);
  VertexRecord* by = VertexNewEx(VertexGetX(destination_) - VertexGetX(base_),
                                 VertexGetY(destination_) - VertexGetY(base_),
                                 VertexGetZ(destination_) - VertexGetZ(base_));
  Matrix* m = by ? MatrixOffsetEx(nullptr, by) : nullptr;
  VertexDispose(&by);
  if (!m) {
    MODLXSetResult(1);
    return;
  }
  // A zero move ends here, before a record is started, so it leaves no empty undo entry.
  if (MatrixIsIdentity(m)) {
    MatrixDispose(&m);
    return;
  }
  StartTitledRecord(drawing_, kTitle);
  {
    UndoRecordScope record(drawing_);
    UpdateAssociatedDimensions(drawing_, m, viewport_, 0);
    for (GraphicRecord* g : ChildrenOf(root, kSelectedMask)) {
      GraphicRecord* copy = GraphicCopyEx(g, m, 0, 7);
      if (!copy) {
        MODLXSetResult(1);
        break;
      }
      // The old graphic is kept unselected, so that undo brings back no selection.
      GraphicSetSelected(g, 0);
      PutInPlaceOf(drawing_, viewport_, g, copy);
      // Marks the copy as done: the vertex loop below skips selected graphics and would otherwise
      // test the moved copy against the window. The closing loop clears the mark.
      GraphicSetSelected(copy, 4);
      RecordReplaced(drawing_, viewport_, g, copy, false);
      if (EngineOutOfMemory()) break;
    }
    const int32_t dline = DoubleLineKindId(DrawingGetApp(drawing_));
    const int32_t dim_lin = RegenMethodFromName(DrawingGetApp(drawing_), "QVW25DimLin");
    const int32_t dim_dia = RegenMethodFromName(DrawingGetApp(drawing_), "QVW25DimDia");
    const int32_t dim_rad = RegenMethodFromName(DrawingGetApp(drawing_), "QVW25DimRad");
    MODLXResult(1);
    for (GraphicRecord* g : ChildrenOf(root, GRAPHIC_NORMAL)) {
      if (GraphicGetSelected(g) || GraphicGetKind(g) != GRAPHIC_KIND_VERTEX || !GraphicIsSelectable(g)) continue;
      if ((prGraphicGetFlags(g) & GRAPHIC_SELECTED_BY_ASSOC) || !CatchesVertices(g, false, dline, nullptr)) continue;
      GraphicRecord* copy = ReplaceByFullCopy(drawing_, viewport_, g);
      if (!copy) break;
      const int32_t method = GraphicGetRegenMethod(copy);
      const std::vector<VertexRecord*> v = VerticesOf(copy);
      bool first_moved = false;
      for (size_t i = 0; i < v.size(); ++i) {
        // Vertices outside the window stay, which is what stretches the graphic: a line
        // (0,0)-(10,0) caught at its right end and moved by (4,0) becomes (0,0)-(14,0).
        if (!(VertexGetFlags(v[i]) & VERTEX_FRAME) || !VertexInPolyline(v[i], window_)) continue;
        VertexTransform(v[i], m);
        if (i == 0) first_moved = true;
        // When vertex 1 of a linear dimension moves and vertex 0 lies outside the window, vertex 0
        // goes along. first_moved prevents a double shift: a vertex 0 that has already moved may
        // now be outside the window and pass that test.
        if (i == 1 && method != 0 && method == dim_lin && !first_moved && !VertexInPolyline(v[0], window_)) {
          VertexTransform(v[0], m);
          first_moved = true;
        }
      }
      for (GraphicRecord* cut : CutLinesOf(copy)) {
        for (VertexRecord* cv : VerticesOf(cut)) {
          if (!VertexInPolyline(cv, window_)) continue;
          VertexTransform(cv, m);
          GraphicSetDirty(copy, 1);
        }
      }
      GraphicSetDirty(copy, 1);
      GraphicSetExtentsDirty(copy, 1);
      RecordReplaced(drawing_, viewport_, g, copy, false);
      // Done after the vertices have moved, since the arcs are found by the dimension's handle
      // points at their new places.
      if (method != 0 && (method == dim_dia || method == dim_rad)) {
        ReplaceArcsUnder(drawing_, viewport_, root, copy);
        LinkCollectAllSubjects(drawing_, copy);
      }
      if (EngineOutOfMemory()) break;
    }
    GraphicSetExtentsDirty(root, 1);
  }
  MatrixDispose(&m);
  // By now the mask finds the moved copies, and also originals not reached if the copying loop
  // broke off.
  for (GraphicRecord* g : ChildrenOf(root, kSelectedMask)) {
    GraphicSetSelected(g, 0);
    if (viewport_) GraphicDrawEx2(g, nullptr, viewport_, 3, 0);
  }
}

}  // namespace qv::tools
