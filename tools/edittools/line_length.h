// CLineLengthDragger, the Line Length tool: the user clicks next to a
// segment of a line, polyline, double line, curve or hatch outline; the
// segment's end nearer the click follows the mouse along the segment's
// direction (or takes a typed new length or change of length), and the
// second click replaces the graphic by a copy whose segment has that length.
#pragma once

#include <cstdint>

#include "dragger.h"
#include "modlx40.h"

namespace qv::tools {

class CLineLengthDragger : public CDragger {
 public:
  CLineLengthDragger() = default;
  ~CLineLengthDragger() override;

  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  int32_t varnumber() override { return 2; }
  int32_t wantsnextpointfiltered() override { return step_ == 1 ? 1 : 0; }
  int32_t shiftdown(int32_t) override { return 0; }
  int32_t shiftup(int32_t) override { return 0; }
  int32_t ApplyFieldText(int32_t index, const char* text) override;
  int32_t GetFieldText(int32_t index, CString* text) override;
  int32_t OnLocalMenuCommand(int32_t, void*) override { return 0; }
  int32_t level() override { return 1; }
  int32_t onenter() override;
  int32_t currentcursor() override { return 32512; }
  int32_t predefined(int32_t index) override { return index == 0 ? 1001 : index == 1 ? 1014 : 0; }
  int32_t getpromptID() override { return step_ == 0 ? 400 : 401; }
  int32_t getHelpID() override { return step_ == 0 ? 29262 : 29263; }
  int32_t getfirstLMIDS() override { return 0; }
  int32_t getnextLMIDS() override { return 0; }
  void draw() override;
  void paint() override;
  void erase() override { draw(); }
  int32_t ExtInquiry(int32_t code) override { return code == 15 ? 0 : CDragger::ExtInquiry(code); }

  // Read by the tests.
  double new_length() const { return new_length_; }
  double delta() const { return delta_; }
  double current_length() const { return current_; }
  int32_t segment_index() const { return index_; }
  int32_t near_start() const { return near_start_; }

 private:
  int32_t Pick(VertexRecord* point);
  int32_t Commit(VertexRecord* point);
  // The moving band vertex placed from the new length (erased, moved, drawn).
  void PlaceMovingEnd();
  void DisposeBand();

  GraphicRecord* band_ = nullptr;
  VertexRecord* band_start_ = nullptr;  // the band's own
  VertexRecord* band_end_ = nullptr;
  GraphicRecord* picked_ = nullptr;
  int32_t index_ = -1;
  double current_ = 0, new_length_ = 0, delta_ = 0;
  double angle_ = 0, cos_ = 0, sin_ = 0;
  int32_t near_start_ = 0;
};

}  // namespace qv::tools
