// CStretchDragger, the Stretch tool: the user drags a selection window,
// then gives a base point and its destination.  Graphics the window
// catches whole move by the displacement; line-like graphics keep their
// vertices outside the window and have those inside moved (with a double
// line's cut-line ends inside), which stretches them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dragger.h"
#include "glyph.h"
#include "modlx40.h"

namespace qv::tools {

class CStretchDragger : public CDragger {
 public:
  CStretchDragger() = default;
  ~CStretchDragger() override;

  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  int32_t varnumber() override { return 2; }
  int32_t candragdepressed() override { return step_ == 2 ? 0 : 1; }
  int32_t cangetimmediate() override { return 0; }
  int32_t wantsnextpointfiltered() override { return step_ >= 2 ? 1 : 0; }
  int32_t shiftdown(int32_t) override { return 0; }
  int32_t shiftup(int32_t) override { return 0; }
  int32_t supportsTemporaryORTHO() override { return step_ == 3 ? 1 : 0; }
  int32_t ApplyFieldText(int32_t index, const char* text) override;
  int32_t GetFieldText(int32_t index, CString* text) override;
  int32_t level() override { return 1; }
  int32_t onenter() override;
  int32_t onLocalMenu(int32_t first, int32_t item, void* third) override;
  int32_t ondblclk() override { return 0; }
  int32_t currentcursor() override;
  int32_t predefined(int32_t index) override { return index == 0 ? 1001 : index == 1 ? 1002 : 0; }
  VertexRecord* getORTHOOrigin() override { return step_ >= 3 ? base_ : nullptr; }
  int32_t getpromptID() override { return step_ >= 0 && step_ <= 3 ? 416 + step_ : 416; }
  int32_t getHelpID() override { return step_ >= 0 && step_ <= 3 ? 29270 + step_ : 29270; }
  int32_t getfirstLMIDS() override;
  int32_t getnextLMIDS() override { return 0; }
  void* CanYou(void*, void*) override { return nullptr; }
  void draw() override;
  void paint() override;
  void erase() override;
  int32_t ExtInquiry(int32_t code) override { return code == 15 ? 0 : CDragger::ExtInquiry(code); }
  int32_t GetLMHelpID(int32_t item) override { return item == 2 ? 29703 : 0; }

  // Read by the tests.
  size_t grip_count() const { return grips_.size(); }
  int32_t grips_shown() const { return grips_shown_; }
  double distance() const { return distance_; }
  double angle() const { return angle_; }

 private:
  int32_t FirstCorner(VertexRecord* point);
  int32_t SecondCorner();
  int32_t BasePoint(VertexRecord* point);
  int32_t Destination(VertexRecord* point);
  // Moves what the window caught by the band's vector.
  void Stretch();
  // Whether the vertex graphic has a frame vertex inside the window or, a
  // double line (of the kind id given), a cut-line vertex inside it; with
  // `collect` the vertices are copied to the moving vertices.  Whether it
  // has frame vertices at all goes to *has_frame.
  bool CatchesVertices(GraphicRecord* g, bool collect, int32_t dline_method, bool* has_frame);
  void DeselectAll(int32_t mode);
  void DisposeAll();
  void SetDestination();

  std::vector<std::unique_ptr<CGlyph>> grips_;
  GraphicRecord* window_ = nullptr;
  GraphicRecord* band_ = nullptr;
  GraphicRecord* moving_ = nullptr;
  VertexRecord* base_ = nullptr;  // the band's own vertices
  VertexRecord* destination_ = nullptr;
  double distance_ = 0, angle_ = 0;
  int32_t whole_ = 1;
  int32_t grips_shown_ = 0;
};

}  // namespace qv::tools
