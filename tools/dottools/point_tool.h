// The point tools: one class for Dot, Star, Square, Cross and Circle (the
// tool index is the point type).  Each click adds a one-vertex graphic of
// the point regen method "QVW30POINT" with its own undo record; the marker
// shape is the drawing's $POINTTYPE, which the tool writes once and follows
// when anyone else changes it.
#pragma once

#include "graphic_dragger.h"

namespace qv::tools {

// The drawing variable of the marker shape (0 dot ... 4 circle).
constexpr uint16_t kVarPointType = 20648;

class CPointMarkerDragger : public CGraphicDragger {
 public:
  explicit CPointMarkerDragger(uint16_t point_type);

  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  int32_t cancancel() override;
  int32_t cancel() override;
  int32_t varnumber() override;
  int32_t GetFieldText(int32_t index, CString* text) override;
  int32_t onenter() override;
  int32_t onMODLXchange(int32_t value, const ChangeNotifyRecord* change) override;
  int32_t predefined(int32_t index) override;
  int32_t getpromptID() override;
  int32_t getHelpID() override;
  void draw() override;
  void erase() override;
  const TreeDescriptor* GetDefaultTreeDescriptor() override;
  int32_t CreateTempGraphic() override;

  uint16_t pending_type() const { return pending_type_; }

 private:
  // The temporary graphic's one vertex.
  VertexRecord* Marker();

  uint16_t pending_type_;
  int32_t shown_ = 0;         // the temporary point is drawn in XOR
  int32_t has_position_ = 0;  // the pointer moved since it was made
};

}  // namespace qv::tools
