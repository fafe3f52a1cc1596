// CAreaDragger: the area a boundary path encloses, shown as a fill preview
// outside the drawing's tree and sent to the host in the chosen unit
// squared and in the paper unit.  Nothing is added to the drawing.
#pragma once

#include <string>

#include "measure.h"
#include "path_hatch.h"

namespace qv::tools {

// A length text turned into a squared one: " Square " before the text's
// last word ("12.5 mm" -> "12.5  Square mm", "4" -> " Square 4").
std::string SquaredUnitText(const std::string& length_text);

// The unit items of the area tool's local menu (no feet-inch items).
constexpr int kAreaUnitCount = 7;
extern const int32_t kAreaUnitIds[kAreaUnitCount];

class CAreaDragger : public CPathHatchDragger {
 public:
  CAreaDragger();
  ~CAreaDragger() override;

  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t cancel() override;
  CDragger* byebye() override;
  int32_t OnLocalMenuCommand(int32_t first, void* third) override;
  int32_t getHelpID() override;
  int32_t getfirstLMIDS() override;
  int32_t getnextLMIDS() override;
  int32_t GetAccTableLength() override;
  int32_t GetLMHelpID(int32_t item) override;
  void draw() override;
  int32_t MakeRubberLine() override;
  int32_t FinishPath() override;
  int32_t AfterFinish(int32_t flag) override;

  // Read by the tests.
  double area() const { return area_; }
  GraphicRecord* preview() const { return added_; }
  const MeasureUnits& units() const { return units_; }

 private:
  // Erases and disposes the fill preview.
  void DropPreview();
  // The signed fan sum of the path's pieces from its start.
  double PathArea();
  // Builds and sends the record: 0, 0x8000 (no unit, world text failed)
  // or kStatusFailed (no record).
  int32_t Output();

  double area_ = 0;
  MeasureUnits units_;
  int32_t record_failed_ = 0;
  int32_t lm_walk_ = 0;
};

}  // namespace qv::tools
