// The Object Trim tool's steps (picking the cutting edges, then the objects
// to trim), its answers to the host, the intersections with the edges and
// the trim of arcs, circles and ellipses.  Lines, polylines and double
// lines are trimmed in trim_outline.cpp.
#include "object_trim.h"

#include <cmath>
#include <vector>

#include "frame.h"
#include "utilities.h"
#include "win/ui.h"
#include "win/window.h"

namespace qv::tools {

namespace {

constexpr uint32_t kTrimPickFlags = 2059;
constexpr int32_t kCursorAddEdge = 1014;
constexpr int32_t kCursorArrow = 32512;
constexpr int32_t kTitleTrimArc = 303;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
constexpr double kUnlimited = 1e38;

// Takes the angle by value because the call wants an address. TrimArc relies on it to bring a
// difference into one positive turn, such as -pi/2 to 3pi/2.
double Positive(double angle) { return NumericPositiveAngle(&angle); }
// The comparison of two angles the cut rules use: both moved by pi first.
int32_t CompareAngles(double a, double b) {
  // Both sides move by the same amount, so their order stays as it was.
  a += kPi;
  b += kPi;
  return DoubleVsDouble(&a, &b);
}
// The polar angle of an ellipse parameter t.
double PolarOfParameter(double t, double major, double minor) {
  // Parameter and polar angle differ unless both radii are equal: t = pi/4 with radii 2 and 1
  // gives the point (1.414, 0.707), whose polar angle is 0.464 and not 0.785.
  const double y = minor * std::sin(t), x = major * std::cos(t);
  return x == 0 && y == 0 ? 0.0 : std::atan2(y, x);
}

// Asks for the first item afresh in each round, because disposing it takes it out of the graphic
// and would spoil a walk with a next step.
void ClearScratch(GraphicRecord* g) {
  uintptr_t it = 0;
  while (GraphicRecord* c = GraphicFirst(g, &it, 0, -1)) GraphicDispose(&c);
  while (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0xFFFF)) VertexDispose(&v);
}

}  // namespace

CObjectTrimDragger::~CObjectTrimDragger() {
  ForgetCutPoints();
  MatrixDispose(&plane_matrix_);
  MatrixDispose(&edge_matrix_);
}

// A segment index of -1 stands for no cut.
void CObjectTrimDragger::ForgetCutPoints() {
  VertexDispose(&before_point_);
  VertexDispose(&after_point_);
  before_segment_ = after_segment_ = -1;
}

void CObjectTrimDragger::DrawGraphic(GraphicRecord* g, int32_t mode) {
  if (g && viewport_) GraphicDrawEx2(g, nullptr, viewport_, mode, 0);
}

void CObjectTrimDragger::StartRecord(int32_t title_id) {
  char title[64] = "";
  LoadStringLine(title, static_cast<uint32_t>(title_id), sizeof title, 1);
  UndoEngineStartRecord(drawing_, title);
}

// Needs the undo record to be open. The old graphic is not disposed, since the record refers to
// it. Call this last: making the pieces and moving the links still read from the old graphic.
void CObjectTrimDragger::Retire(GraphicRecord* old) {
  GraphicSetNormal(old, 0);
  UndoEngineAddGraphic(drawing_, old);
  if (view_window_) UpdateWindow(view_window_);
}

int32_t CObjectTrimDragger::reset(DrawingRecord* drawing) {
  if (GraphicRecord* root = drawing ? DrawingGetRootGraphic(drawing) : nullptr) {
    Viewport* view = DrawingGetActiveViewport(drawing);
    // The selected graphics are gathered first, because deselecting one during the walk would
    // change the very set being walked.
    std::vector<GraphicRecord*> selected;
    uintptr_t it = 0;
    for (GraphicRecord* g = GraphicFirst(root, &it, 0, 5); g; g = GraphicNext(root, &it, 0, 5)) selected.push_back(g);
    for (GraphicRecord* g : selected) {
      GraphicSetSelected(g, 0);
      if (view) GraphicDrawEx2(g, nullptr, view, 3, 0);
    }
  }
  CDragger::reset(drawing);
  // Copied at the first reset with a drawing and kept by later ones.
  if (!plane_matrix_ && drawing) plane_matrix_ = MatrixCopyEx(WorkPlaneGetMatrix(drawing));
  MODLXResult(1);
  return 18;
}

int32_t CObjectTrimDragger::shiftdown(int32_t) {
  // A held key repeats its key-down; the repeats change nothing and answer 0.
  if (shift_) return 0;
  shift_ = 1;
  return 2;
}

int32_t CObjectTrimDragger::shiftup(int32_t) {
  shift_ = 0;
  return 2;
}

int32_t CObjectTrimDragger::currentcursor() { return step_ == 1 && shift_ ? kCursorAddEdge : kCursorArrow; }

// Step 0 has no cutting edge yet, step 1 has at least one, and step 2 begins with the first click
// on an object to trim. From then on a click no longer adds edges.
int32_t CObjectTrimDragger::getpromptID() { return step_ == 0 ? 407 : step_ == 1 ? 408 : 409; }

int32_t CObjectTrimDragger::getHelpID() { return step_ == 0 ? 29274 : step_ == 1 ? 29275 : 29276; }

int32_t CObjectTrimDragger::ExtInquiry(int32_t code) { return code == 15 ? 0 : CDragger::ExtInquiry(code); }

// One click is either an edge pick or a trim, depending on step_ and bit 4 of `flags`. Refusals
// also run down to the common cleanup at the end.
int32_t CObjectTrimDragger::nextpoint(VertexRecord* point, int32_t flags) {
  GraphicRecord* root = drawing_ ? DrawingGetRootGraphic(drawing_) : nullptr;
  if (!root || !point) {
    MessageBeep(MB_ICONEXCLAMATION);
    return 1;
  }
  VertexRecord* click = VertexNewEx(VertexGetX(point), VertexGetY(point), 0);
  VertexRecord* world = VertexNewEx(0, 0, 0);
  VertexRecord* near = VertexNewEx(0, 0, 0);
  GraphicRecord* segment = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicRecord* hit = nullptr;
  double d = -1;
  if (click && world && near && segment) {
    WorkPlaneToWorld(drawing_, click, world, nullptr);
    d = GraphicGetDistanceEx(root, nullptr, world, nullptr, near, segment, &hit, GetPickAperture(drawing_),
                             kTrimPickFlags, 0, 0);
  }
  bool refused = d < 0 || !hit;
  if (!refused && step_ == 0) {
    // The first edge sets the matrix that hits in step 1 have to share. A pick at step 0 replaces
    // it, so a new set of edges may lie in another plane.
    MatrixDispose(&edge_matrix_);
    edge_matrix_ = MatrixCopyEx(GraphicGetMatrix(hit));
  } else if (!refused && step_ == 1 && !MatrixEqual(GraphicGetMatrix(hit), edge_matrix_)) {
    refused = true;
  }
  if (refused) {
    MessageBeep(MB_ICONEXCLAMATION);
  } else if ((flags & 4) && step_ <= 1) {
    // With the flag a click toggles the edge. Taking away the last one leads back to step 0, where
    // the next pick sets a new matrix.
    const bool select = GraphicGetSelected(hit) == 0;
    GraphicSetSelected(hit, select ? 4 : 0);
    DrawGraphic(hit, select ? 2 : 1);
    step_ = GraphicCount(root, 0, 5) > 0 ? 1 : 0;
  } else if (step_ == 0) {
    GraphicSetSelected(hit, 4);
    DrawGraphic(hit, 2);
    step_ = 1;
  } else {
    // Set before the trim is tried, so a failed trim ends the picking of edges as well.
    step_ = 2;
    uintptr_t it = 0;
    for (VertexRecord* v = GraphicVertexFirst(segment, &it, 0, 0xFFFF); v; v = GraphicVertexNext(segment, &it, 0, 0xFFFF))
      WorldToWorkPlane(drawing_, v, v, nullptr);
    WorldToWorkPlane(drawing_, near, near, nullptr);
    if (!Trim(hit, near, segment)) MessageBeep(MB_ICONEXCLAMATION);
  }
  // Done after each click, trimmed or not, so that no cut is carried over to the next object.
  ForgetCutPoints();
  if (segment) GraphicDispose(&segment);
  VertexDispose(&near);
  VertexDispose(&world);
  VertexDispose(&click);
  MODLXResult(1);
  return 1;
}

// The cutting edges are the selected graphics directly under the root. A point where two edges
// meet the piece is handed over and counted once for each edge.
int32_t CObjectTrimDragger::ForEachIntersection(GraphicRecord* piece, VertexRecord* near,
                                                const std::function<void(VertexRecord*)>& cut) {
  GraphicRecord* root = DrawingGetRootGraphic(drawing_);
  GraphicRecord* found = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  if (!root || !found) return 0;
  int32_t count = 0;
  uintptr_t it = 0;
  for (GraphicRecord* edge = GraphicFirst(root, &it, 0, 5); edge; edge = GraphicNext(root, &it, 0, 5)) {
    GetIntersections(piece, edge, near, nullptr, nullptr, found, kUnlimited);
    uintptr_t vi = 0;
    for (VertexRecord* v = GraphicVertexFirst(found, &vi, 0, 0xFFFF); v; v = GraphicVertexNext(found, &vi, 0, 0xFFFF)) {
      cut(v);
      ++count;
    }
    // Emptied after each edge, or the earlier crossings would be handed over again. This disposes
    // the vertices `cut` was given, so `cut` has to copy what it keeps.
    ClearScratch(found);
  }
  GraphicDispose(&found);
  return count;
}

int32_t CObjectTrimDragger::Trim(GraphicRecord* object, VertexRecord* near, GraphicRecord* segment) {
  // A selected object is itself a cutting edge and cannot be trimmed by this click.
  if (GraphicGetSelected(object) || !GraphicIsChangable(object)) return 0;
  switch (GraphicGetKind(object)) {
    case GRAPHIC_KIND_ARC: return TrimArc(object, near);
    case GRAPHIC_KIND_VERTEX: return TrimOutline(object, near, segment);
    default: return 0;
  }
}

// Reads centre_ and arc_rotation_, so TrimArc has to set them first. `after` fixes the place in
// the drawing order.
GraphicRecord* CObjectTrimDragger::ArcPiece(GraphicRecord* arc, GraphicRecord* after, double from, double to) {
  GraphicRecord* root = DrawingGetRootGraphic(drawing_);
  GraphicRecord* piece = GraphicCopyEx(arc, nullptr, 0, 5);
  if (!piece) return nullptr;
  GraphicInsert(root, after, piece);
  ArcSetXYRRSERot(piece, VertexGetX(centre_), VertexGetY(centre_), VertexGetZ(centre_), ArcGetMajor(arc),
                  ArcGetMinor(arc), from, to, arc_rotation_);
  UndoEngineAddGraphic(drawing_, piece);
  return piece;
}

// Finds the nearest cut on either side of the click and replaces the arc by what lies outside
// them. Nothing is changed until enough cuts are known, so a return of 0 up to there leaves no
// undo record.
int32_t CObjectTrimDragger::TrimArc(GraphicRecord* arc, VertexRecord* near) {
  centre_ = ArcGetCenter(arc);
  if (!centre_) return 0;
  arc_rotation_ = ArcGetRotation(arc);
  closed_ = ArcIsComplete(arc);
  const double cx = VertexGetX(centre_), cy = VertexGetY(centre_);
  auto polar = [&](const VertexRecord* v) {
    const double dx = VertexGetX(v) - cx, dy = VertexGetY(v) - cy;
    return dx == 0 && dy == 0 ? 0.0 : std::atan2(dy, dx);
  };
  if (closed_) {
    pick_ = polar(near);
    // On a closed arc the cuts are offsets from the click, before_ negative and after_ positive.
    // They start a full turn away, so each real crossing comes nearer.
    before_ = -kTwoPi;
    after_ = kTwoPi;
  } else {
    double start = ArcGetStart(arc), end = ArcGetEnd(arc);
    // An ellipse keeps its ends as parameters, while click and crossings are polar angles, so the
    // ends are converted before they are compared.
    if (!ArcIsCircular(arc)) {
      const double major = ArcGetMajor(arc), minor = ArcGetMinor(arc);
      start = PolarOfParameter(start, major, minor);
      end = PolarOfParameter(end, major, minor);
    }
    if (ArcIsFlipped(arc)) std::swap(start, end);
    arc_start_ = start;
    // Positive also handles an arc running through angle 0: start 3pi/2 and end pi/2 give a sweep
    // of pi. On an open arc click and cuts are measured from the start, in the range 0 to
    // arc_sweep_.
    arc_sweep_ = Positive(end - start);
    before_ = 0;
    after_ = arc_sweep_;
    pick_ = Positive(polar(near) - (arc_rotation_ + arc_start_));
  }
  const int32_t count = ForEachIntersection(arc, near, [&](VertexRecord* v) {
    const double t = polar(v);
    if (closed_) {
      // Each crossing of a closed arc lies both behind and ahead of the click. With the click at 0
      // and crossings at pi/2 and pi, before_ becomes -pi and after_ pi/2; the part through 0 goes
      // and pi/2 to pi stays.
      const double back = Positive(pick_ - t), ahead = Positive(t - pick_);
      if (CompareAngles(before_, -back) < 0) before_ = -back;
      if (CompareAngles(after_, ahead) > 0) after_ = ahead;
      return;
    }
    const double a = Positive(t - (arc_rotation_ + arc_start_));
    // With sweep pi, the click at pi/2 and crossings at pi/4 and 3pi/4, the cuts are those two
    // values, and 0 to pi/4 and 3pi/4 to pi remain.
    if (a > pick_) {
      if (CompareAngles(after_, a) > 0) after_ = a;
    } else if (CompareAngles(before_, a) < 0) {
      before_ = a;
    }
  });
  // closed_ serves as a number here: an open arc needs one crossing, a closed one two, since a
  // single cut bounds no piece.
  if (count <= closed_) return 0;

  GraphicRecord* root = DrawingGetRootGraphic(drawing_);
  StartRecord(kTitleTrimArc);
  UndoRecordScope record(drawing_);
  DrawGraphic(arc, 3);
  if (closed_) {
    // The kept part runs from the cut ahead round to the cut behind. The rotation is taken off
    // because ArcPiece passes it separately.
    GraphicRecord* piece = ArcPiece(arc, arc, pick_ + after_ - arc_rotation_, pick_ + before_ - arc_rotation_);
    if (!piece) return 0;
    LinkReplaceSubjectsForAssociates(drawing_, arc);
  } else {
    GraphicRecord* first = nullptr;
    GraphicRecord* second = nullptr;
    // A before_ still at 0 means no cut on that side: the removed part reaches the arc's start and
    // leaves no first piece. The test of after_ against the sweep does the same for the end.
    if (before_ != 0) first = ArcPiece(arc, arc, arc_start_, arc_start_ + before_);
    if (DoubleVsDouble(&after_, &arc_sweep_) != 0)
      second = ArcPiece(arc, first ? first : arc, arc_start_ + after_, arc_start_ + arc_sweep_);
    GraphicRecord* only = first && second ? nullptr : first ? first : second;
    if (only) {
      // The one remaining piece takes the old arc's place and links.
      GraphicSetID(only, GraphicGetID(arc));
      prGraphicSetFlags(only, prGraphicGetFlags(only) | (prGraphicGetFlags(arc) & GRAPHIC_LINK_SUBJECT));
      const uint32_t flags = prGraphicGetFlags(only);
      if (flags & GRAPHIC_LINK_ASSOCIATE) LinkRelinkAssociate(only);
      if (flags & GRAPHIC_LINK_SUBJECT) LinkUpdateAssociates(drawing_, arc, only, 0, root);
    } else {
      // With two pieces neither can stand for the old arc alone, so its id is not passed on.
      LinkReplaceSubjectsForAssociates(drawing_, arc);
    }
  }
  Retire(arc);
  return 1;
}

}  // namespace qv::tools
