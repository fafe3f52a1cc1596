// The single line tool: a start point, an end that follows the cursor or the
// typed length and angle, committed by a second point or Enter.  The tool's
// ids, regen method and tree come from a descriptor, and the steps that a
// double-line variant changes stay virtual, so that another plug-in can
// compile this source with its own descriptor.
#pragma once

#include "graphic_dragger.h"

namespace qv::tools {

struct LineToolDescriptor {
  int32_t prompt_start, prompt_end;  // 400, 401
  int32_t help_start, help_end;      // 29423, 29424
  const char* regen_method;          // null: no regen method
  TreeDescriptor tree;               // "Generic Properties", 11
};

class CLineDragger : public CGraphicDragger {
 public:
  explicit CLineDragger(const LineToolDescriptor& descriptor);

  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  int32_t varnumber() override;
  int32_t candragdepressed() override;
  int32_t supportsTemporaryORTHO() override;
  int32_t CanFinishOnEnter() override;
  int32_t onenter() override;
  int32_t ApplyFieldText(int32_t index, const char* text) override;
  int32_t GetFieldText(int32_t index, CString* text) override;
  int32_t predefined(int32_t index) override;
  VertexRecord* getORTHOOrigin() override;
  int32_t getpromptID() override;
  int32_t getHelpID() override;
  GraphicRecord* GetLocalTree(DrawingRecord* drawing) override;
  const TreeDescriptor* GetDefaultTreeDescriptor() override;
  void draw() override;
  void paint() override;
  void erase() override;

  double length() const { return length_; }
  double angle() const { return angle_; }

 protected:
  // Whether the new end differs from the end vertex (the drag's end comparison).
  virtual bool EndMoved(double x, double y);
  // Moves the end vertex with the rubber band redrawn; 0 or 0xC000.
  int32_t MoveEnd(double x, double y);

  const LineToolDescriptor& descriptor_;
  VertexRecord* start_ = nullptr;
  VertexRecord* end_ = nullptr;
  double length_ = 0;
  double angle_ = 0;
};

// The largest double, which the engine's length texts show as "Indeterminate".
constexpr double kIndeterminate = 1.7976931348623157e308;

}  // namespace qv::tools
