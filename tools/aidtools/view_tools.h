// The view tools: zoom window, point pan, vector pan and relocate origin.
// They change only the active viewport's world window (or tell the host
// where its relative origin goes), add nothing to the drawing and can
// interrupt another tool; each drawing the host shows them resets them.
// Also the reset and rubber band they share with the rectangle tools and
// the viewport tool.
#pragma once

#include "graphic_dragger.h"

namespace qv::tools {

// The reset the view tools share: the first one binds and runs the frame's
// reset; later ones rebind to another drawing unless an operation is under
// way (0x6000, the rubber band kept).  Also the rubber band (a rectangle
// or a line outside the drawing) drawn in the viewport's plain view
// coordinates.  Base is CDragger or, for the viewport tool, CGraphicDragger.
template <class Base>
class CRubberBandTool : public Base {
 public:
  ~CRubberBandTool() override;
  int32_t reset(DrawingRecord* drawing) override;
  void draw() override;
  void erase() override { draw(); }

  GraphicRecord* rubber() const { return rubber_; }

 protected:
  // An operation is under way: a new drawing is refused.
  virtual bool Busy() const { return rubber_ != nullptr && this->step_ == 1; }
  // Binds the drawing, its active viewport and view window (the previous
  // dragger follows).
  void Bind(DrawingRecord* drawing);
  // Binds and swaps the tool's default tree in.
  virtual void Rebind(DrawingRecord* drawing);
  // A rubber band of `count` vertices at the point, outside the drawing,
  // with the auxiliary pen when asked; null (result code cleared) when it
  // cannot be made.
  GraphicRecord* MakeRubber(const VertexRecord* point, int32_t count, bool auxiliary = true);
  void DisposeRubber();
  // The rubber rectangle (five vertices at the point, pen colour 0), its
  // second, third and fourth vertices remembered, step 1; 0xC000 when it
  // cannot be made, else 1.
  int32_t StartRectangle(const VertexRecord* point, bool auxiliary);
  // The rectangle's corners follow the cursor (erased and drawn again).
  int32_t DragRectangle(const VertexRecord* point);
  void ForgetCorners();

  int32_t first_reset_ = 1;
  GraphicRecord* rubber_ = nullptr;
  VertexRecord* corners_[3] = {};  // the rectangle's second, third and fourth vertices
};

class CViewDragger : public CRubberBandTool<CDragger> {
 public:
  int32_t cancancel() override { return 1; }
  int32_t onenter() override { return 0; }
  int32_t shiftdown(int32_t) override { return 0; }
  int32_t shiftup(int32_t) override { return 0; }
  int32_t GetFieldText(int32_t, CString*) override { return 0; }
  int32_t predefined(int32_t) override { return 0; }
  int32_t drag(VertexRecord*, int32_t) override { return 1; }
  const TreeDescriptor* GetDefaultTreeDescriptor() override;

 protected:
  // The viewport's world window set; 0x6008, or a beep and 0x6000 when the
  // engine refuses it.
  int32_t SetView(const Extents* extents, int32_t flags);
};

class CZoomWindowDragger : public CViewDragger {
 public:
  CZoomWindowDragger();
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  int32_t candragdepressed() override { return step_ == 1; }
  int32_t wantsnextpointfiltered() override { return 0; }
  int32_t currentcursor() override { return 1116; }
  int32_t level() override { return 100; }
  int32_t getpromptID() override { return step_ == 0 ? 400 : 401; }
  int32_t getHelpID() override { return step_ == 0 ? 29472 : 29473; }
  int32_t mode() const { return mode_; }
};

class CPanToPointDragger : public CViewDragger {
 public:
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t candragdepressed() override { return 0; }
  int32_t wantsnextpointfiltered() override { return 0; }
  int32_t currentcursor() override { return 1114; }
  int32_t level() override { return 101; }
  int32_t getpromptID() override { return 402; }
  int32_t getHelpID() override { return 29476; }
  int32_t ExtInquiry(int32_t code) override { return code == 0 ? 0 : CDragger::ExtInquiry(code); }
};

class CVectorPanDragger : public CViewDragger {
 public:
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  int32_t candragdepressed() override { return step_ == 1; }
  int32_t wantsnextpointfiltered() override { return 0; }
  int32_t currentcursor() override { return 1115; }
  int32_t level() override { return 101; }
  int32_t getpromptID() override { return step_ == 0 ? 403 : 404; }
  int32_t getHelpID() override { return step_ == 0 ? 29477 : 29478; }
  int32_t ExtInquiry(int32_t code) override { return code == 0 ? 0 : CDragger::ExtInquiry(code); }

 private:
  double base_x_ = 0, base_y_ = 0;
  VertexRecord* moving_ = nullptr;
};

// Only announces itself; the host moves its relative origin to the point.
class CRelocateOriginDragger : public CViewDragger {
 public:
  int32_t reset(DrawingRecord* drawing) override;
  int32_t candragdepressed() override { return 0; }
  int32_t wantsnextpointfiltered() override { return 1; }
  int32_t currentcursor() override { return 1120; }
  int32_t level() override { return 99; }
  int32_t getpromptID() override { return 405; }
  int32_t getHelpID() override { return 29479; }
  int32_t OnCommandCoordModes() override { return 1; }
  void draw() override {}

 protected:
  void Rebind(DrawingRecord* drawing) override { Bind(drawing); }
};

}  // namespace qv::tools
