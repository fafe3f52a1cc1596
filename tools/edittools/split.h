// The Split tool: CSplitDragger picks a line-like graphic or an arc and
// hands the rest to one of its two members, CLineSplitDragger (a line,
// polyline, polygon, double line, curve or hatch outline split at a point
// of a segment, "Line Split") or CArcSplitDragger (an arc split at a
// point, a circle or ellipse at two, "Arc Split" / "Circle Split").  The
// members are never made by the factory.
#pragma once

#include <cstdint>

#include "dragger.h"
#include "glyph.h"
#include "modlx40.h"

namespace qv::tools {

// What the Split tool exchanges with its members around each forwarded call.
class CSplitMember : public CDragger {
 public:
  void TakeLocks(const CDragger& from) {
    locked_[0] = from.field_locked(0);
    locked_[1] = from.field_locked(1);
  }
  int32_t changed(int32_t i) const { return changed_[i]; }
  virtual void HideMarkers() = 0;
};

class CLineSplitDragger : public CSplitMember {
 public:
  CLineSplitDragger() : glyph_(2, 255, 0) {}
  ~CLineSplitDragger() override;

  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  int32_t varnumber() override { return 2; }
  int32_t wantsnextpointfiltered() override { return step_ >= 1 ? 1 : 0; }
  int32_t ApplyFieldText(int32_t index, const char* text) override;
  int32_t GetFieldText(int32_t index, CString* text) override;
  int32_t level() override { return 1; }
  int32_t onenter() override;
  int32_t currentcursor() override { return 32512; }
  int32_t predefined(int32_t index) override { return index == 0 ? 1015 : index == 1 ? 1016 : 0; }
  int32_t getpromptID() override { return 402; }
  int32_t getHelpID() override { return step_ == 0 ? 29264 : 29265; }
  void draw() override;
  void paint() override;
  void erase() override;
  void HideMarkers() override;

  double field(int32_t i) const { return field_[i]; }

 private:
  // The marker placed at `along` on the segment, on the side of `across`.
  void PlaceMarker(double along, double across);
  int32_t Commit(VertexRecord* point);
  void Forget();

  GraphicRecord* segment_ = nullptr;
  GraphicRecord* picked_ = nullptr;
  GraphicRecord* marker_ = nullptr;
  double length_ = 0, cos_ = 1, sin_ = 0, origin_[2] = {0, 0};
  double split_[2] = {0, 0};
  double field_[2] = {1, 1};
  CGlyph glyph_;
};

class CArcSplitDragger : public CSplitMember {
 public:
  CArcSplitDragger() : first_glyph_(2, 255, 0), second_glyph_(2, 255, 0) {}
  ~CArcSplitDragger() override;

  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  int32_t varnumber() override { return 2; }
  int32_t candragdepressed() override { return 1; }
  int32_t wantsnextpointfiltered() override { return step_ >= 1 ? 1 : 0; }
  int32_t ApplyFieldText(int32_t index, const char* text) override;
  int32_t GetFieldText(int32_t index, CString* text) override;
  int32_t level() override { return 1; }
  int32_t onenter() override;
  int32_t currentcursor() override { return 32515; }
  int32_t predefined(int32_t index) override { return index == 0 ? 1015 : index == 1 ? 1016 : 0; }
  VertexRecord* getORTHOOrigin() override { return step_ >= 1 ? centre_ : nullptr; }
  int32_t getpromptID() override { return step_ == 0 ? 410 : step_ == 1 ? 411 : 412; }
  int32_t getHelpID() override { return step_ == 0 ? 29279 : step_ == 1 ? 29280 : 29281; }
  void draw() override;
  void paint() override;
  void erase() override;
  void HideMarkers() override;

  double field(int32_t i) const { return field_[i]; }
  double cut() const { return cut_; }

 private:
  // The point of the arc at the polar angle (about the centre, rotation
  // included); false when there is none.
  bool ArcPointAt(double angle, double* x, double* y) const;
  void MoveCut(double x, double y);
  // Start and end as polar angles with the rotation, end above start.
  void Sweep(double* s, double* e) const;
  // The two arcs a and b (polar angles without the rotation) in the old one's place.
  int32_t Split(double a_from, double a_to, double b_from, double b_to, int32_t title);
  void Forget();

  GraphicRecord* arc_ = nullptr;
  GraphicRecord* marker_ = nullptr;
  VertexRecord* centre_ = nullptr;  // the arc's own
  double major_ = 0, minor_ = 0, start_ = 0, end_ = 0, rotation_ = 0;
  double cut_ = 0, first_cut_ = 0;
  int32_t complete_ = 0;
  double field_[2] = {0, 0};
  CGlyph first_glyph_, second_glyph_;
};

class CSplitDragger : public CDragger {
 public:
  CSplitDragger() = default;
  ~CSplitDragger() override;

  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  int32_t varnumber() override { return 2; }
  int32_t candragdepressed() override { return 1; }
  int32_t wantsnextpointfiltered() override { return step_ >= 1 ? 1 : 0; }
  int32_t shiftdown(int32_t) override { return 0; }
  int32_t shiftup(int32_t) override { return 0; }
  int32_t supportsTemporaryORTHO() override { return kind_ == 2 && step_ > 0 ? 1 : 0; }
  int32_t ApplyFieldText(int32_t index, const char* text) override;
  int32_t GetFieldText(int32_t index, CString* text) override;
  int32_t level() override { return 1; }
  int32_t onenter() override;
  int32_t currentcursor() override { return step_ >= 1 ? 32515 : 32512; }
  int32_t predefined(int32_t index) override { return arc_.predefined(index); }
  VertexRecord* getORTHOOrigin() override { return Member() ? Member()->getORTHOOrigin() : nullptr; }
  int32_t getpromptID() override;
  int32_t getHelpID() override;
  void draw() override;
  void paint() override;
  void erase() override;
  int32_t ExtInquiry(int32_t code) override { return code == 15 ? 0 : CDragger::ExtInquiry(code); }

  // Read by the tests.
  const CLineSplitDragger& line() const { return line_; }
  const CArcSplitDragger& arc() const { return arc_; }
  int32_t kind() const { return kind_; }

 private:
  CSplitMember* Member();
  int32_t Forward(VertexRecord* point, bool next);

  CArcSplitDragger arc_;
  CLineSplitDragger line_;
  int32_t kind_ = 0;
};

}  // namespace qv::tools
