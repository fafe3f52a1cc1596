// CShrinkExtendDragger, the Shrink / Extend Line tool: the user clicks
// near an end of an open line or polyline, then a boundary; the end vertex
// moves to where the end segment's infinite line meets the boundary.  A
// double line is extended with its walls and end cut line, and with
// "Cleanup" on the boundary is opened where the double line meets it.
#pragma once

#include <cstdint>

#include "dragger.h"
#include "glyph.h"
#include "modify_pick.h"
#include "modlx40.h"

namespace qv::tools {

class CShrinkExtendDragger : public CDragger {
 public:
  CShrinkExtendDragger() : marker_(4, 0, 1) {}
  ~CShrinkExtendDragger() override;

  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord*, int32_t) override { return 0; }
  int32_t wantsnextpointfiltered() override { return 0; }
  int32_t shiftdown(int32_t) override { return 0; }
  int32_t shiftup(int32_t) override { return 0; }
  int32_t GetFieldText(int32_t, CString*) override { return 0; }
  int32_t OnLocalMenuCommand(int32_t first, void* third) override;
  int32_t level() override { return 1; }
  int32_t onenter() override { return 0; }
  int32_t currentcursor() override { return 32512; }
  int32_t predefined(int32_t) override { return 0; }
  int32_t getpromptID() override { return step_ == 0 ? 404 : 405; }
  int32_t getHelpID() override { return step_ == 0 ? 29268 : 29269; }
  int32_t getfirstLMIDS() override { return cleanup_ ? 100 | 0x80000 : 100; }
  int32_t getnextLMIDS() override { return 0; }
  void draw() override;
  void paint() override;
  void erase() override;
  int32_t ExtInquiry(int32_t code) override { return code == 15 ? 0 : CDragger::ExtInquiry(code); }
  int32_t GetLMHelpID(int32_t item) override { return item == 1 ? 29702 : 0; }

  // Read by the tests.
  int32_t end_choice() const { return end_choice_; }
  int32_t cleanup() const { return cleanup_; }
  const CGlyph& marker() const { return marker_; }

 private:
  int32_t PickLine(VertexRecord* point);
  int32_t PickBoundary(VertexRecord* point);
  // The crossing of the line through a and b with the boundary piece
  // nearest the reference; null when none (the caller disposes it).
  VertexRecord* Crossing(const double a[2], const double b[2], GraphicRecord* piece, const VertexRecord* reference);
  int32_t ExtendLine(VertexRecord* x);
  int32_t ExtendDoubleLine(VertexRecord* x, GraphicRecord* boundary, GraphicRecord* piece,
                           const VertexRecord* click);
  // Opens the boundary between the wall points (the picked double line's
  // copy when the boundary is the picked line itself).
  void OpenBoundary(GraphicRecord* boundary, GraphicRecord* dline_copy, const VertexRecord* p1,
                    const VertexRecord* p2, const double fixed1[2], const double fixed2[2]);
  void Forget();

  GraphicRecord* picked_ = nullptr;
  GraphicRecord* segment_ = nullptr;
  int32_t end_choice_ = -1;
  int32_t cleanup_ = 1;
  CGlyph marker_;
};

}  // namespace qv::tools
