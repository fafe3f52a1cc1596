// The arc tools by centre and points: Arc Center and Radius (centre,
// radius, start angle, end angle), Concentric Arcs (the same, again and
// again around one centre) and Double Point Arc (the ends of a diameter,
// then the two angles), with the auxiliary angle line and the angle fields
// every arc tool of the plug-in shares.
#pragma once

#include "circle_tools.h"

namespace qv::tools {

// The dashed line from an arc's centre to the cursor while its angles are
// given; drawn in XOR with the rubber band.
class AuxiliaryLine {
 public:
  AuxiliaryLine() = default;
  ~AuxiliaryLine() { Dispose(); }
  AuxiliaryLine(const AuxiliaryLine&) = delete;
  AuxiliaryLine& operator=(const AuxiliaryLine&) = delete;

  // Made when absent: kind 11, the matrix of `like`, line style
  // "$AUXILIARY", from (x0, y0) with its moving vertex at (x1, y1).  False
  // when it cannot be made (nothing left behind).
  bool Make(GraphicRecord* like, DrawingRecord* drawing, double x0, double y0, double x1, double y1);
  void Draw(Viewport* viewport);
  // The moving vertex to (x, y); with `shown` the line is erased first and drawn again.
  void Move(Viewport* viewport, double x, double y, bool shown);
  void Dispose();
  // Erased when `shown` (drawn again in XOR), then disposed.
  void Drop(Viewport* viewport, bool shown);
  bool exists() const { return line_ != nullptr; }
  GraphicRecord* line() const { return line_; }

 private:
  GraphicRecord* line_ = nullptr;
  VertexRecord* moving_ = nullptr;
};

// The angle fields of an arc tool (radians, counter-clockwise).
struct ArcAngles {
  double start = 0, end = 0, length = 0;
};

// What the arc tools share, on their own fields: the start-angle and
// end-angle drags and the commit of an arc by click.
// The start angle follows the cursor around the centre; 1 when unchanged or locked, else 4.
int32_t DragStartAngle(ArcAngles& arc, AuxiliaryLine& aux, bool locked, int32_t* changed, double cx, double cy,
                       const VertexRecord* point, Viewport* viewport);
// The end angle follows the cursor: the arc is set again and its length is
// `length_radius` times the drawn sweep.  1, 4, or 0xC000.
int32_t DragEndAngle(CGraphicDragger* tool, ArcAngles& arc, AuxiliaryLine& aux, bool locked, int32_t* changed_end,
                     int32_t* changed_length, double cx, double cy, double radius, double length_radius,
                     const VertexRecord* point, DrawingRecord* drawing, Viewport* viewport);

// The click at the end-angle step: the arc (closed when its angles are
// equal) added under the root with the drawing's default style tree and its
// undo record; the reset's answer, or 0xC000 with the step kept.
int32_t CommitArcByClick(CGraphicDragger* tool, AuxiliaryLine& aux, const ArcAngles& arc, double cx, double cy,
                         double radius, DrawingRecord* drawing);

class CArcCenterAndPointDragger : public CCircleCenterAndPointDragger {
 public:
  CArcCenterAndPointDragger();
  ~CArcCenterAndPointDragger() override;

  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  int32_t varnumber() override;
  int32_t supportsTemporaryORTHO() override;
  int32_t ApplyFieldText(int32_t index, const char* text) override;
  int32_t GetFieldText(int32_t index, CString* text) override;
  int32_t predefined(int32_t index) override;
  int32_t onenter() override;
  int32_t getpromptID() override;
  int32_t getHelpID() override;
  void draw() override;

  const ArcAngles& angles() const { return arc_; }
  GraphicRecord* auxiliary_line() const { return aux_.line(); }

 protected:
  // The arc from the fields into the temporary graphic, redrawn; 0 or 0xC000.
  int32_t ReshapeArc(double radius);
  // The auxiliary line is on screen from the start-angle step on.
  bool AuxiliaryShown() const { return step_ >= 2 && drawing_; }
  virtual int32_t FirstHelpId() { return 29188; }

  ArcAngles arc_;
  AuxiliaryLine aux_;
};

class CArcConcentricDragger : public CArcCenterAndPointDragger {
 public:
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t cancel() override;
  int32_t OnLocalMenuCommand(int32_t first, void* third) override;
  int32_t onenter() override;
  int32_t onctrlenter() override;
  int32_t getfirstLMIDS() override;
  int32_t getnextLMIDS() override;
  int32_t GetAccTableLength() override;
  int32_t GetLMHelpID(int32_t item) override;

 protected:
  int32_t FirstHelpId() override { return 29192; }
  // The next arc around the same centre at step 1; 1, or 0xC000.
  int32_t StartNextArc();
};

class CArcDoublePointDragger : public CCircleDoublePointDragger {
 public:
  CArcDoublePointDragger();
  ~CArcDoublePointDragger() override;

  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  int32_t varnumber() override;
  int32_t ApplyFieldText(int32_t index, const char* text) override;
  int32_t GetFieldText(int32_t index, CString* text) override;
  int32_t predefined(int32_t index) override;
  int32_t onenter() override;
  int32_t getpromptID() override;
  int32_t getHelpID() override;
  void draw() override;

  const ArcAngles& angles() const { return arc_; }

 protected:
  int32_t ReshapeArc();
  bool AuxiliaryShown() const { return step_ >= 2 && drawing_; }

  ArcAngles arc_;
  AuxiliaryLine aux_;
};

}  // namespace qv::tools
