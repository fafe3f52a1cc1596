// The radial copy tools: copies of the Select tool's selection around a
// centre, each turned by a step angle (Radial Copy) or spread evenly over an
// angle (Radial Fit Copy).  Step 7 waits for the centre, step 8 for the
// angle; the copies are made by the copy run the linear tools use.
#pragma once

#include <cstdint>

#include "copy_tools.h"

namespace qv::tools {

class CRadialCopyDragger : public COverSelectTool {
 public:
  explicit CRadialCopyDragger(bool fit = false) : fit_(fit) {}
  ~CRadialCopyDragger() override;
  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  int32_t varnumber() override { return 3; }
  int32_t supportsTemporaryORTHO() override { return 1; }
  int32_t ApplyFieldText(int32_t index, const char* text) override;
  int32_t GetFieldText(int32_t index, CString* text) override;
  int32_t onenter() override;
  int32_t predefined(int32_t index) override;
  int32_t preferstohideprevious() override { return 2; }
  VertexRecord* getORTHOOrigin() override;
  int32_t getpromptID() override { return step_ == 7 ? 402 : fit_ ? 406 : 403; }
  int32_t getHelpID() override { return step_ == 7 ? (fit_ ? 29505 : 29503) : (fit_ ? 29506 : 29504); }
  void draw() override;

  // Read by the tests.
  int32_t count() const { return count_; }
  double angle() const { return angle_; }
  double copy_rotation() const { return rotation_; }
  double start_angle() const { return start_angle_; }
  double radius() const { return radius_; }
  GraphicRecord* circle() const { return circle_; }

 private:
  // The angle between neighbouring copies.
  double PerCopy() const;
  // The copy rotation following the angle, when it was not typed.
  void FollowRotation();
  // The radius line's end at the start angle plus the angle, redrawn.
  void PlaceRadiusEnd();
  int32_t CentreClick(VertexRecord* point, int32_t flags);
  int32_t AngleClick(VertexRecord* point, int32_t flags);
  void DropFeedback();

  bool fit_;
  int32_t count_ = 2;
  int32_t angle_typed_ = 0;
  int32_t rotation_typed_ = 0;
  double reference_[2] = {0, 0};
  double radius_ = 0;
  double angle_ = 3.14159265358979323846;
  double rotation_ = 3.14159265358979323846;
  double start_angle_ = 0;
  VertexRecord* centre_ = nullptr;
  VertexRecord* radius_end_ = nullptr;
  GraphicRecord* circle_ = nullptr;
  GraphicRecord* radius_line_ = nullptr;
  int32_t count_loaded_ = 0;
};

class CFitRadialCopyDragger : public CRadialCopyDragger {
 public:
  CFitRadialCopyDragger() : CRadialCopyDragger(true) {}
};

}  // namespace qv::tools
