// The regular polygon: the first click fixes the centre, the pointer a
// corner (radius and rotation), the second click or Enter commits the closed
// outline.  The number of sides is kept per drawing in `$POLYSIDES`.
#pragma once

#include "shape_tool.h"

namespace qv::tools {

constexpr uint16_t kVarPolySides = 20639;
// The side count a drawing may ask for: the largest the edit bar's integer
// conversion accepts.
constexpr int32_t kMaxPolygonSides = 32699;

class CLinePolygonDragger : public CShapeDragger {
 public:
  explicit CLinePolygonDragger(const ShapeToolDescriptor& descriptor);
  ~CLinePolygonDragger() override;

  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  int32_t varnumber() override;
  int32_t candragdepressed() override;
  int32_t supportsTemporaryORTHO() override;
  int32_t ApplyFieldText(int32_t index, const char* text) override;
  int32_t GetFieldText(int32_t index, CString* text) override;
  int32_t OnLocalMenuCommand(int32_t first, void* third) override;
  int32_t onenter() override;
  int32_t predefined(int32_t index) override;
  VertexRecord* getORTHOOrigin() override;
  int32_t CanFinishOnEnter() override;

  int32_t sides() const { return sides_; }
  double radius() const { return radius_; }
  double angle() const { return angle_; }

 private:
  // Moves, adds or drops the temporary graphic's vertices to the outline; false on failure.
  bool Rebuild();

  VertexRecord* centre_ = nullptr;
  VertexRecord* first_corner_ = nullptr;
  double radius_ = 0;
  double angle_ = 0;
  int32_t sides_ = 3;
  int32_t sides_loaded_ = 0;
};

// The side count `$POLYSIDES` asks for: 6 when the drawing has none (or
// the engine's neutral 0), brought into 3 .. kMaxPolygonSides.
int32_t ReadPolygonSides(DrawingRecord* drawing);

}  // namespace qv::tools
