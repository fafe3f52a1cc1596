// The painting shared by the text pickers (font faces, font sizes, pen
// widths) and the library's resource module.
#include <cstring>

#include "mfc/module.h"
#include "picker_internal.h"
#include "win/module.h"
#include "win/resource.h"

namespace qv::propsheet {

bool ComboItemText(HWND combo, int index, std::string* text) {
  text->clear();
  if (index < 0) return false;
  const LRESULT length = ::SendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return false;
  // The reported length leaves out the terminating zero that CB_GETLBTEXT writes, hence one byte
  // more: 5 characters need 6.
  std::string buffer(static_cast<size_t>(length) + 1, '\0');
  if (::SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data())) < 0)
    return false;
  text->assign(buffer.c_str());
  return true;
}

void PaintTextItem(CComboBox& picker, const DRAWITEMSTRUCT& draw, uint32_t flag, BlankPaint blank) {
  const int index = static_cast<int>(draw.itemID);
  std::string text;
  bool is_blank;
  if (index == -1) {
    // The face without a selection: blank while no value is shown, else not drawn.
    if (ShowsValue(flag)) return;
    is_blank = true;
  } else {
    // An item whose text cannot be read is painted like a blank one.
    is_blank = !ComboItemText(picker.m_hWnd, index, &text);
  }
  CDC dc;
  dc.Attach(draw.hDC);
  const CRect item(draw.rcItem);
  if (is_blank) {
    if (blank == BlankPaint::kWhite) dc.FillSolidRect(&item, RGB(255, 255, 255));
    // Each way out after Attach has to detach, or the CDC destructor would delete the DC that the
    // draw message lent.
    dc.Detach();
    return;
  }
  const bool selected = (draw.itemState & ODS_SELECTED) != 0;
  const COLORREF back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  dc.FillSolidRect(&item, back);
  const COLORREF old_text = dc.SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  const COLORREF old_back = dc.SetBkColor(back);
  dc.ExtTextOut(item.left + 4, item.top + 1, ETO_CLIPPED, &item, text.c_str(), static_cast<UINT>(text.size()),
                nullptr);
  dc.SetTextColor(old_text);
  dc.SetBkColor(old_back);
  // The focus rectangle is drawn by XOR, so it comes after the fill, which would wipe it out.
  if (draw.itemState & ODS_FOCUS) dc.DrawFocusRect(&item);
  dc.Detach();
}

HINSTANCE LibraryModule() {
  // The address of a static in this library leads to the library's own module, not to the
  // executable's.
  static const int anchor = 0;
  return qv::win::ModuleFromAddress(&anchor);
}

HINSTANCE LibraryResourceModule(LPCSTR name, LPCSTR type) {
  HINSTANCE found = AfxFindResourceHandle(name, type);
  // AfxFindResourceHandle may answer a default module when none has the resource, so the search is
  // repeated on its answer before that is used.
  if (found && FindResource(found, name, type)) return found;
  return LibraryModule();
}

}  // namespace qv::propsheet
