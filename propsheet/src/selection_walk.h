// One walk over the graphics a page edits (or over the sheet's preview
// graphics), the sheet, container and flag mask looked up once for the
// whole walk; the steps of CGraphicPropertyPage::GetFirstObject and
// GetNextObject, for loops that visit every graphic for one property.
#pragma once

#include <cstdint>

#include "propsheet/graphic_sheet.h"

namespace attrsheet {

class SelectionWalk {
 public:
  SelectionWalk(CGraphicPropertySheet* sheet, int preview, uintptr_t position = 0);
  GraphicRecord* First();
  GraphicRecord* Next();
  uintptr_t Position() const { return position_; }

 private:
  GraphicRecord* container_ = nullptr;
  int32_t mask_ = 0;
  int preview_ = 0;
  uintptr_t position_ = 0;
};

}  // namespace attrsheet
