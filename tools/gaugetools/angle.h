// CAngleDragger: the angle tool.  Three points (start, vertex, end) or two
// picked lines give an angle; the legs follow the cursor as rubber bands,
// a finished angle is shown as an angular dimension preview that never
// joins the drawing, and the host gets the angle in world space and as
// seen in the XY plane.
#pragma once

#include "measure.h"
#include "path_hatch.h"

namespace qv::tools {

class CAngleDragger : public CPathHatchDragger {
 public:
  CAngleDragger();
  ~CAngleDragger() override;

  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  int32_t cancancel() override;
  int32_t candragdepressed() override;
  int32_t supportsTemporaryORTHO() override;
  int32_t cancel() override;
  int32_t onMODLXchange(int32_t value, const ChangeNotifyRecord* change) override;
  VertexRecord* getORTHOOrigin() override;
  int32_t getpromptID() override;
  int32_t getHelpID() override;
  int32_t getfirstLMIDS() override;
  int32_t getnextLMIDS() override;
  int32_t OnLocalMenuCommand(int32_t first, void* third) override;
  void draw() override;
  void erase() override;
  int32_t GetAccTableLength() override;
  int32_t GetLMHelpID(int32_t item) override;
  int32_t CreateTempGraphic() override;
  int32_t CommitGraphic(int32_t recreate) override;

  // Read by the tests.
  GraphicRecord* legs() const { return temp_; }
  GraphicRecord* preview() const { return added_; }
  VertexRecord* moving_vertex() const { return moving_; }
  VertexRecord* fixed_vertex() const { return fixed_; }
  int32_t finished() const { return finished_; }

 private:
  // The legs drawn or erased as an exclusive-or rubber band.
  void XorLegs();
  // Legs and preview taken off the view (invalidated) and disposed.
  void DropLegs();
  void DropPreview();
  // The legs hold these points; the last is the moving vertex, the one
  // before it the fixed one.
  bool SetLegs(const PathPoint* pts, size_t count);
  bool VertexStep(const PathPoint& world);
  int32_t EntityStep();
  // The angle's three points in entity mode; false (and the box) for
  // parallel lines off one axis line.
  bool EntityVertex(PathPoint* vertex);
  // The result record of the angle at the vertex; 0 when sent, 0xC000
  // when memory runs out.
  int32_t Output(const PathPoint& start, const PathPoint& vertex, const PathPoint& end);
  // The preview: the centre, the two points and the dimension line at
  // their midpoint, of the kind "QVW25DimAng".
  bool MakePreview(const PathPoint& centre, const PathPoint& a, const PathPoint& b);
  // The picked graphic's first two vertices into new legs (fixed, moving);
  // false (with a beep) for a graphic the tool cannot measure.
  bool PickLine(const PathPoint& at);
  int32_t StepBack();

  PathPoint points_[2] = {};
  PathPoint last_ = {};
  PathPoint first_line_[2] = {};
  VertexRecord* moving_ = nullptr;
  VertexRecord* fixed_ = nullptr;
  VertexRecord* first_pick_ = nullptr;
  int32_t menu_walk_ = 0;
};

}  // namespace qv::tools
