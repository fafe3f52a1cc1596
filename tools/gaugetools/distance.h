// CDistanceDragger: the length of a sum path of typed points or clicked
// graphics, or of one graphic alone, sent to the host after every point in
// the chosen unit and in the paper unit.  Nothing is added to the drawing.
#pragma once

#include "measure.h"
#include "path_hatch.h"

namespace qv::tools {

// The direction of the vector from a to b against the x axis, 0 to 2 pi
// (the angle at a between a + (10, 0, 0) and b); false for a vector of
// 1e-7 or shorter.
bool MeasureDirection(const PathPoint& a, const PathPoint& b, double* radians);

class CDistanceDragger : public CPathHatchDragger {
 public:
  CDistanceDragger();

  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t cancel() override;
  int32_t OnLocalMenuCommand(int32_t first, void* third) override;
  int32_t getpromptID() override;
  int32_t getHelpID() override;
  int32_t getfirstLMIDS() override;
  int32_t getnextLMIDS() override;
  int32_t GetAccTableLength() override;
  int32_t GetLMHelpID(int32_t item) override;
  int32_t MakeRubberLine() override;
  int32_t IsPathClosed() override;
  int32_t FinishPath() override;
  int32_t AfterFinish(int32_t flag) override;

  // Read by the tests.
  double total() const { return total_; }
  int32_t single() const { return single_; }
  GraphicRecord* picked_graphic() const { return pick_; }
  GraphicRecord* previous_graphic() const { return previous_pick_; }
  const MeasureUnits& units() const { return units_; }

 private:
  // The graphic under the point on the drawing's root, null for none.
  GraphicRecord* GraphicUnder(VertexRecord* point);
  // Builds and sends the record; kStatusFailed when it cannot be made.
  int32_t Output();
  void TakePathEndAsPrevious();

  PathPoint previous_;
  // The last segment's start: the point before the last one given, kept
  // for the outputs that follow a unit choice.
  PathPoint segment_start_;
  int32_t single_ = 0;
  GraphicRecord* pick_ = nullptr;
  GraphicRecord* previous_pick_ = nullptr;
  MeasureUnits units_;
  double total_ = 0;
  int32_t record_failed_ = 0;
  int32_t deferred_ = 0;
  int32_t output_due_ = 0;
  int32_t lm_walk_ = 0;
};

}  // namespace qv::tools
