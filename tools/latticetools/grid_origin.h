// The grid origin tool: every reset asks the host's main frame for its grid
// (message 4524), every point moves the grid's origin there (4523).  The
// grid belongs to the host; the tool passes its values through untouched.
#pragma once

#include "graphic_dragger.h"

namespace qv::tools {

class CGridOriginDragger : public CGraphicDragger {
 public:
  CGridOriginDragger();
  ~CGridOriginDragger() override;
  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t candragdepressed() override { return step_ == 1; }
  int32_t supportsTemporaryORTHO() override { return step_ > 0; }
  int32_t level() override { return 20; }
  int32_t onenter() override { return kStatusNotReady; }
  VertexRecord* getORTHOOrigin() override { return point_; }
  int32_t getpromptID() override { return 400; }
  int32_t getHelpID() override { return 29422; }
  void draw() override {}
  void erase() override {}
  void paint() override;
  int32_t CanFinishOnEnter() override { return step_ > 0; }

  const GridOriginRecord& grid() const { return grid_; }

 private:
  VertexRecord* point_ = nullptr;  // the picked point
  GridOriginRecord grid_{};
};

}  // namespace qv::tools
