// CSelectDragger: the Select tool (and, with mode 1, the Node Edit tool that
// hands every completed selection over to node editing).  It selects by
// click (Shift toggles) and by window, shows the selection as an XOR box
// with ten handles and the axis from the reference point to the rotation
// handle, and keeps the pending transform's values for the tools that run
// with it as their previous dragger.
#pragma once

#include <cstdint>

#include "dragger.h"
#include "glyph.h"

namespace qv::tools {

constexpr int32_t kSelectHandleCount = 10;

// Rotation about the centre by -first, scaling about it by (sx, sy, 1),
// rotation about it by `then`, each step after the previous one; null when
// a record cannot be made.
Matrix* TurnScaleTurn(const VertexRecord* centre, double first, double sx, double sy, double then);

class CSelectDragger : public CDragger {
 public:
  explicit CSelectDragger(int32_t mode);
  ~CSelectDragger() override;

  int32_t CanEditSelect() override;
  void wakeup(void* value) override;
  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  int32_t cancancel() override;
  int32_t cancel() override;
  int32_t varnumber() override;
  int32_t candragdepressed() override;
  int32_t cangetimmediate() override;
  int32_t wantsnextpointfiltered() override;
  int32_t shiftdown(int32_t key) override;
  int32_t shiftup(int32_t key) override;
  int32_t supportsTemporaryORTHO() override;
  GraphicRecord* getAddedGraphic() override;
  int32_t ApplyFieldText(int32_t index, const char* text) override;
  int32_t GetFieldText(int32_t index, CString* text) override;
  int32_t level() override;
  int32_t onenter() override;
  int32_t onLocalMenu(int32_t first, int32_t command, void* third) override;
  int32_t ondblclk() override;
  int32_t onMODLXchange(int32_t value, const ChangeNotifyRecord* change) override;
  int32_t currentcursor() override;
  int32_t predefined(int32_t index) override;
  VertexRecord* getORTHOOrigin() override;
  int32_t getpromptID() override;
  int32_t getHelpID() override;
  int32_t getfirstLMIDS() override;
  int32_t getnextLMIDS() override;
  void* CanYou(void* code, void* value) override;
  void draw() override;
  void paint() override;
  void erase() override;
  GraphicRecord* GetSelRect() override;
  int32_t GetRefPoint(VertexRecord* vertex) override;
  int32_t GetRotPoint(VertexRecord* vertex) override;
  int32_t GetAccTableLength() override;
  int32_t GetLMHelpID(int32_t item) override;

  // Read by the tests and the tools that run over the Select tool.
  int32_t mode() const { return mode_; }
  int32_t handle_count() const { return handle_count_; }
  CHandleGlyph* handle(int32_t i) const { return i >= 0 && i < handle_count_ ? handles_[i] : nullptr; }
  GraphicRecord* box() const { return box_; }
  GraphicRecord* box_copy() const { return box_copy_; }
  GraphicRecord* window_graphic() const { return window_; }
  int32_t hovered_handle() const { return hovered_; }
  int32_t shift_flag() const { return shift_; }
  int32_t ctrl_flag() const { return ctrl_; }
  int32_t copy_mode() const { return copy_mode_; }
  double scale_x() const { return scale_x_; }
  double scale_y() const { return scale_y_; }
  double rotation() const { return rotation_; }
  double box_angle() const { return box_angle_; }
  int32_t box_orientation() const { return box_orientation_; }
  const VertexRecord* centre() const { return centre_; }
  int32_t active_number() const { return active_ ? active_->GetHandleNumber() : 0; }
  int32_t display_flags() const { return handles_shown_ | box_shown_ << 1 | axis_shown_ << 2; }

  // What the copy tools take over: the pending transform of the typed or
  // dragged factors and angle about the transform centre (the identity when
  // nothing is pending), and the selection shown again after their run.
  Matrix* PendingTransform() const;
  void ShowSelection() {
    box_shown_ = axis_shown_ = handles_shown_ = 1;
    draw();
  }
  // The centre of the pending transform (the reference point when none is held).
  const VertexRecord* TransformCentre() const { return centre_ ? centre_ : reference_; }
  // The copy tools hand the last point back at the end of their run.
  void SetLastPoint(double x, double y) { last_point_[0] = x, last_point_[1] = y, last_point_[2] = 0; }

 private:
  enum class Device { kOk, kOutOfRange, kNoMemory };
  // The pointer position as a device point of the bound viewport.
  Device DevicePoint(const VertexRecord* point, int32_t* x, int32_t* y) const;
  // The index of the shown handle under the device point, -1 for none.
  int32_t HitHandle(int32_t x, int32_t y) const;
  void DeselectAll(DrawingRecord* drawing);
  // A vertex graphic of the tool (always visible, pen colour 0, the
  // work-plane matrix) with `count` vertices at the point; null when it
  // cannot be made.
  GraphicRecord* NewToolGraphic(int32_t count, double x, double y, bool closed);
  void XorDraw(GraphicRecord* graphic);
  // The window's rubber band shown or taken away.
  void ShowWindow(bool on);
  // Box, handles and axis around the rectangle.
  bool BuildBox(double x1, double y1, double x2, double y2);
  void ReadCorners();
  void BuildHandles();
  void PlaceHandles();
  void PlaceCornerHandles();
  void DeleteHandles();
  void HideHandles();
  void RestoreBox();
  void DisposeTemporaries();
  void DisposeWindow();
  void SelectionExtents(Extents* extents, GraphicRecord* root, int32_t pen_widths);
  // The extents of the selection are one line: the exact x (or y) of the geometry.
  void ExactEdge(GraphicRecord* root, double* x1, double* y1, double* x2, double* y2, bool along_x);
  // Release after a window or a click: whether the selection may have changed.
  bool Pick(VertexRecord* point);
  void WindowSelect();
  int32_t Release(VertexRecord* point);
  // The rubber stamp: started by its command, the box following the pointer,
  // one set of copies at each point.
  int32_t StartStamp(VertexRecord* pointer);
  void MoveBox(double dx, double dy);
  int32_t StampAt(VertexRecord* point);
  // Relocating the reference point and the rotation handle (step 11).
  int32_t PressHandle(int32_t index, VertexRecord* point);
  // The transforms: the drags of steps 2, 21 and 22, the box following the
  // pointer, the commit of a drag and the operations under their undo records.
  int32_t ActiveNumber() const;
  bool ScalingDrag() const;
  void TransformBox(const Matrix* m);
  void ReadOrientation();
  void HandleTo(int32_t index, VertexRecord* vertex) const;
  int32_t TransformDrag(VertexRecord* point, int32_t flags, int32_t result);
  int32_t Rubber(double px, double py);
  void FreeScale(int32_t n, double px, double py);
  void ProportionalScale(int32_t n, double px, double py);
  GraphicRecord* CopyUnderPlane(GraphicRecord* g, const Matrix* m, int32_t options);
  // A copy appended to the root and recorded (0x800 taken over from the source); false, the copy freed, when it cannot be recorded.
  bool AppendCopy(GraphicRecord* root, GraphicRecord* source, GraphicRecord* c, int32_t selected);
  // The copy takes the graphic's place (the graphic kept for undo); false, the copy freed, when it cannot be recorded.
  bool ReplaceWithCopy(GraphicRecord* root, GraphicRecord* g, GraphicRecord* c, bool invalidate);
  bool CommonPass(GraphicRecord* root, const Matrix* m, bool copying);
  bool Operate(const Matrix* m, int32_t title);
  void MoveAxis(const Matrix* m, bool from_handle);
  int32_t Commit(VertexRecord* point, int32_t flags);
  void FinishCommit();
  bool TypedValid() const;
  bool Modify();
  int32_t Relocate(VertexRecord* point);
  void StoreReferencePoint(const VertexRecord* point);
  int32_t NodeEditHandOver();
  int32_t SelectedCount() const;

  int32_t shift_ = 0;
  int32_t ctrl_ = 0;
  double scale_x_ = 1.0, scale_y_ = 1.0;
  double rotation_ = 0;
  int32_t refresh_cursor_ = 0;
  int32_t handle_count_ = 0;
  CHandleGlyph** handles_ = nullptr;
  CHandleGlyph* active_ = nullptr;
  int32_t handles_shown_ = 0;
  int32_t box_shown_ = 0;
  int32_t axis_shown_ = 0;
  VertexRecord* corner_a_ = nullptr;
  VertexRecord* corner_b_ = nullptr;
  VertexRecord* corner_c_ = nullptr;
  VertexRecord* corner_d_ = nullptr;
  VertexRecord* corner_a2_ = nullptr;
  VertexRecord* reference_ = nullptr;
  VertexRecord* rotation_vertex_ = nullptr;
  GraphicRecord* window_ = nullptr;
  GraphicRecord* box_ = nullptr;
  GraphicRecord* axis_ = nullptr;
  GraphicRecord* box_copy_ = nullptr;
  int32_t window_dragged_ = 0;
  int32_t window_shown_ = 0;  // the rubber band is on the view (a fresh one is not)
  int32_t hovered_ = 0;
  int32_t box_orientation_ = 1;
  int32_t angle_captured_ = 0;
  double box_width_ = 0, box_height_ = 0;
  double box_angle_ = 0;
  double handle_angle_ = 0;
  double axis_start_angle_ = 0;
  VertexRecord* centre_ = nullptr;
  double drag_point_[2] = {0, 0};
  int32_t copy_mode_ = 0;
  int32_t drag_copy_ = 0;
  const Matrix* wake_matrix_ = nullptr;
  Matrix* work_plane_ = nullptr;
  int32_t rotation_placed_ = 0;
  // The one selected graphic a release has just made, for the reset that
  // follows it (spares the walks to find it); null otherwise.
  GraphicRecord* just_selected_ = nullptr;
  // The one normal selected graphic of the root, null when there are more or none.
  GraphicRecord* SingleSelected(GraphicRecord* root) const;
};

}  // namespace qv::tools
