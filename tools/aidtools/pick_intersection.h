// The pick-intersection tool: two clicks pick two graphics and the
// intersection nearest the second click goes to the host (message 4525,
// wParam 10), which is waiting for a point.
#pragma once

#include "dragger.h"

namespace qv::tools {

class CPickIntersectionDragger : public CDragger {
 public:
  ~CPickIntersectionDragger() override;
  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord*, int32_t) override { return 0; }
  int32_t cancel() override;
  int32_t candragdepressed() override { return 0; }
  int32_t wantsnextpointfiltered() override { return 0; }
  int32_t allowsUndo() override { return 1; }
  int32_t currentcursor() override { return 32512; }
  int32_t level() override { return 999; }
  int32_t getpromptID() override { return step_ == 0 ? 411 : 412; }
  int32_t getHelpID() override { return step_ == 0 ? 29487 : 29488; }
  // The first graphic highlighted (drawn as it is when it is selected).
  void draw() override;
  // The first graphic's place invalidated, so the view shows it as it is.
  void erase() override;

  GraphicRecord* first() const { return first_; }

 private:
  void DisposeFirst();

  GraphicRecord* first_ = nullptr;  // the piece of the first graphic, outside the drawing
};

}  // namespace qv::tools
