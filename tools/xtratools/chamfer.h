// CChamferDragger: the three chamfer tools (tools 0 to 2).  A chamfer cuts
// the corner of two lines, polyline segments or double lines by a straight
// piece given by two distances from the corner, a distance and an angle, or
// a length and an angle; the two values are edit-bar fields kept in
// drawing variables of their own per variant.
#pragma once

#include "corner_dragger.h"
#include "corner_geometry.h"

namespace qv::tools {

extern const char* const kMsgChamferNotPossible;

constexpr int32_t kChamferDistances = 101, kChamferDistanceAngle = 102, kChamferLengthAngle = 103;

// The chamfer's values: distances a and b from the corner, the angle of the
// chamfer to the first line (radians) and its length.
struct ChamferSize {
  int32_t variant = kChamferDistances;
  double a = 1.0, b = 1.0, angle = 0.78539816339744830962, length = 1.0;
};

// The chamfer points of the segments A (far end a1, near end a2) and B (far
// end b1, near end b2), measured from where their lines meet: *pa on A,
// *pb on B.  False when the lines do not meet, a distance is negative or
// not finite, or a chamfer point would lie beyond a far end.
bool ChamferPoints(const ChamferSize& size, const Pt& a1, const Pt& a2, const Pt& b1, const Pt& b2, Pt* pa, Pt* pb);
// Whether both distances of the chamfer on A and B are 0 (the lines just meet).
bool ChamferIsSharp(const Pt& corner, const Pt& pa, const Pt& pb);

class CChamferDragger : public CCornerDragger {
 public:
  explicit CChamferDragger(int32_t variant);
  ~CChamferDragger() override;

  int32_t reset(DrawingRecord* drawing) override;
  int32_t varnumber() override;
  int32_t candragdepressed() override;
  int32_t wantsnextpointfiltered() override;
  int32_t ApplyFieldText(int32_t index, const char* text) override;
  int32_t GetFieldText(int32_t index, CString* text) override;
  int32_t predefined(int32_t index) override;
  int32_t getpromptID() override;
  int32_t getHelpID() override;
  int32_t ExtInquiry(int32_t code) override;

  int32_t CornerAdjacent() override;
  int32_t CornerSkipOne() override;
  int32_t CornerWholePolyline() override;
  int32_t CornerTwoEnds() override;
  int32_t CornerParallel(VertexRecord* reference) override;

  const ChamferSize& size() const { return size_; }

 private:
  // Refuses the corner: the message, the graphics drawn again, result code 2.
  int32_t NotPossible();
  void StartUndo();
  // The corner at vertex `corner` of the polyline between the far ends
  // `far1` and `far2`, its vertices from `first` to `last` replaced by the
  // two chamfer points (one when they meet sharply).
  int32_t ChamferVertex(int32_t first, int32_t last, const Pt& corner, const Pt& far1, const Pt& far2);
  // The two double lines' corner; with `parallel` the piece closing their
  // squared-off ends.
  int32_t DoubleLineTwoEnds(const ParallelEnds* parallel = nullptr);
  // One open double line's first and last segments (each kept -> moving,
  // and their walls' middles) closed by the chamfer as its closing segment.
  int32_t CloseDoubleLine(const Pt kept[2], const Pt moving[2], const Pt mid_kept[2], const Pt mid_moving[2]);
  GraphicRecord* NewPiece(GraphicRecord* like, const Pt& from, const Pt& to, double z);

  ChamferSize size_;
  int32_t loaded_ = 0;
};

}  // namespace qv::tools
