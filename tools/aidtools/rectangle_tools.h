// The rectangle tools that hand the host a point or a rectangle (named
// view, aerial view, pick point, pick rectangle) and the viewport tool,
// which makes a viewport graphic from a rectangle for the host to attach a
// view to and adds it to the drawing.  All share the view tools' reset.
#pragma once

#include "view_tools.h"

namespace qv::tools {

// Tools 5, 10, 11 and 12: one class with its mode (message 4525's wParam).
class CRectangleViewDragger : public CViewDragger {
 public:
  enum Mode : int32_t { kAerialView = 3, kNamedView = 4, kPickPoint = 5, kPickRectangle = 6 };
  explicit CRectangleViewDragger(int32_t view_mode);
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t) override { return DragRectangle(point); }
  int32_t cancel() override;
  CDragger* byebye() override;
  int32_t candragdepressed() override { return step_ == 1; }
  int32_t wantsnextpointfiltered() override { return 0; }
  int32_t currentcursor() override { return 1116; }
  int32_t level() override { return 100; }
  int32_t getpromptID() override { return step_ == 0 ? 400 : 401; }
  int32_t getHelpID() override;
  int32_t view_mode() const { return view_mode_; }
  int32_t mode() const { return mode_; }

 private:
  // The picks tell a waiting host request that they ended.
  bool TellsEnd() const { return view_mode_ == kPickPoint || view_mode_ == kPickRectangle; }
  void SendKind(int32_t kind);

  int32_t view_mode_;
};

// Tool 9: the rectangle becomes a viewport graphic, which is added (with
// the drawing's default tree, in an undo record "Insert Viewport") only
// when the host gave it a view during message 4525/2.
class CViewportDragger : public CRubberBandTool<CGraphicDragger> {
 public:
  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t) override { return DragRectangle(point); }
  int32_t cancancel() override { return step_ == 1; }
  int32_t candragdepressed() override { return step_ == 1; }
  int32_t wantsnextpointfiltered() override { return 1; }
  int32_t currentcursor() override { return 1116; }
  int32_t level() override { return 100; }
  int32_t getpromptID() override { return step_ == 0 ? 400 : 401; }
  int32_t getHelpID() override { return step_ == 0 ? 29485 : 29486; }
  const TreeDescriptor* GetDefaultTreeDescriptor() override;
  GraphicRecord* GetLocalTree(DrawingRecord* drawing) override;
  // Forgets the rectangle's vertices.
  virtual void ForgetVertices() { ForgetCorners(); }

 private:
  // The new viewport graphic framed by the rectangle's corners, handed to
  // the host; null with result code 1 when it cannot be made.
  GraphicRecord* MakeViewport();
};

}  // namespace qv::tools
