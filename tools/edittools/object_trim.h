// CObjectTrimDragger, the Object Trim tool: the user picks cutting edges
// (the drawing's selection, more with Shift), then clicks objects; the
// piece of a clicked line, polyline, polygon, arc, circle or ellipse that
// holds the click and lies between the nearest crossings with the edges
// is removed, and a double line gets a gap there.  Each trim is one undo
// record ("Trim Line" or "Trim Arc").
#pragma once

#include <cstdint>
#include <functional>

#include "dragger.h"
#include "modlx40.h"

namespace qv::tools {

class CObjectTrimDragger : public CDragger {
 public:
  CObjectTrimDragger() = default;
  ~CObjectTrimDragger() override;

  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord*, int32_t) override { return 0; }
  int32_t candragdepressed() override { return 0; }
  int32_t wantsnextpointfiltered() override { return 0; }
  int32_t shiftdown(int32_t key) override;
  int32_t shiftup(int32_t key) override;
  int32_t GetFieldText(int32_t, CString*) override { return 0; }
  int32_t level() override { return 1; }
  int32_t onenter() override { return 0; }
  int32_t currentcursor() override;
  int32_t predefined(int32_t) override { return 0; }
  int32_t getpromptID() override;
  int32_t getHelpID() override;
  int32_t allowsUndo() override { return step_ == 0 || step_ == 2 ? 1 : 0; }
  void draw() override {}
  int32_t ExtInquiry(int32_t code) override;

  // Read by the tests.
  int32_t shift_held() const { return shift_; }
  int32_t closed() const { return closed_; }
  double pick_parameter() const { return pick_; }
  double before_cut() const { return before_; }
  double after_cut() const { return after_; }
  double total_length() const { return total_; }
  const Matrix* edge_matrix() const { return edge_matrix_; }

 private:
  // Each intersection of the piece with the cutting edges handed to `cut`;
  // the number of intersections.
  int32_t ForEachIntersection(GraphicRecord* piece, VertexRecord* near, const std::function<void(VertexRecord*)>& cut);
  // The trims: 1 done, 0 failed (nothing changed).
  int32_t Trim(GraphicRecord* object, VertexRecord* near, GraphicRecord* segment);
  int32_t TrimArc(GraphicRecord* arc, VertexRecord* near);
  int32_t TrimOutline(GraphicRecord* object, VertexRecord* near, GraphicRecord* segment);
  int32_t CutOutline(GraphicRecord* outline, VertexRecord* near, GraphicRecord* segment);
  int32_t GapDoubleLine(GraphicRecord* dline, VertexRecord* near);
  int32_t SplitPolyline(GraphicRecord* outline);
  // An arc copy inserted after the old one, running from `from` to `to`
  // (angles from the arc's rotation); null when it cannot be made.
  GraphicRecord* ArcPiece(GraphicRecord* arc, GraphicRecord* after, double from, double to);
  void DrawGraphic(GraphicRecord* g, int32_t mode);
  // Opens the undo record titled by line 1 of the string.
  void StartRecord(int32_t title_id);
  // The replaced graphic made not normal and recorded, the view updated.
  void Retire(GraphicRecord* old);
  void ForgetCutPoints();

  int32_t shift_ = 0;
  int32_t closed_ = 0;
  double pick_ = 0;
  double arc_rotation_ = 0, arc_start_ = 0, arc_sweep_ = 0;
  double before_ = 0, after_ = 0;
  double total_ = 0, segment_start_ = 0;
  double before_position_ = 0, after_position_ = 0;
  VertexRecord* centre_ = nullptr;  // the arc's own
  VertexRecord* before_point_ = nullptr;
  VertexRecord* after_point_ = nullptr;
  // The segments that hold the two cuts (indices of their start vertices).
  int32_t before_segment_ = -1, after_segment_ = -1;
  Matrix* plane_matrix_ = nullptr;
  Matrix* edge_matrix_ = nullptr;
};

}  // namespace qv::tools
