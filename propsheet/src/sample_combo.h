// CKaldrovexCBox: the library's small sample combo box (not exported).
#pragma once

#include "mfc/controls.h"
#include "mfc/cstring.h"
#include "propsheet/propsheet.h"

class CKaldrovexCBox : public CComboBox {
  DECLARE_DYNAMIC(CKaldrovexCBox)
 public:
  // Appends the text "line" owning `text` as its data; the index (the text
  // is deleted when the item cannot be added).
  int AddLine(CString* text);
  void DrawItem(LPDRAWITEMSTRUCT draw) override;
  void MeasureItem(LPMEASUREITEMSTRUCT measure) override;
  void DeleteItem(LPDELETEITEMSTRUCT item) override;
};
