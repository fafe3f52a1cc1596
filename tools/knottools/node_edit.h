// CNodeEditDragger: the node edit tool.  It shows a handle on every node of
// the single selected graphic, moves a node with two clicks (press on the
// handle, click at the new place), picks the segment under the pointer and
// replaces the edited graphic by an edited copy with one undo record.
#pragma once

#include <cstdint>

#include "dragger.h"
#include "glyph.h"
#include "modlx40.h"

namespace qv::tools {

// The handle number of each node handle.
enum NodeHandleKind : int32_t {
  kNodeVertex = 20,
  kNodeCutLine = 21,
  kNodeRegen = 22,
  kNodeRadius = 31,
  kNodeStartAngle = 32,
  kNodeEndAngle = 33,
  kNodeMajorAxis = 34,
  kNodeMinorAxis = 35,
};

// The dragger's steps.
enum NodeEditStep : int32_t {
  kNodeIdle = 0,
  kNodeMoveRegen = 22,
  kNodeMoveVertex = 102,
  kNodeMoveRadius = 103,
  kNodeMoveStart = 104,
  kNodeMoveEnd = 105,
  kNodeMoveMajor = 106,
  kNodeMoveMinor = 107,
};

// Handle colours (0x00BBGGRR).
constexpr COLORREF kNodeBlue = 0xFF0000;
constexpr COLORREF kNodeGreen = 0x00FF00;
constexpr COLORREF kNodeRed = 0x0000FF;

// The vertex flag of a regen kind's control points.
constexpr uint32_t kVertexControlPoint = 0x1000;

// The child whose information text is the name ("Start", "End", "Gap"), or null.
GraphicRecord* NamedChild(GraphicRecord* g, const char* name);

class CNodeEditDragger : public CDragger {
 public:
  CNodeEditDragger();
  ~CNodeEditDragger() override;

  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  int32_t cancancel() override { return 1; }
  int32_t cancel() override;
  int32_t candragdepressed() override { return step_ != kNodeIdle ? 1 : 0; }
  int32_t cangetimmediate() override { return 0; }
  int32_t wantsnextpointfiltered() override;
  int32_t shiftdown(int32_t key) override;
  int32_t shiftup(int32_t key) override;
  int32_t supportsTemporaryORTHO() override;
  int32_t level() override { return 2; }
  int32_t currentcursor() override;
  VertexRecord* getORTHOOrigin() override;
  int32_t getpromptID() override { return step_ == kNodeIdle ? 400 : 401; }
  int32_t getHelpID() override { return step_ == kNodeIdle ? 29489 : 29490; }
  void draw() override;
  void paint() override;
  void erase() override;
  int32_t ExtInquiry(int32_t code) override;
  int32_t GetLMHelpID(int32_t item) override { return item >= 1 && item <= 15 ? 29732 + item : 0; }
  int32_t varnumber() override;
  int32_t predefined(int32_t index) override;
  int32_t GetFieldText(int32_t index, CString* text) override;
  int32_t ApplyFieldText(int32_t index, const char* text) override;
  int32_t onenter() override;
  int32_t getfirstLMIDS() override;
  int32_t getnextLMIDS() override;
  int32_t onLocalMenu(int32_t first, int32_t item, void* third) override;

  // The handle set of the single editable graphic: 1 when built, 0 when
  // there is no graphic to edit or it has no nodes (the old set is kept).
  int32_t BuildNodeHandles();

  // Read by the tests.
  int32_t handle_count() const { return handle_count_; }
  int32_t extra_count() const { return extra_count_; }
  CHandleGlyph* handle(int32_t i) const { return i >= 0 && i < handle_count_ ? handles_[i] : nullptr; }
  int32_t hover_kind() const { return hover_kind_; }
  int32_t segment_picked() const { return segment_picked_; }
  GraphicRecord* edited() const { return edited_; }
  GraphicRecord* working() const { return working_; }
  GraphicRecord* reference() const { return reference_; }
  GraphicRecord* preview() const { return preview_; }
  int32_t closed() const { return closed_; }
  int32_t shift_down() const { return shift_; }
  int32_t ctrl_down() const { return ctrl_; }

 private:
  // Handles.
  void HideNodeHandles();
  void DeleteNodeHandles();
  CHandleGlyph* NewHandle(int32_t index, int32_t shape, COLORREF colour, int32_t kind, VertexRecord* vertex);
  int32_t BuildVertexHandles(GraphicRecord* g);
  int32_t AddCutLineHandles(GraphicRecord* g, int32_t* counter, bool create);
  int32_t AddRegenNodeHandles(GraphicRecord* g, int32_t start, bool create);

  // Picking.
  int32_t HitTest(const VertexRecord* point, bool* failed);
  int32_t PickOther(VertexRecord* point);
  void FindSegment(VertexRecord* point);
  void ForgetSegment();
  bool IsDimension() const;
  bool IsCurve() const;
  bool HasRegenName(const char* name) const;
  int32_t NodeCount() const { return handle_count_ - extra_count_; }

  // Moves.
  int32_t PressHandle(int32_t index);
  int32_t StartVertexMove(int32_t index);
  int32_t StartCutLineMove(int32_t index);
  int32_t StartRegenMove(int32_t index);
  int32_t FinishVertexMove(VertexRecord* point);
  int32_t FinishRegenMove();
  int32_t FinishEdit();
  GraphicRecord* NewWorkingGraphic();
  // Replaces the edited graphic by the copy inside the open undo record: 1,
  // or 0 (nothing changed).  The local menu's commands keep the links the
  // short way (relinking an associate, moving a subject's associates).
  int32_t ReplaceGraphic(GraphicRecord* copy, bool short_links = false);
  void MendCutLines(GraphicRecord* copy, VertexRecord* point);
  void AskPreview(GraphicRecord* g);
  void DisposeTemporaries();
  void DrawGraphic(GraphicRecord* g, int32_t mode);

  // The local menu.
  int32_t WalkPosition(int32_t position);
  bool IsVertexGraphic() const;
  bool IsDoubleLine() const;
  intptr_t AskKind(GraphicRecord* g, int32_t code, intptr_t data) const;
  VertexRecord* CurrentVertex() const;
  int32_t SegmentIndex() const;
  int32_t CapProperty(bool start, bool* value) const;
  bool PointOnSegmentEnd(VertexRecord* point) const;
  void StartRecord(uint32_t title_id);
  int32_t CommitCopy(GraphicRecord* copy, uint32_t title_id, int32_t answer);
  int32_t DeleteEdited(uint32_t title_id, int32_t answer);
  GraphicRecord* EditedCopy(int32_t option);
  template <class Keep>
  GraphicRecord* RebuiltCopy(Keep keep);
  int32_t DeleteNode(VertexRecord* point);
  int32_t AddNode(VertexRecord* point);
  int32_t HideOrShow(VertexRecord* point, bool show);
  int32_t BreakOrClose(int32_t item, VertexRecord* point);
  int32_t DivideSegment();
  int32_t ToggleDoubleEnd();
  int32_t DefaultTextLocation();
  int32_t DropChildren(int32_t item, VertexRecord* point);

  // Arc editing.
  struct ArcState {
    double cx = 0, cy = 0, cz = 0;
    double rotation = 0, cos_r = 1, sin_r = 0;
    double major = 0, minor = 0, major0 = 0, minor0 = 0;  // and their values at start
    double start_p = 0, end_p = 0, start_a = 0, end_a = 0;
    double ratio = 1;  // major / minor
    bool circular = false;
    bool flipped = false;  // drawn clockwise from start to end
  };
  // The edited arc's sweep counter-clockwise, the way the working arc is
  // set: a flipped arc's runs from its end to its start.
  void CounterClockwiseSweep(double* from, double* to) const;
  bool IsArcEdit() const;
  void ArcMarker(double p, double factor, VertexRecord* marker) const;
  void SetWorkingArc();
  bool ApplyAxisPoint(double x, double y);
  int32_t DragArc(VertexRecord* point);
  int32_t CommitArc(uint32_t title_id, int32_t answer);
  int32_t ShiftChanged(bool down);
  int32_t CloseArc();
  int32_t DivideArc();

 public:
  const ArcState& arc_state() const { return arc_; }

 private:
  ArcState arc_;
  VertexRecord* end_marker_ = nullptr;
  int32_t walk_ = 9;
  int32_t shift_ = 0;
  int32_t ctrl_ = 0;
  int32_t field_count_ = -1;
  int32_t handle_count_ = 0;
  int32_t extra_count_ = 0;
  CHandleGlyph** handles_ = nullptr;
  CHandleGlyph* current_ = nullptr;
  int32_t handles_shown_ = 0;
  int32_t reference_shown_ = 0;
  VertexRecord* moved_vertex_ = nullptr;
  VertexRecord* nearest_ = nullptr;
  VertexRecord* moved_copy_vertex_ = nullptr;
  VertexRecord* twin_copy_vertex_ = nullptr;
  int32_t current_index_ = -1;
  GraphicRecord* preview_ = nullptr;
  int32_t hover_kind_ = 0;
  double cursor_[2] = {};
  GraphicRecord* edited_ = nullptr;
  GraphicRecord* working_ = nullptr;
  GraphicRecord* reference_ = nullptr;
  int32_t closed_ = 0;
  int32_t first_node_ = 0;
  int32_t last_node_ = 0;
  int32_t segment_picked_ = 0;
  int32_t closed_twin_ = 0;
  uint8_t edited_kind_ = 0;
  VertexRecord* orthogonal_origin_ = nullptr;
  int32_t press_pending_ = 0;  // a press was taken; its release is still to come
  double press_at_[2] = {};
};

}  // namespace qv::tools
