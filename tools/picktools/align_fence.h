// Align Line, which moves every selected graphic at right angles to a line
// until the nearer side of its line-aligned box lies on it, and Select by
// Fence, which makes the selection the graphics inside an irregular polygon.
#pragma once

#include <cstdint>

#include "mirror_vector.h"

namespace qv::tools {

class CAlignLineDragger : public CViewLineTool {
 public:
  CAlignLineDragger();
  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override { return FollowPoint(point); }
  int32_t cancancel() override { return 1; }
  int32_t wantsnextpointfiltered() override { return step_ == 1 ? 1 : 0; }
  int32_t ApplyFieldText(int32_t index, const char* text) override;
  int32_t getpromptID() override { return step_ == 0 ? 409 : 410; }
  int32_t getHelpID() override { return step_ == 0 ? 29513 : 29514; }

 private:
  // The operation at the second point.
  int32_t Align(VertexRecord* point, int32_t flags);
  // Every selected graphic moved onto the line under the open undo record; false when the engine failed.
  bool MoveSelection(GraphicRecord* root, const Matrix* to_line, const Matrix* back);
};

class CFenceSelectDragger : public CDragger {
 public:
  ~CFenceSelectDragger() override;
  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  int32_t cancancel() override { return 1; }
  int32_t cancel() override;
  int32_t wantsnextpointfiltered() override { return 0; }
  int32_t shiftdown(int32_t) override { return 0; }
  int32_t shiftup(int32_t) override { return 0; }
  int32_t GetFieldText(int32_t, CString*) override { return 0; }
  int32_t level() override { return 2; }
  int32_t onenter() override;
  int32_t onLocalMenu(int32_t first, int32_t command, void* third) override;
  int32_t ondblclk() override;
  int32_t currentcursor() override { return 1012; }
  int32_t predefined(int32_t) override { return 0; }
  int32_t getpromptID() override { return step_ == 0 ? 413 : 414; }
  int32_t getHelpID() override { return step_ == 0 ? 29511 : 29512; }
  int32_t getfirstLMIDS() override;
  int32_t getnextLMIDS() override;
  void draw() override;
  void paint() override;
  void erase() override { draw(); }
  int32_t GetLMHelpID(int32_t item) override { return item == 5 ? 29752 : item == 6 ? 29753 : 0; }

  GraphicRecord* fence() const { return fence_; }

 private:
  void Clear();
  VertexRecord* first_ = nullptr;
  VertexRecord* cursor_ = nullptr;
  VertexRecord* last_ = nullptr;
  GraphicRecord* fence_ = nullptr;
  GraphicRecord* rubber_ = nullptr;
  Matrix* work_plane_ = nullptr;
};

}  // namespace qv::tools
