// CArcComplementDragger, the Arc Complement tool: the user picks an arc,
// then clicks (or double-clicks) anywhere; the arc is replaced by the part
// of its circle or ellipse that was missing.
#pragma once

#include <cstdint>

#include "dragger.h"
#include "modlx40.h"

namespace qv::tools {

class CArcComplementDragger : public CDragger {
 public:
  CArcComplementDragger() = default;
  ~CArcComplementDragger() override;

  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord*, int32_t) override { return 1; }
  int32_t candragdepressed() override { return 1; }
  int32_t wantsnextpointfiltered() override { return step_ >= 1 ? 1 : 0; }
  int32_t shiftdown(int32_t) override { return 0; }
  int32_t shiftup(int32_t) override { return 0; }
  int32_t ApplyFieldText(int32_t, const char*) override { return 0; }
  int32_t GetFieldText(int32_t, CString*) override { return 0; }
  int32_t OnLocalMenuCommand(int32_t, void*) override { return 0; }
  int32_t level() override { return 1; }
  int32_t onenter() override { return 1; }
  int32_t ondblclk() override;
  int32_t currentcursor() override { return 32515; }
  int32_t predefined(int32_t) override { return 0; }
  int32_t getpromptID() override { return step_ == 0 ? 413 : 414; }
  int32_t getHelpID() override { return step_ == 0 ? 29277 : 29278; }
  void draw() override;
  void erase() override;
  int32_t ExtInquiry(int32_t code) override { return code == 15 ? 0 : CDragger::ExtInquiry(code); }

 private:
  int32_t Complement();
  void Forget();

  GraphicRecord* complement_ = nullptr;
  GraphicRecord* arc_ = nullptr;
  VertexRecord* click_ = nullptr;
  VertexRecord* near_ = nullptr;
};

}  // namespace qv::tools
