// Construction circles: the circle tools by centre, by two and by three
// points making unlimited helper circles on the "$CONSTRUCTION" layer,
// outside the drawing's style trees, with the local menu "Finish".
#pragma once

#include "circle_tools.h"

namespace qv::tools {

// What the three construction circles add to their circle tool alike.
template <class Circle>
class CConstructionCircle : public Circle {
 public:
  int32_t cancancel() override { return 1; }
  int32_t OnLocalMenuCommand(int32_t, void*) override { return 0x6000; }
  int32_t level() override { return 20; }
  // The graphic added under the root unchanged (no default style tree),
  // with its undo record; 1 when the tool cannot finish, 0xC000 when the
  // add fails (the circle then stays the tool's, shown again).
  int32_t onenter() override;
  // A change of the default style does not restyle a construction circle.
  int32_t onMODLXchange(int32_t value, const ChangeNotifyRecord* change) override {
    return CDragger::onMODLXchange(value, change);
  }
  int32_t getfirstLMIDS() override { return 100; }
  int32_t getnextLMIDS() override { return 0; }
  const TreeDescriptor* GetDefaultTreeDescriptor() override;
  int32_t ExtInquiry(int32_t code) override { return code == 15 ? 0 : CDragger::ExtInquiry(code); }
  int32_t GetAccTableLength() override { return this->LoadToolAccelerators(50, 2); }
  int32_t GetLMHelpID(int32_t item) override { return item == 1 ? 29700 : 0; }
  // Made when null without drawing and style tree, then given the
  // construction treatment and the work plane's matrix.
  int32_t CreateTempGraphic() override;

 protected:
  // The first click: a circle of radius 0.001 around it; 0x1000 or 0xC000.
  int32_t FirstCircle(const VertexRecord* point);
  // A locked size the first circle did not take, applied now; 4 when the circle changed, else 0.
  int32_t ApplyLockedSize(double x, double y, double radius);
};

class CConstructionCenterAndPointCircleDragger : public CConstructionCircle<CCircleCenterAndPointDragger> {
 public:
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  int32_t cancel() override;
  int32_t getHelpID() override;

 protected:
  int32_t RadiusFieldId() override { return 1047; }
  int32_t CircumferenceFieldId() override { return 1046; }
};

class CConstructionDoublePointCircleDragger : public CConstructionCircle<CCircleDoublePointDragger> {
 public:
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  int32_t cancel() override;
  int32_t getHelpID() override;

 protected:
  int32_t DiameterFieldId() override { return 1045; }
  int32_t CircumferenceFieldId() override { return 1046; }
  int32_t AngleFieldId() override { return 1048; }
};

class CConstructionTriplePointCircleDragger : public CConstructionCircle<CCircleTriplePointDragger> {
 public:
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t cancel() override;
  int32_t getHelpID() override;
};

}  // namespace qv::tools
