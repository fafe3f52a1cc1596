// Lines tangent to arcs, circles and ellipses: at a point of the arc
// (centred on it, then slid along the arc), from a point to an arc, from an
// arc through the pointer, and common to two arcs.
#pragma once

#include "shape_tool.h"

namespace qv::tools {

class CLineTanArcPointDragger : public CShapeDragger {
 public:
  explicit CLineTanArcPointDragger(const ShapeToolDescriptor& descriptor);
  ~CLineTanArcPointDragger() override;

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
  VertexRecord* getORTHOOrigin() override;
  void draw() override;
  void paint() override;
  void erase() override;
  int32_t CanFinishOnEnter() override;

  double length() const { return length_; }
  double angle() const { return angle_; }
  VertexRecord* tangent_point() const { return t_; }

 private:
  // 1 picked, 0 not (result code 2, or 1 for no memory).
  int32_t Pick(VertexRecord* point);
  // The step-1 placement: the line's half through the pointer's projection.
  int32_t Stretch(VertexRecord* point);
  // The line centred on T with the current length.
  void Centre();
  double Direction(double x, double y) const;

  GraphicRecord* guide_ = nullptr;
  VertexRecord* guide_end_ = nullptr;
  GraphicRecord* arc_ = nullptr;
  VertexRecord* t_ = nullptr;
  VertexRecord* a_ = nullptr;
  VertexRecord* b_ = nullptr;
  VertexRecord* centre_ = nullptr;
  double la_ = 0, lb_ = 0, lc_ = 0;
  double length_ = 0;
  VertexRecord* pick_ = nullptr;
  double angle_ = 0;
};

// What the tangents from a point and from an arc share: the line A-B with
// its length field, and the search for the tangent point nearest a target.
class CTangentLineDragger : public CShapeDragger {
 public:
  explicit CTangentLineDragger(const ShapeToolDescriptor& descriptor);
  ~CTangentLineDragger() override;

  int32_t varnumber() override;
  int32_t candragdepressed() override;
  int32_t ApplyFieldText(int32_t index, const char* text) override;
  int32_t GetFieldText(int32_t index, CString* text) override;
  int32_t OnLocalMenuCommand(int32_t first, void* third) override;
  int32_t predefined(int32_t index) override;
  int32_t CanFinishOnEnter() override;

  double length() const { return length_; }

 protected:
  bool BandShown() override { return b_ != nullptr; }
  // The tangent points of the arc seen from (x, y): the one nearest the
  // target into the best point (best_d2_ -1 when none); the count, -1 on failure.
  int32_t NearestTangent(GraphicRecord* arc, double x, double y, const VertexRecord* target);

  VertexRecord* a_ = nullptr;
  VertexRecord* b_ = nullptr;
  VertexRecord* best_ = nullptr;
  double length_ = 0;
  double best_d2_ = -1;

 private:
  static int32_t Candidate(VertexRecord* point, intptr_t self);
  const VertexRecord* target_ = nullptr;
};

class CLineTanToArcDragger : public CTangentLineDragger {
 public:
  explicit CLineTanToArcDragger(const ShapeToolDescriptor& descriptor);
  ~CLineTanToArcDragger() override;

  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  int32_t wantsnextpointfiltered() override;
  int32_t onenter() override;

 private:
  VertexRecord* click_ = nullptr;
};

class CLineTanFromArcDragger : public CTangentLineDragger {
 public:
  explicit CLineTanFromArcDragger(const ShapeToolDescriptor& descriptor);
  ~CLineTanFromArcDragger() override;

  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  int32_t wantsnextpointfiltered() override;
  int32_t onenter() override;
  VertexRecord* getORTHOOrigin() override;
  void paint() override;

 protected:
  // The step-0 pick of the first arc: the status of nextpoint.
  int32_t PickFirst(VertexRecord* point);
  void DisposeAll();

  VertexRecord* ref_ = nullptr;
  VertexRecord* pointer_ = nullptr;
  VertexRecord* nearest_ = nullptr;
  GraphicRecord* arc_ = nullptr;
};

class CLineLine2ArcsDragger : public CLineTanFromArcDragger {
 public:
  explicit CLineLine2ArcsDragger(const ShapeToolDescriptor& descriptor);
  ~CLineLine2ArcsDragger() override;

  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t candragdepressed() override;
  int32_t wantsnextpointfiltered() override;
  int32_t ApplyFieldText(int32_t index, const char* text) override;
  int32_t GetFieldText(int32_t index, CString* text) override;
  int32_t onenter() override;
  void paint() override;

  // The rounds the last common tangent took (0 when none converged).
  int32_t rounds() const { return rounds_; }

 private:
  // The common tangent from p1 (first arc) and p2 (second arc); 1 found, 0 not.
  int32_t CommonTangent(double p1x, double p1y, double p2x, double p2y);

  GraphicRecord* second_ = nullptr;
  int32_t rounds_ = 0;
};

// The rounds Line2Arcs tries at most, and its relative tolerance.
constexpr int32_t kCommonTangentRounds = 10;
constexpr double kCommonTangentTolerance = 1e-14;

}  // namespace qv::tools
