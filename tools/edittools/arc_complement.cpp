// The Arc Complement tool: the arc pick and the replacement of the arc by
// its complement under the undo title "Draw".
#include "arc_complement.h"

#include <cmath>
#include <utility>

#include "frame.h"
#include "modify_pick.h"
#include "replace_graphic.h"
#include "utilities.h"
#include "win/ui.h"

namespace qv::tools {

namespace {

// Replaces a picked arc by the rest of its circle or ellipse. The first click picks and highlights
// the arc; the second, wherever it falls, copies it, exchanges the ends of the copy and inserts
// that after the original, which stays in the tree as not normal for undo. Until the insertion
// succeeds the copy belongs to the tool, and from then on to the drawing.
constexpr int32_t kTitleDraw = 302;

// The polar angle of the ellipse parameter t.
double Polar(double t, double major, double minor) {
  // For radii 2 and 1, t = 45 degrees gives the point (1.414, 0.707), whose polar angle is about
  // 26.6 degrees. On a circle the direction stays the same.
  const double y = minor * std::sin(t), x = major * std::cos(t);
  return x == 0 && y == 0 ? 0.0 : std::atan2(y, x);
}

}  // namespace

CArcComplementDragger::~CArcComplementDragger() { Forget(); }

void CArcComplementDragger::Forget() {
  if (complement_) GraphicDispose(&complement_);
  VertexDispose(&click_);
  VertexDispose(&near_);
}

int32_t CArcComplementDragger::reset(DrawingRecord* drawing) {
  Forget();
  return CDragger::reset(drawing);
}

void CArcComplementDragger::draw() {
  if (step_ == 1 && arc_ && viewport_) GraphicDrawEx2(arc_, nullptr, viewport_, 2, 0);
}

void CArcComplementDragger::erase() {
  if (step_ == 1 && arc_ && viewport_) GraphicDrawEx2(arc_, nullptr, viewport_, 1, 0);
}

int32_t CArcComplementDragger::ondblclk() {
  if (step_ != 1) return 1;
  VertexRecord* origin = VertexNewEx(0, 0, 0);
  if (!origin) return 0xC000;
  // The origin only stands in for a click: at step 1 the coordinates are not used, just the fact
  // that a point came.
  nextpoint(origin, 0);
  VertexDispose(&origin);
  return 1;
}

int32_t CArcComplementDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!drawing_ || !point) return 1;
  if (step_ == 1) return Complement();
  Forget();
  arc_ = nullptr;
  click_ = VertexNewEx(VertexGetX(point), VertexGetY(point), VertexGetZ(point));
  near_ = VertexNewEx(0, 0, 0);
  if (!click_ || !near_ || !PickArcAt(drawing_, click_, near_, &arc_, 1)) {
    Forget();
    return EngineOutOfMemory() ? 0xC000 : 1;
  }
  step_ = 1;
  draw();
  return EngineOutOfMemory() ? 0xC000 : 1;
}

int32_t CArcComplementDragger::Complement() {
  complement_ = GraphicCopyEx(arc_, nullptr, 0, 5);
  VertexRecord* centre = complement_ ? ArcGetCenter(complement_) : nullptr;
  if (!complement_ || !centre) {
    EngineOutOfMemory();
    return 0xC000;
  }
  const double major = ArcGetMajor(complement_), minor = ArcGetMinor(complement_);
  const double rotation = ArcGetRotation(complement_);
  double start = Polar(ArcGetStart(complement_), major, minor);
  double end = Polar(ArcGetEnd(complement_), major, minor);
  // A flipped arc runs clockwise from its start: as a counter-clockwise arc
  // it runs from its end, so its ends are exchanged first.
  if (ArcIsFlipped(complement_)) std::swap(start, end);
  // Passing end before start gives the complement: an arc from 0 to 90 degrees becomes one from 90
  // round to 0, which is 270 degrees. A flipped arc with the same ends covers those 270 degrees,
  // and after the exchange above its complement runs from 0 to 90.
  ArcSetXYRRSERot(complement_, VertexGetX(centre), VertexGetY(centre), 0, major, minor, end, start, rotation);
  if (viewport_) {
    GraphicDrawEx2(arc_, nullptr, viewport_, 1, 0);
    GraphicDrawEx2(arc_, nullptr, viewport_, 3, 0);
  }
  GraphicRecord* copy = complement_;
  StartTitledRecord(drawing_, kTitleDraw);
  {
    UndoRecordScope record(drawing_);
    GraphicSetNormal(arc_, 0);
    if (!GraphicInsert(DrawingGetRootGraphic(drawing_), arc_, copy)) {
      // The original is made normal again, and the copy is still held in complement_, so the next
      // Forget disposes of it.
      GraphicSetNormal(arc_, 1);
      return 0xC000;
    }
    // This must be cleared before the reset at the end, whose Forget would otherwise dispose of a
    // graphic that is now in the tree.
    complement_ = nullptr;
    UndoEngineAddGraphic(drawing_, arc_);
    UndoEngineAddGraphic(drawing_, copy);
    if (viewport_) GraphicDrawEx2(copy, nullptr, viewport_, 1, 0);
    ArcUpdateLinkVertices(copy);
    // Only the subject bit is taken from the old arc; the copy keeps its other flags. The link
    // calls below depend on the result.
    prGraphicSetFlags(copy, (prGraphicGetFlags(copy) & ~static_cast<uint32_t>(GRAPHIC_LINK_SUBJECT)) |
                                (prGraphicGetFlags(arc_) & GRAPHIC_LINK_SUBJECT));
    GraphicSetID(copy, GraphicGetID(arc_));
    const uint32_t flags = prGraphicGetFlags(copy);
    if (flags & GRAPHIC_LINK_ASSOCIATE) LinkRelinkAssociate(copy);
    if (flags & GRAPHIC_LINK_SUBJECT) LinkUpdateAssociates(drawing_, arc_, copy, 0, DrawingGetRootGraphic(drawing_));
  }
  arc_ = nullptr;
  EngineOutOfMemory();
  return reset(nullptr);
}

}  // namespace qv::tools
