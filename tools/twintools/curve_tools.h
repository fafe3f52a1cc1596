// The spline, Bezier and sketch tools.  The curve tools collect control
// points as the double-line multiline does and make a graphic of the curve
// regen method "QVW30CURVE" (the rubber band is a plain segment); the curve
// type goes into $SPLINETYPE once per tool, and a change of $SPLINETYPE by
// anyone else turns the tool into its sibling.  The sketch records the
// pointer path while the button is held and commits it as a polyline.
#pragma once

#include "dline_tools.h"

namespace qv::tools {

// The drawing variable of the curve type (0 spline, 1 Bezier).
constexpr uint16_t kVarSplineType = 20646;

class CCurveDragger : public CDblLineMultilineDragger {
 public:
  // Curve type 0 spline (tool 8), 1 Bezier (tool 9).
  explicit CCurveDragger(uint16_t curve_type);

  int32_t onMODLXchange(int32_t value, const ChangeNotifyRecord* change) override;
  const TreeDescriptor* GetDefaultTreeDescriptor() override;
  int32_t CreateTempGraphic() override;

  uint16_t pending_type() const { return pending_type_; }

 private:
  uint16_t pending_type_;
};

class CSketchDragger : public CGraphicDragger {
 public:
  CSketchDragger();

  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  int32_t candragdepressed() override;
  int32_t GetFieldText(int32_t index, CString* text) override;
  int32_t onenter() override;
  int32_t canhavelocalmenu() override;
  int32_t predefined(int32_t index) override;
  int32_t getpromptID() override;
  int32_t getHelpID() override;
  void draw() override;
  void paint() override;
  void erase() override;

 private:
  VertexRecord* previous_vertex_ = nullptr;  // owned by the temporary graphic
  VertexRecord* last_vertex_ = nullptr;      // owned by the temporary graphic
};

}  // namespace qv::tools
