// Mirror Copy and Vector Copy: one copy of each selected graphic, mirrored
// in a line through two points or shifted by a vector (two points, or a
// typed length and angle), in one undo record; the selection itself stays
// as it is.  Step 0 waits for the first point, step 1 for the second.
#pragma once

#include <cstdint>

#include "copy_tools.h"

namespace qv::tools {

// The infinite line through (x0, y0) with the direction (c, s) clipped to
// the viewport's world window: its two vertices set (their z kept).
void SpanLineAcrossView(Viewport* viewport, double x0, double y0, double c, double s, VertexRecord* start,
                        VertexRecord* end);

// A tool whose feedback is a line through its first point across the view
// at the angle of field 0 (Mirror Copy, Align Line); the second point (or
// Enter at the line's end) is the operation.
class CViewLineTool : public COverSelectTool {
 public:
  ~CViewLineTool() override;
  int32_t varnumber() override { return 1; }
  int32_t GetFieldText(int32_t index, CString* text) override;
  int32_t onenter() override;
  int32_t predefined(int32_t index) override { return index == 0 ? 1002 : 0; }
  VertexRecord* getORTHOOrigin() override { return first_vertex_; }
  void draw() override;

  double line_angle() const { return angle_; }

 protected:
  // A new line of two vertices at the point, the first point there; false when it cannot be made.
  bool NewLine(const VertexRecord* point);
  void DropLine();
  // The line erased, turned to the angle and drawn again.
  void SetAngle(double a);
  // In step 1 with field 0 unlocked the angle follows the point (5), else 1.
  int32_t FollowPoint(const VertexRecord* point);
  double first_[2] = {0, 0};
  double direction_[2] = {1, 0};
  double angle_ = 0;
  VertexRecord* line_start_ = nullptr;
  VertexRecord* line_end_ = nullptr;
  VertexRecord* first_vertex_ = nullptr;  // owned
  GraphicRecord* line_ = nullptr;
};

class CMirrorCopyDragger : public CViewLineTool {
 public:
  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  int32_t supportsTemporaryORTHO() override { return step_ > 0 ? 1 : 0; }
  int32_t ApplyFieldText(int32_t index, const char* text) override;
  int32_t getpromptID() override { return step_ == 0 ? 407 : 408; }
  int32_t getHelpID() override { return step_ == 0 ? 29507 : 29508; }

  double mirror_angle() const { return angle_; }
};

class CVectorCopyDragger : public COverSelectTool {
 public:
  ~CVectorCopyDragger() override;
  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  int32_t varnumber() override { return 2; }
  int32_t supportsTemporaryORTHO() override { return step_ > 0 ? 1 : 0; }
  int32_t ApplyFieldText(int32_t index, const char* text) override;
  int32_t GetFieldText(int32_t index, CString* text) override;
  int32_t onenter() override;
  int32_t predefined(int32_t index) override { return index == 0 ? 1001 : index == 1 ? 1002 : 0; }
  VertexRecord* getORTHOOrigin() override { return arrow_ ? arrow_vertices_[0] : nullptr; }
  int32_t getpromptID() override { return step_ == 0 ? 411 : 412; }
  int32_t getHelpID() override { return step_ == 0 ? 29509 : 29510; }
  void draw() override;

  double length() const { return length_; }
  double angle() const { return angle_; }
  GraphicRecord* arrow() const { return arrow_; }

 private:
  // Middle and end of the arrow from the start, the length and the direction.
  void PlaceArrow();
  void DropArrow();
  double start_[2] = {0, 0};
  double length_ = 0;
  double direction_[2] = {1, 0};
  double angle_ = 0;
  VertexRecord* arrow_vertices_[6] = {};
  GraphicRecord* arrow_ = nullptr;
};

}  // namespace qv::tools
