// CCoordinatesDragger: the point coordinates tool.  Every point given is
// reported to the host in the unit in use (world) and in the paper unit,
// Cartesian or polar, absolute or relative to the previous point, as the
// host's coordinate modes ($SNAPMODE) say.  Nothing is added to the drawing.
#pragma once

#include "graphic_dragger.h"
#include "measure.h"

namespace qv::tools {

// The host fills the vertex it is sent (lParam) with its relative origin.
constexpr uint32_t kMsgRelativeOrigin = 4527;
// $SNAPMODE bits of the coordinate modes: absolute, polar.
constexpr int32_t kSnapAbsolute = 0x1000;
constexpr int32_t kSnapPolar = 0x4000;

class CCoordinatesDragger : public CGraphicDragger {
 public:
  CCoordinatesDragger();
  ~CCoordinatesDragger() override;

  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t cancancel() override;
  int32_t cancel() override;
  int32_t varnumber() override;
  int32_t supportsTemporaryORTHO() override;
  int32_t onenter() override;
  VertexRecord* getORTHOOrigin() override;
  int32_t getpromptID() override;
  int32_t getHelpID() override;
  int32_t getfirstLMIDS() override;
  int32_t getnextLMIDS() override;
  int32_t OnLocalMenuCommand(int32_t first, void* third) override;
  void draw() override;
  void erase() override;
  const TreeDescriptor* GetDefaultTreeDescriptor() override;
  int32_t GetAccTableLength() override;
  int32_t GetLMHelpID(int32_t item) override;

  // Read by the tests.
  const MeasureUnits& units() const { return units_; }
  const double* relative_origin() const { return origin_; }
  int32_t finished() const { return finished_; }

 private:
  // Reports the last point (a new one with the flag): 4097, 0 when the unit
  // is not found or a text cannot be made, 0xC000 when memory runs out.
  int32_t Output(int32_t new_point);

  MeasureUnits units_;
  double origin_[3] = {};
  // The origin the last point was reported from (a unit change reports it again).
  double from_[3] = {};
  VertexRecord* saved_ = nullptr;
  int32_t finished_ = 0;
  int32_t menu_walk_ = 0;
};

}  // namespace qv::tools
