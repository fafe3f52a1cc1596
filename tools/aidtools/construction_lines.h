// The construction-line tools: angular (a point, then the angle by the
// cursor or the edit field), vertical and horizontal (one point each), each
// line running across the whole view, and the tool that deletes
// construction lines and circles.
#pragma once

#include "graphic_dragger.h"

namespace qv::tools {

// What the three line tools share: the unlimited line on the construction
// layer outside the drawing's tree, its commit under the tool's title, the
// local menu "Finish" and its accelerator.
class CConstructionLineBase : public CGraphicDragger {
 public:
  CConstructionLineBase();
  int32_t level() override { return 20; }
  int32_t cancancel() override { return 1; }
  int32_t getfirstLMIDS() override { return 100; }
  int32_t getnextLMIDS() override { return 0; }
  int32_t OnLocalMenuCommand(int32_t, void*) override { return 0x6000; }
  int32_t GetAccTableLength() override { return LoadToolAccelerators(50, 2); }
  int32_t GetLMHelpID(int32_t item) override { return item == 1 ? 29732 : 0; }
  const TreeDescriptor* GetDefaultTreeDescriptor() override;
  int32_t CreateTempGraphic() override;
  // The line's two vertices are redrawn as they are (the view may have
  // changed since they were placed).
  void erase() override;

 protected:
  // Adds the line to the root in an undo record titled with the tool's
  // tooltip (string title_id), shows it and starts the next line.
  int32_t CommitLine(int32_t title_id);
  void DrawLine();

  VertexRecord* first_vertex_ = nullptr;   // the line's two vertices
  VertexRecord* second_vertex_ = nullptr;
  bool drawn_ = false;       // the line is on the screen (erase draws it again)
  bool degenerate_ = false;  // the last draw had no direction to follow
};

class CAngularConstructionDragger : public CConstructionLineBase {
 public:
  CAngularConstructionDragger();
  ~CAngularConstructionDragger() override;
  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  void draw() override;
  int32_t cancel() override;
  int32_t onenter() override;
  int32_t CanFinishOnEnter() override { return step_ >= 1; }
  int32_t candragdepressed() override { return step_ == 1; }
  int32_t supportsTemporaryORTHO() override { return step_ == 1; }
  VertexRecord* getORTHOOrigin() override;
  int32_t varnumber() override { return 1; }
  int32_t ApplyFieldText(int32_t index, const char* text) override;
  int32_t GetFieldText(int32_t index, CString* text) override;
  int32_t predefined(int32_t index) override { return index == 0 ? 1017 : 0; }
  int32_t ExtInquiry(int32_t code) override { return code == 15 ? 0 : CDragger::ExtInquiry(code); }
  int32_t getpromptID() override { return step_ == 0 ? 406 : 407; }
  int32_t getHelpID() override { return step_ == 0 ? 29480 : 29481; }

  double angle() const { return angle_; }

 private:
  void SetAngle(double angle);

  double angle_ = 0, cos_ = 1, sin_ = 0;
  double x0_ = 0, y0_ = 0;
  VertexRecord* first_point_ = nullptr;  // the first point's copy (the ortho origin)
};

class CVerticalConstructionDragger : public CConstructionLineBase {
 public:
  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  void draw() override;
  int32_t cancel() override { return kStatusNotReady; }
  int32_t onenter() override { return reset(nullptr); }
  int32_t getpromptID() override { return 408; }
  int32_t getHelpID() override { return 29482; }

 protected:
  virtual bool Horizontal() const { return false; }
  virtual int32_t Title() const { return 1; }

  double position_ = 0;  // x of a vertical line, y of a horizontal one
  int32_t first_draw_ = 1;
};

class CHorizontalConstructionDragger : public CVerticalConstructionDragger {
 public:
  int32_t getpromptID() override { return 409; }
  int32_t getHelpID() override { return 29483; }

 protected:
  bool Horizontal() const override { return true; }
  int32_t Title() const override { return 2; }
};

// Deletes the construction line or circle under the point (with undo);
// beeps when there is none.
class CClearConstructionDragger : public CGraphicDragger {
 public:
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord*, int32_t) override { return 1; }
  int32_t cancancel() override { return 1; }
  int32_t cancel() override { return kStatusNotReady; }
  int32_t getpromptID() override { return 410; }
  int32_t getHelpID() override { return 29484; }
};

}  // namespace qv::tools
