// CGraphicDragger: the base of the tools that create one graphic.  It keeps
// a temporary graphic attached to the drawing but outside its tree, draws it
// as an XOR rubber band and commits it to the root graphic in an undo record
// titled with the tool's tooltip.
#pragma once

#include "dragger.h"

namespace qv::tools {

class CGraphicDragger : public CDragger {
 public:
  CGraphicDragger();
  ~CGraphicDragger() override;

  int32_t reset(DrawingRecord* drawing) override;
  int32_t shiftdown(int32_t key) override;
  int32_t shiftup(int32_t key) override;
  GraphicRecord* getAddedGraphic() override;
  int32_t level() override;
  int32_t onenter() override;
  int32_t onMODLXchange(int32_t value, const ChangeNotifyRecord* change) override;
  int32_t currentcursor() override;
  void draw() override;
  void paint() override;
  void erase() override;
  const TreeDescriptor* GetDefaultTreeDescriptor() override;

  virtual int32_t CanFinishOnEnter();
  virtual int32_t CreateTempGraphic();
  virtual int32_t CommitGraphic(int32_t recreate);

  GraphicRecord* temp_graphic() const { return temp_; }

 protected:
  // The 16-bit id of the drawing's current default tree in its tree table, 0 when none.
  uint16_t CurrentStyleTreeId();
  void ApplyStyleTree();
  // Undo record of the tool's title around the added graphic.
  void RecordUndo(GraphicRecord* added);

  int32_t create_temp_ = 0;
  GraphicRecord* temp_ = nullptr;
  GraphicRecord* added_ = nullptr;
  uint8_t kind_ = GRAPHIC_KIND_VERTEX;
};

}  // namespace qv::tools
