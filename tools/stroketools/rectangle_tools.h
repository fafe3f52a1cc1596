// The rectangle tools: an axis-parallel rectangle from two opposite
// corners, and a rotated rectangle from a base side (first and second
// corner) and a height at right angles to it.  Both are closed five-vertex
// outlines, the fifth vertex repeating the first.
#pragma once

#include "shape_tool.h"

namespace qv::tools {

class CLineRectangleDragger : public CLineDragger {
 public:
  explicit CLineRectangleDragger(const ShapeToolDescriptor& descriptor);
  ~CLineRectangleDragger() override;

  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  int32_t ApplyFieldText(int32_t index, const char* text) override;
  int32_t GetFieldText(int32_t index, CString* text) override;
  int32_t onenter() override;
  int32_t predefined(int32_t index) override;
  void draw() override;
  void paint() override;
  void erase() override;

  double width() const { return width_; }
  double height() const { return height_; }

 private:
  // Corners 1 to 3 from corner 0, the size and the signs.
  void Outline(int sx, int sy);

  double width_ = 0;
  double height_ = 0;
  VertexRecord* corners_[4] = {};
};

class CLineRotatedRectangleDragger : public CShapeDragger {
 public:
  explicit CLineRotatedRectangleDragger(const ShapeToolDescriptor& descriptor);

  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  int32_t varnumber() override;
  int32_t supportsTemporaryORTHO() override;
  int32_t ApplyFieldText(int32_t index, const char* text) override;
  int32_t GetFieldText(int32_t index, CString* text) override;
  int32_t onenter() override;
  int32_t predefined(int32_t index) override;
  VertexRecord* getORTHOOrigin() override;
  int32_t CanFinishOnEnter() override;

  double width() const { return width_; }
  double angle() const { return angle_; }
  double height() const { return height_; }

 protected:
  bool BandShown() override { return corners_[1] != nullptr; }

 private:
  // The signed height of a point: its distance from the base line, positive on the side of n.
  double SignedHeight(double x, double y) const;
  // The side of the outline drawn now (1 or -1).
  int Side() const;
  // Corners 1 to 3 (those that exist) for the signed height h.
  void Outline(double h, bool far_side);
  // Appends corners 2 and 3 at height h and the closing vertex.
  bool CloseOutline(double h);

  double width_ = 0;
  double angle_ = 0;
  double height_ = 0;
  VertexRecord* corners_[4] = {};
};

}  // namespace qv::tools
