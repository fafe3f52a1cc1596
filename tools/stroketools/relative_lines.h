// Lines placed against a picked straight segment: the perpendicular slides
// along it and then takes its length, the parallel takes a distance and a
// length, optionally keeping the picked segment's length.
#pragma once

#include "shape_tool.h"

namespace qv::tools {

class CLinePerpendicularDragger : public CShapeDragger {
 public:
  explicit CLinePerpendicularDragger(const ShapeToolDescriptor& descriptor);

  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  int32_t varnumber() override;
  int32_t candragdepressed() override;
  int32_t wantsnextpointfiltered() override;
  int32_t ApplyFieldText(int32_t index, const char* text) override;
  int32_t GetFieldText(int32_t index, CString* text) override;
  int32_t OnLocalMenuCommand(int32_t first, void* third) override;
  int32_t onenter() override;
  int32_t predefined(int32_t index) override;
  int32_t getfirstLMIDS() override;
  int32_t getnextLMIDS() override;
  int32_t CanFinishOnEnter() override;

  double length() const { return length_; }
  bool limited() const { return limit_ != 0; }

 protected:
  bool BandShown() override { return end_ != nullptr; }

 private:
  // 1 picked, 0 nothing to build on, -1 failure.
  int32_t Pick(VertexRecord* point);
  double AlongOf(double x, double y) const { return (x - ox_) * cos_ + (y - oy_) * sin_; }
  double AcrossOf(double x, double y) const { return (y - oy_) * cos_ - (x - ox_) * sin_; }
  double Clamped(double t) const;
  // Foot at t, end at the length on the side of s.
  void Place(double t, double s);

  VertexRecord* foot_ = nullptr;
  VertexRecord* end_ = nullptr;
  double length_ = 0;
  double picked_angle_ = 1.5707963267948966;
  double ox_ = 0, oy_ = 0;
  double cos_ = 0, sin_ = 1;
  int32_t limit_ = 0;
  int32_t unlimited_ = 0;
  double segment_length_ = 0;
  double foot_t_ = 0;
};

class CLineParallelDragger : public CShapeDragger {
 public:
  explicit CLineParallelDragger(const ShapeToolDescriptor& descriptor);
  ~CLineParallelDragger() override;

  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  int32_t varnumber() override;
  int32_t candragdepressed() override;
  int32_t wantsnextpointfiltered() override;
  int32_t ApplyFieldText(int32_t index, const char* text) override;
  int32_t OnFieldLocked(int32_t index) override;
  int32_t OnFieldUnlocked(int32_t index) override;
  int32_t GetFieldText(int32_t index, CString* text) override;
  int32_t OnLocalMenuCommand(int32_t first, void* third) override;
  int32_t onenter() override;
  int32_t predefined(int32_t index) override;
  int32_t getfirstLMIDS() override;
  int32_t getnextLMIDS() override;
  int32_t CanFinishOnEnter() override;

  double length() const { return length_; }
  double distance() const { return distance_; }
  bool keep_length() const { return keep_ != 0; }

 protected:
  bool BandShown() override { return b_ != nullptr; }

 private:
  int32_t Pick(VertexRecord* point);
  VertexRecord* Moving() const { return near_second_ ? b_ : a_; }
  VertexRecord* Fixed() const { return near_second_ ? a_ : b_; }
  // The moving end at the length from the fixed one.
  void PlaceMoving();
  // The offset of a signed distance, or of the locked distance on the side of s.
  void Offset(double s, double* x, double* y) const;
  void SetDirection(double c, double s);

  VertexRecord* a_ = nullptr;
  VertexRecord* b_ = nullptr;
  VertexRecord* anchor_ = nullptr;
  double length_ = 0;
  double angle_ = 0;
  double cos_ = 1, sin_ = 0;
  double distance_ = 0;
  double picked_length_ = 0;
  double picked_angle_ = 0;
  int32_t near_second_ = 0;
  int32_t keep_ = 1;
};

// The question a typed length meets while Keep Length is on.
constexpr const char* kKeepLengthQuestion = "You have Keep Length checked. Do you want to uncheck it?";

}  // namespace qv::tools
