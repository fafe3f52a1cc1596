// CFilletDragger: the fillet tool (tool 6).  The radius is an edit-bar
// field kept in the drawing variable $FILLETRAD; the corner operations
// trim or extend the two picked lines to the tangent points of an arc of
// that radius and add the arc: two lines or polyline ends, the corner at a
// polyline vertex, a corner across one skipped segment, every corner of a
// polyline, parallel lines (a half circle) and double lines (both walls
// rounded concentrically, with their cut lines and the fill of a filled
// corner rebuilt).
#pragma once

#include <initializer_list>

#include "corner_dragger.h"
#include "corner_geometry.h"

namespace qv::tools {

constexpr uint16_t kVarFilletRadius = 20502;

extern const char* const kMsgRadiusTooSmall;

// The fillet arc between two segments (far end a1, near end a2 moved to
// its tangent point; likewise b1, b2).  With r > 0 *arc gets a new arc of
// the style source's styles, flags and matrix; with r = 0 none is made and
// the segments meet.  False when there is no fillet (nothing moved).
bool FilletArcBetween(double r, const VertexRecord* a1, VertexRecord* a2, const VertexRecord* b1, VertexRecord* b2,
                      GraphicRecord** arc, GraphicRecord* style);
// A new arc of the solution, styled after the source; null when it cannot be made.
GraphicRecord* NewFilletArc(const Pt& centre, double r, double start, double end, GraphicRecord* style);

// The two walls of the double-line segment P->Q: Q + L·n, Q − R·n,
// P + L·n, P − R·n (n the left normal, L and R the wall offsets of the
// alignment); each output only when wanted.  False below length 1e-7.
bool DoubleLineSides(double half_width, int32_t alignment, const Pt& p, const Pt& q, Pt* q_left, Pt* q_right,
                     Pt* p_left, Pt* p_right);

// One side of a double-line segment, kept end to moving end.
struct SideLine {
  Pt kept, moving;
};
// The sides of the segment kept -> moving of a double line (first the side
// on the left of kept -> moving).  False when degenerate.
bool SegmentSides(double half_width, int32_t alignment, const Pt& kept, const Pt& moving, bool reversed,
                  SideLine* left, SideLine* right);

// The double-line fillet: the sides of A (kept a1, moving a2) and B filleted
// pair by pair, concentric around the centre fillet.  The arcs (null for a
// sharp pair), and each segment's cut points (on its left, then right side).
struct DoubleLineCorner {
  GraphicRecord* arcs[2] = {nullptr, nullptr};
  Pt cut_a[2], cut_b[2];
  Pt sharp[2];  // where each side pair meets without an arc
};
bool DoubleLineFillet(double r, const Pt& a1, const Pt& a2, double wa, int32_t aligna, bool reva, const Pt& b1,
                      const Pt& b2, double wb, int32_t alignb, bool revb, GraphicRecord* style, DoubleLineCorner* out);

// Free vertices at two cut points.
struct CutPair {
  VertexRecord* v[2];
  CutPair(const Pt& a, const Pt& b);
  ~CutPair();
  CutPair(const CutPair&) = delete;
  CutPair& operator=(const CutPair&) = delete;
  bool ok() const { return v[0] && v[1]; }
};
// Whether the double line has its cut line at the vertex.
bool HasCutAt(GraphicRecord* dline, VertexRecord* end);
// A double-line piece in the drawing with the double line's styles, flags,
// matrix and caps, the given half width and alignment, and no vertices;
// null when it cannot be made.
GraphicRecord* NewDoubleLinePieceIn(DrawingRecord* drawing, GraphicRecord* like, double half_width,
                                    uint16_t alignment);

class CFilletDragger : public CCornerDragger {
 public:
  CFilletDragger();
  ~CFilletDragger() override;

  int32_t reset(DrawingRecord* drawing) override;
  int32_t varnumber() override;
  int32_t candragdepressed() override;
  int32_t ApplyFieldText(int32_t index, const char* text) override;
  int32_t GetFieldText(int32_t index, CString* text) override;
  int32_t onenter() override;
  int32_t predefined(int32_t index) override;
  int32_t getpromptID() override;
  int32_t getHelpID() override;
  int32_t ExtInquiry(int32_t code) override;

  int32_t CornerAdjacent() override;
  int32_t CornerSkipOne() override;
  int32_t CornerWholePolyline() override;
  int32_t CornerTwoEnds() override;
  int32_t CornerParallel(VertexRecord* reference) override;
  int32_t CornerArcArc() override;
  int32_t CornerArcLine() override;

  // The corner patch of filled double lines (see the source); null when
  // none is wanted or it cannot be made.
  // With one arc, `corner` is where the sides of the other pair meet.
  GraphicRecord* BuildCornerPatch(GraphicRecord* arc1, GraphicRecord* arc2, GraphicRecord* dline1,
                                  GraphicRecord* dline2, const Pt* corner = nullptr);

  double radius() const { return radius_; }

 protected:
  // The polyline's corner at vertex i + 1 between (i, i+1) and (i+2, i+1) on
  // its copy, inside the open undo record; 1 done.
  int32_t FilletAtVertex(GraphicRecord* old, GraphicRecord* copy, int32_t i);
  int32_t DoubleLineTwoEnds();
  int32_t DoubleLineAdjacent();
  int32_t DoubleLineWhole(GraphicRecord* old);
  int32_t DoubleLineParallel(const int32_t s1[2], const int32_t s2[2], const Pt& m1, const Pt& m2);
  // A double-line piece of the picked double line from p to q (its width,
  // alignment, styles, flags and matrix); null when it cannot be made.
  GraphicRecord* NewDoubleLinePiece(GraphicRecord* like, double half_width, uint16_t alignment);
  // The patch added after `after` and recorded; nothing when none is wanted.
  void AddCornerPatch(GraphicRecord* after, const DoubleLineCorner& corner, GraphicRecord* d1, GraphicRecord* d2);
  // Takes a failed edit back: the parts made so far out and freed, the old
  // graphics normal again and drawn, the message shown.  Answers 1.
  int32_t Undone(std::initializer_list<GraphicRecord*> made, std::initializer_list<GraphicRecord*> old);
  void StartUndo();
  // Both picked graphics replaced by copies (one copy when both picks are
  // on one graphic); false when a copy cannot be made.
  bool CopyPicks(GraphicRecord** c1, GraphicRecord** c2);
  GraphicRecord* InsertAfter(GraphicRecord* after, GraphicRecord* graphic);

  double radius_ = 1.0;
  int32_t radius_loaded_ = 0;
};

}  // namespace qv::tools
