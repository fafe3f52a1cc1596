// The linear and array copy tools: copies of the Select tool's selection in
// a row (Linear, Linear Fit) or a grid (Array, Array Fit), each run one undo
// record, with the pending transform of the Select tool applied to every
// copy.  The copy run itself (progress, cursor, the walk of the selection)
// is shared with the other copy tools.
#pragma once

#include <cstdint>
#include <functional>

#include "dragger.h"

namespace qv::tools {

class CSelectDragger;

// The drawing variables of the counts and their defaults.
constexpr uint16_t kVarCopySets = 20513;
constexpr uint16_t kVarCopyRows = 20514;
constexpr uint16_t kVarCopyCols = 20515;
// The largest count the edit bar takes; a stored count above it reads as it.
constexpr int32_t kMaxCopyCount = 32699;

// A count read from the drawing's variables: the default when the drawing
// holds none (or 0), at most kMaxCopyCount.
int32_t ReadCopyCount(DrawingRecord* drawing, uint16_t id, int32_t fallback);
void WriteCopyCount(DrawingRecord* drawing, uint16_t id, int32_t value);

// The copy run: `positions` places, the offset of place k from `offset`;
// every selected graphic of the root (or every child of `holder`) copied
// under the Select tool's pending transform followed by the offset, the
// copies appended unselected to the root in one undo record titled with the
// tool's own title.  Progress is shown for runs projected beyond about two
// seconds.  0x4000, or 0xC000 when an engine call ran out of memory (the
// copies made so far stay in the record).
int32_t RunCopies(CDragger* tool, CSelectDragger* select, int64_t positions,
                  const std::function<void(int64_t k, double* dx, double* dy)>& offset, GraphicRecord* holder);
// The same run with the whole matrix of place k built from the pending
// transform (null when it cannot be made, which ends the run with 0xC000);
// a place whose matrix is the identity makes no copies.
using PositionMatrix = std::function<Matrix*(int64_t k, const Matrix* pending)>;
int32_t RunCopiesAt(CDragger* tool, CSelectDragger* select, int64_t positions, const PositionMatrix& at,
                    GraphicRecord* holder);

// A temporary graphic of the kind for the tools' feedback, always visible
// (no vertices yet); null when it cannot be made.
GraphicRecord* NewFeedbackGraphic(int32_t kind);
// The graphic drawn exclusive-or into the viewport (a second draw removes it); nothing for null.
void XorDraw(GraphicRecord* graphic, Viewport* viewport);
// The Select tool of this module as the previous dragger; null for any other.
CSelectDragger* SelectToolOf(CDragger* previous);

// The count of positions kept in "$COPYSETS" (Linear and Radial Copy): on a
// change of drawing written back to the one left, then written to the
// drawing once loaded, else read from it (default 2, negative read as 0).
void SyncCopySets(DrawingRecord* before, DrawingRecord* drawing, int32_t* count, int32_t* loaded);

// What the tools that run over the Select tool share: no Shift handling,
// level 2, the arrow cursor, their XOR feedback drawn after the previous
// dragger's paint and taken away by drawing it again; the Select tool under
// them (not owned).
class COverSelectTool : public CDragger {
 public:
  int32_t shiftdown(int32_t) override { return 0; }
  int32_t shiftup(int32_t) override { return 0; }
  int32_t level() override { return 2; }
  int32_t currentcursor() override { return 32512; }
  void paint() override;
  void erase() override { draw(); }

 protected:
  CSelectDragger* select_tool_ = nullptr;
};

// What the linear and array tools share: the Select tool's reference point,
// the two offset fields and the rubber graphic (owned).
class CCopyToolBase : public COverSelectTool {
 public:
  ~CCopyToolBase() override;
  int32_t preferstohideprevious() override { return 2; }

  double offset_x() const { return offset_[0]; }
  double offset_y() const { return offset_[1]; }

 protected:
  // The first steps of a reset: refused (0x4000) when already bound to a
  // drawing or not over the Select tool; the offsets cleared, the fields
  // marked changed, the CDragger reset.  -1 to go on, else the answer.
  int32_t BeginReset(DrawingRecord* drawing, int32_t fields, DrawingRecord** before);
  // A new rubber graphic of `count` vertices at the Select tool's reference point; false when it cannot be made.
  bool NewRubberAtReference(int32_t count);
  // The end of a reset: the auxiliary pen and the rubber drawn with a drawing (4), else 6; 0xC000 out of memory.
  int32_t EndReset(DrawingRecord* drawing);
  // An offset typed into field 0 or 1: taken when it is a length and differs.
  void TypedOffset(int32_t index, const char* text);
  // The run at a copy of the vertex (Enter).
  int32_t RunAt(VertexRecord* vertex);
  // The rubber graphic disposed and the vertices into it forgotten.
  virtual void DropRubber();
  virtual void PlaceRubber() = 0;

  double reference_[2] = {0, 0};
  double offset_[2] = {0, 0};
  GraphicRecord* rubber_ = nullptr;
};

class CLinearCopyDragger : public CCopyToolBase {
 public:
  explicit CLinearCopyDragger(bool fit) : fit_(fit) {}
  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  int32_t varnumber() override { return 3; }
  int32_t supportsTemporaryORTHO() override { return 1; }
  int32_t ApplyFieldText(int32_t index, const char* text) override;
  int32_t GetFieldText(int32_t index, CString* text) override;
  int32_t onenter() override;
  int32_t predefined(int32_t index) override;
  VertexRecord* getORTHOOrigin() override { return rubber_start_; }
  int32_t getpromptID() override { return fit_ ? 405 : 404; }
  int32_t getHelpID() override { return fit_ ? 29493 : 29492; }
  void draw() override;

  int32_t count() const { return count_; }

 private:
  void PlaceRubber() override;
  void DropRubber() override;
  bool fit_;
  int32_t count_ = 2;
  VertexRecord* rubber_start_ = nullptr;
  VertexRecord* rubber_end_ = nullptr;
  int32_t count_loaded_ = 0;
};

class CFitLinearCopyDragger : public CLinearCopyDragger {
 public:
  CFitLinearCopyDragger() : CLinearCopyDragger(true) {}
};

class CArrayCopyDragger : public CCopyToolBase {
 public:
  explicit CArrayCopyDragger(bool fit) : fit_(fit) {}
  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  int32_t varnumber() override { return 4; }
  int32_t ApplyFieldText(int32_t index, const char* text) override;
  int32_t GetFieldText(int32_t index, CString* text) override;
  int32_t onenter() override;
  int32_t predefined(int32_t index) override;
  int32_t getpromptID() override { return fit_ ? 405 : 404; }
  int32_t getHelpID() override { return fit_ ? 29495 : 29494; }
  void draw() override;

  int32_t rows() const { return rows_; }
  int32_t columns() const { return columns_; }

 private:
  void PlaceRubber() override;
  void DropRubber() override;
  bool fit_;
  int32_t rows_ = 1;
  int32_t columns_ = 1;
  VertexRecord* corners_[4] = {};
  int32_t counts_loaded_ = 0;
};

class CFitArrayCopyDragger : public CArrayCopyDragger {
 public:
  CFitArrayCopyDragger() : CArrayCopyDragger(true) {}
};

}  // namespace qv::tools
