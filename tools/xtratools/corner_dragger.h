// CCornerDragger: the base of the corner tools.  The user picks two
// entities (lines, polylines, double lines, arcs); the base remembers the
// segment hit on each and which of its ends stays, decides the case and
// hands it to one of ten operations that each tool fills in.  It also
// holds the tools' shared local menu (the whole multiline, Delete Gaps,
// Delete CutLines, Cleanup) and the routines with which every operation
// rewrites the drawing (replacement by an edited copy, cutting a
// polyline, opening a closed one, relinking the copies).
#pragma once

#include <cstdint>

#include "corner_geometry.h"
#include "glyph.h"
#include "graphic_dragger.h"

namespace qv::tools {

// The case messages (message boxes with an OK button).
extern const char* const kMsgNotPossible;
extern const char* const kMsgSameMultiline;
extern const char* const kMsgClosedMultiline;
extern const char* const kMsgNotStartEnd;
extern const char* const kMsgCannotFillet;
extern const char* const kMsgWrongSelection;

// What a pick found.
struct CornerPick {
  GraphicRecord* graphic = nullptr;
  int32_t start = -1, end = -1;
  double half_width = 0;
  uint16_t alignment = 0;
  int32_t double_line = 0;
};

// Two parallel segments squared off: each index pair kept end first, the
// kept ends and the levelled moving ends.
struct ParallelEnds {
  int32_t s1[2] = {-1, -1}, s2[2] = {-1, -1};
  Pt k1, k2, m1, m2;
};

class CCornerDragger : public CGraphicDragger {
 public:
  CCornerDragger();
  ~CCornerDragger() override;

  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  int32_t candragdepressed() override;
  int32_t wantsnextpointfiltered() override;
  int32_t ApplyFieldText(int32_t index, const char* text) override;
  int32_t GetFieldText(int32_t index, CString* text) override;
  int32_t OnLocalMenuCommand(int32_t first, void* third) override;
  int32_t onenter() override;
  int32_t predefined(int32_t index) override;
  int32_t getpromptID() override;
  int32_t getfirstLMIDS() override;
  int32_t getnextLMIDS() override;
  void paint() override;
  const TreeDescriptor* GetDefaultTreeDescriptor() override;
  int32_t ExtInquiry(int32_t code) override;
  int32_t GetLMHelpID(int32_t item) override;

  // The ten operations of the corner tools, in this order.
  virtual int32_t ShowSegmentEnds(GraphicRecord* graphic, int32_t segment, int32_t double_line);
  virtual int32_t AcceptSecondSegment(GraphicRecord* graphic, int32_t segment, int32_t double_line);
  virtual int32_t ResolveTwoSegments();
  virtual int32_t CornerAdjacent();
  virtual int32_t CornerSkipOne();
  virtual int32_t CornerWholePolyline();
  virtual int32_t CornerTwoEnds();
  virtual int32_t CornerParallel(VertexRecord* reference);
  virtual int32_t CornerArcArc();
  virtual int32_t CornerArcLine();

  // Picking one entity at the point (work-plane coordinates); 1 picked.
  int32_t PickCornerSegment(VertexRecord* point, CornerPick* out, VertexRecord* nearest, int32_t first_pick);

  // The shared editing routines.
  // A copy replacing the graphic in the drawing (inserted right after it,
  // the old one made not normal); null when it cannot be made.  A copy
  // already made (and edited while outside the drawing) may be given.
  GraphicRecord* ReplaceByCopy(GraphicRecord* old, GraphicRecord* made = nullptr);
  // Both into the open undo record, the copy drawn.
  void RecordReplacement(GraphicRecord* old, GraphicRecord* copy);
  // The links of a replaced graphic moved to its copy.
  void RelinkReplacedGraphic(GraphicRecord* old, GraphicRecord* copy);
  // Cuts the polyline at its segment (kept, moved): see the source.  1 when
  // a vertex was removed.
  int32_t SplitPolylineAt(GraphicRecord* graphic, int32_t* kept, int32_t* moved, GraphicRecord* receiver);
  static int32_t RotateClosedPolyline(GraphicRecord* graphic, int32_t index);
  int32_t DeleteGaps();
  int32_t DeleteCutLines();

  // Read by the tests.
  const CornerPick& first() const { return first_; }
  const CornerPick& second() const { return second_; }
  const int32_t* first_indices() const { return first_seg_; }
  const int32_t* second_indices() const { return second_seg_; }
  VertexRecord* reference_point() const { return reference_; }
  VertexRecord* first_point() const { return pick1_; }
  int32_t cleanup_option() const { return cleanup_; }
  bool glyphs_shown() const { return glyph_shown_[0] || glyph_shown_[1]; }

 protected:
  // A message box with the text and an OK button; answers 0.
  static int32_t CaseMessage(const char* text);
  void DrawGraphic(GraphicRecord* graphic, int32_t mode);
  void HideGlyphs();
  void ShowGlyphAt(int32_t which, GraphicRecord* graphic, VertexRecord* vertex);
  // The reference point of a pick (see the source).
  void PickReference(const CornerPick& pick, const VertexRecord* point, double out[3]);
  int32_t VertexCount(GraphicRecord* graphic) const;
  bool IsArc(GraphicRecord* graphic) const { return graphic && GraphicGetKind(graphic) == GRAPHIC_KIND_ARC; }
  int32_t ChooseEnds();
  // With the index pairs set (inner end, free end): where the two lines
  // meet, then the end choice.  1 chosen; 0 the lines do not meet (result
  // code 1 left set when memory ran out); -1 the choice failed.
  int32_t MeetAndChooseEnds();
  // The parallel segments oriented and their moving ends brought level (see
  // the source); a foot that lies within `margin` of the other segment's
  // kept end counts as behind it.
  bool SquareParallelEnds(VertexRecord* reference, ParallelEnds* out, double margin = 0);
  // Moves a parallel end of a copy; on a closed polyline whose first vertex
  // is repeated at its end, the first vertex and its repeat move together.
  void MoveParallelEnd(GraphicRecord* copy, int32_t index, const Pt& to) const;

  CornerPick first_, second_;
  GraphicRecord* copy1_ = nullptr;
  GraphicRecord* copy2_ = nullptr;
  VertexRecord* meet_ = nullptr;
  VertexRecord* kept1_ = nullptr;
  VertexRecord* kept2_ = nullptr;
  VertexRecord* pick1_ = nullptr;
  VertexRecord* pick2_ = nullptr;
  VertexRecord* reference_ = nullptr;
  int32_t saved_first_seg_[2] = {-1, -1};
  int32_t first_seg_[2] = {-1, -1};   // kept end, moving end
  int32_t second_seg_[2] = {-1, -1};
  CGlyph glyph_[2]{{kGlyphSquare, 0, 1}, {kGlyphSquare, 0, 1}};
  int32_t glyph_shown_[2] = {0, 0};
  int32_t cleanup_ = 1;
  int32_t menu_walk_ = 0;
  bool pick_beeped_ = false;  // the last pick sounded its refusal
};

}  // namespace qv::tools
