// Circles and arcs tangent to a picked line or arc: the click next to the
// line or arc gives the tangency point, the circle grows along the normal
// there (resize step), then slides along the line or arc keeping its radius
// (position step); the arc tools then take a start and an end angle.
#pragma once

#include "arc_tools.h"

namespace qv::tools {

// What the two tangent circles share: the pick state, the resize step and
// the edit-bar entries that keep the tangency point.
class CTangentCircleDragger : public CCircleCenterAndPointDragger {
 public:
  ~CTangentCircleDragger() override;

  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  int32_t wantsnextpointfiltered() override;
  int32_t ApplyFieldText(int32_t index, const char* text) override;

  VertexRecord* tangency() const { return tangency_; }
  GraphicRecord* picked() const { return picked_; }

 protected:
  // The kind of the scratch graphic the pick fills (11 line, 2 arc).
  virtual uint8_t PickedKind() = 0;
  virtual int32_t PickGraphic(VertexRecord* click) = 0;
  // The unit normal at the tangency point right after the pick; false when degenerate.
  virtual bool NormalAtPick(double* nx, double* ny) = 0;
  // The step-1 click: the step advances.
  virtual void ResizeDone() { step_ = 2; }
  // The position step's drag.
  virtual int32_t Position(VertexRecord* point) = 0;
  // The unit normal and the line a·x + b·y + c = 0 of the tangent at the
  // tangency point, for the typed sizes; false when degenerate.
  virtual bool TangentAtTangency(double* a, double* b, double* c) = 0;

  // The step-0 click; 1 on a miss or degenerate pick, 0xC000 out of memory.
  int32_t PickAt(VertexRecord* click);
  // A typed radius (0) or circumference (1) stored: 4, or 0 when refused.
  int32_t TakeSize(int32_t index, double value);
  // The centre moved to the stored radius with the tangency point kept; false when degenerate.
  bool CentreForRadius();
  // The circle on the cursor's side of the tangent line through `foot`.
  void PlaceBeside(double fx, double fy, double a, double b, double c, const VertexRecord* cursor);
  void DisposePick();

  GraphicRecord* picked_ = nullptr;
  VertexRecord* normal_point_ = nullptr;
  VertexRecord* tangency_ = nullptr;
  VertexRecord* cursor_ = nullptr;
};

class CCircleTanToLineDragger : public CTangentCircleDragger {
 public:
  int32_t candragdepressed() override;
  int32_t supportsTemporaryORTHO() override;
  VertexRecord* getORTHOOrigin() override;
  int32_t getpromptID() override;
  int32_t getHelpID() override;

  bool unlimited() const { return unlimited_ != 0; }

 protected:
  uint8_t PickedKind() override { return GRAPHIC_KIND_VERTEX; }
  int32_t PickGraphic(VertexRecord* click) override;
  bool NormalAtPick(double* nx, double* ny) override;
  int32_t Position(VertexRecord* point) override;
  bool TangentAtTangency(double* a, double* b, double* c) override;

  double a_ = 0, b_ = 0, c_ = 0;
  int32_t unlimited_ = 0;
};

class CCircleTanToArcDragger : public CTangentCircleDragger {
 public:
  int32_t candragdepressed() override;
  int32_t supportsTemporaryORTHO() override;
  VertexRecord* getORTHOOrigin() override;
  int32_t getpromptID() override;
  int32_t getHelpID() override;

 protected:
  uint8_t PickedKind() override { return GRAPHIC_KIND_ARC; }
  int32_t PickGraphic(VertexRecord* click) override;
  bool NormalAtPick(double* nx, double* ny) override;
  void ResizeDone() override;
  int32_t Position(VertexRecord* point) override;
  bool TangentAtTangency(double* a, double* b, double* c) override;
};

// The two angle steps and the arc fields added to a tangent circle tool.
template <class Circle>
class CTangentArc : public Circle {
 public:
  ~CTangentArc() override { aux_.Dispose(); }

  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  int32_t varnumber() override { return 5; }
  int32_t ApplyFieldText(int32_t index, const char* text) override;
  int32_t GetFieldText(int32_t index, CString* text) override;
  int32_t predefined(int32_t index) override;
  int32_t onenter() override;
  void draw() override;

  const ArcAngles& angles() const { return arc_; }
  GraphicRecord* auxiliary_line() const { return aux_.line(); }

 protected:
  // Arc Tan to Line takes any arc length and updates the length of a typed
  // end angle at every step; Arc Tan to Arc keeps the arc length on reset.
  virtual bool TakesAnyLength() = 0;
  bool AuxiliaryShown() const { return this->step_ >= 3 && this->drawing_; }
  int32_t ReshapeArc();

  ArcAngles arc_;
  AuxiliaryLine aux_;
};

class CArcTanToLineDragger : public CTangentArc<CCircleTanToLineDragger> {
 public:
  int32_t candragdepressed() override;
  int32_t supportsTemporaryORTHO() override;
  VertexRecord* getORTHOOrigin() override;
  int32_t getpromptID() override;
  int32_t getHelpID() override;

 protected:
  bool TakesAnyLength() override { return true; }
};

class CArcTanToArcDragger : public CTangentArc<CCircleTanToArcDragger> {
 public:
  int32_t candragdepressed() override;
  int32_t supportsTemporaryORTHO() override;
  VertexRecord* getORTHOOrigin() override;
  int32_t getpromptID() override;
  int32_t getHelpID() override;

 protected:
  bool TakesAnyLength() override { return false; }
};

}  // namespace qv::tools
