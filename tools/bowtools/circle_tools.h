// The circle tools by points: centre and point, two points of a diameter,
// three points on the circle.  Each shows the circle as the XOR rubber band
// of its temporary arc graphic and commits it with the tool's tooltip as
// undo title.  They are the bases of the arc, tangent and construction
// tools of this plug-in, so their fields are open to those.
#pragma once

#include "graphic_dragger.h"

namespace qv::tools {

constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr double kPiValue = 3.14159265358979323846264338327950;

// The largest double, which the engine's length texts show as "Indeterminate".
constexpr double kIndeterminateLength = 1.7976931348623157e308;

// Erases the rubber band, sets the temporary graphic as the circle and
// draws it again: 0, or 0xC000 when the engine ran out of memory.
int32_t ReshapeCircle(CGraphicDragger* d, double x, double y, double radius);
// After the commit by Enter: a refused add leaves the rubber band hidden,
// so it is shown again; the answer stays.
int32_t ShownAgainWhenRefused(CGraphicDragger* d, int32_t answer);
// A typed length or angle the tools can take: finite and not "Indeterminate".
bool UsableValue(double value);
// Whether a typed value equals the one held, as the engine compares doubles
// (a text read back from a field differs from its value in the last bits).
bool SameValue(double typed, double held);
// atan2 of the difference, 0 when both parts are 0.
double DirectionOf(double dx, double dy);

class CCircleCenterAndPointDragger : public CGraphicDragger {
 public:
  CCircleCenterAndPointDragger();

  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  int32_t varnumber() override;
  int32_t candragdepressed() override;
  int32_t ApplyFieldText(int32_t index, const char* text) override;
  int32_t GetFieldText(int32_t index, CString* text) override;
  int32_t predefined(int32_t index) override;
  VertexRecord* getORTHOOrigin() override;
  int32_t getpromptID() override;
  int32_t getHelpID() override;
  void draw() override;
  const TreeDescriptor* GetDefaultTreeDescriptor() override;
  int32_t onenter() override;
  int32_t CanFinishOnEnter() override;

  double radius() const { return radius_; }
  double circumference() const { return circumference_; }
  double center_x() const { return center_x_; }
  double center_y() const { return center_y_; }

 protected:
  // Field ids shown for radius and circumference (the construction circle's differ).
  virtual int32_t RadiusFieldId() { return 1050; }
  virtual int32_t CircumferenceFieldId() { return 1052; }

  double center_x_ = 0, center_y_ = 0;
  double radius_ = 0, circumference_ = 0;
};

class CCircleDoublePointDragger : public CGraphicDragger {
 public:
  CCircleDoublePointDragger();
  ~CCircleDoublePointDragger() override;

  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  int32_t varnumber() override;
  int32_t candragdepressed() override;
  int32_t supportsTemporaryORTHO() override;
  int32_t ApplyFieldText(int32_t index, const char* text) override;
  int32_t GetFieldText(int32_t index, CString* text) override;
  int32_t predefined(int32_t index) override;
  VertexRecord* getORTHOOrigin() override;
  int32_t getpromptID() override;
  int32_t getHelpID() override;
  void draw() override;
  const TreeDescriptor* GetDefaultTreeDescriptor() override;
  int32_t onenter() override;
  int32_t CanFinishOnEnter() override;

  double diameter() const { return diameter_; }
  double circumference() const { return circumference_; }
  double angle() const { return angle_; }

 protected:
  virtual int32_t DiameterFieldId() { return 1051; }
  virtual int32_t CircumferenceFieldId() { return 1052; }
  virtual int32_t AngleFieldId() { return 1002; }
  // The centre from the first point, the diameter and its angle, set and redrawn.
  int32_t PlaceOnDiameter();

  double first_x_ = 0, first_y_ = 0;
  double center_x_ = 0, center_y_ = 0;
  VertexRecord* first_ = nullptr;
  double diameter_ = 0, circumference_ = 0, angle_ = 0;
};

class CCircleTriplePointDragger : public CGraphicDragger {
 public:
  CCircleTriplePointDragger();

  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  int32_t varnumber() override;
  int32_t getpromptID() override;
  int32_t getHelpID() override;
  void draw() override;
  const TreeDescriptor* GetDefaultTreeDescriptor() override;
  int32_t onenter() override;
  int32_t CanFinishOnEnter() override;

  double radius() const { return radius_; }

 protected:
  // The second click kept (step 2 follows); 0x1000.
  int32_t TakeSecondPoint(double x, double y);
  // The third click: the circle through the three points, closed; 0 or 0xC000.
  int32_t PlaceThirdPoint(VertexRecord* point);

  double first_x_ = 0, first_y_ = 0;
  double second_x_ = 0, second_y_ = 0;
  double radius_ = 0;
};

}  // namespace qv::tools
