// CKaldrovexCBox: a small owner-drawn combo box with a red mark in front of
// each text; every item owns a text object.  Inside the library only.
#include <string>

#include "picker_internal.h"
#include "sample_combo.h"

// Keeps each item's text as a heap CString in the item data: AddLine hands it over, DrawItem
// paints it beside the mark, and DeleteItem frees it when the item goes.
IMPLEMENT_DYNAMIC(CKaldrovexCBox, CComboBox)

int CKaldrovexCBox::AddLine(CString* text) {
  const int index = CComboBox::AddString("line");
  if (index >= 0) SetItemData(index, reinterpret_cast<DWORD_PTR>(text));
  else delete text;
  return index;
}

void CKaldrovexCBox::MeasureItem(LPMEASUREITEMSTRUCT measure) {
  if (!measure) return;
  measure->itemHeight = measure->itemData ? 30u : static_cast<UINT>(GetOwnerDrawFixedTextHeight(m_hWnd));
}

void CKaldrovexCBox::DeleteItem(LPDELETEITEMSTRUCT item) {
  if (item) delete reinterpret_cast<CString*>(item->itemData);
}

void CKaldrovexCBox::DrawItem(LPDRAWITEMSTRUCT draw) {
  if (!draw || !draw->hDC || static_cast<int>(draw->itemID) == -1) return;
  CDC dc;
  dc.Attach(draw->hDC);
  const CRect r(draw->rcItem);
  const bool selected = (draw->itemState & ODS_SELECTED) != 0;
  if (draw->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
    dc.FillSolidRect(&r, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    // In an item 30 pixels high the mark is 15 wide and 30 - 10 - 15 = 5 high; the text starts at
    // 25, leaving a gap of 10.
    dc.FillSolidRect(r.left, r.top + 15, 15, r.bottom - 10 - (r.top + 15), RGB(255, 0, 0));
    const auto* text = reinterpret_cast<const CString*>(draw->itemData);
    if (text) {
      const COLORREF old_text = dc.SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      const int old_mode = dc.SetBkMode(TRANSPARENT);
      CRect t(r);
      t.left += 25;
      dc.DrawText(*text, &t, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
      dc.SetBkMode(old_mode);
      dc.SetTextColor(old_text);
    }
  }
  // The focus frame is drawn by XOR, so the same call on gaining and losing focus draws and then
  // erases it.
  if (draw->itemAction & ODA_FOCUS) dc.DrawFocusRect(&r);
  // The device context belongs to the system; without this the CDC destructor would delete it.
  dc.Detach();
}
