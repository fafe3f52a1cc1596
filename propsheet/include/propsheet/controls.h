// Controls of the property sheet library that are not table pickers: the
// check list box and the angle spin button.
#pragma once

#include "mfc/commctrl.h"
#include "mfc/controls.h"
#include "mfc/dc.h"
#include "propsheet/propsheet.h"

// An owner-drawn list box (owner-draw-fixed, has-strings) with a check box
// in front of every item.  An item's check state is its item data (0
// unchecked).  A click anywhere on a row toggles it; the space bar toggles
// the selected item.  The embedding code constructs it and attaches it to
// its list box.
class ATTRSHEET_CLASS CNORVCheckListBox : public CListBox {
  DECLARE_DYNAMIC(CNORVCheckListBox)
 public:
  ~CNORVCheckListBox() override;
  // Appends the text and sets its state; the new index or LB_ERR.
  int AddString(LPCSTR text, int checked);
  // As AddString: the index is not used, the item is appended.
  int InsertString(int index, LPCSTR text, int checked);
  virtual int IsItemChecked(int index) const;
  virtual void CheckItem(int index, int state);
  void ToggleItem(int index);
  // The height of "M" in the list box's display context; 16 without one.
  int ItemHeight();
  // 0 when the item has no rectangle, else invalidates it and returns 1.
  int InvalidateItem(int index, BOOL erase);
  // The item under a client point: -1 outside the client area; below the
  // items the item count when `past_end` is set, else -1.
  int ItemFromPoint(POINT point, BOOL past_end);
  // The item's check square: 0, or -1 when the item has no rectangle.
  int GetCheckRect(int index, RECT* rect);
  // Fills the window colour from (left, top), `right` wide and `bottom`
  // high, then the check mark at (left, top) when checked.
  void DrawCheck(CDC* dc, int left, int top, int right, int bottom, COLORREF colour, int checked);
  void DrawItem(LPDRAWITEMSTRUCT draw) override;
  void MeasureItem(LPMEASUREITEMSTRUCT measure) override;

 protected:
  LRESULT OnLButtonDown(WPARAM wparam, LPARAM lparam);
  LRESULT OnKeyDown(WPARAM wparam, LPARAM lparam);
  DECLARE_MESSAGE_MAP()
};

// A spin button whose buddy edit holds an angle of the active drawing: a
// click steps the whole degrees and keeps the bearing letters and what is
// written after the degrees; a text that is no angle of the drawing's
// system is rewritten in the drawing's angle format after the step.
class ATTRSHEET_CLASS CMySpinButtonCtrl : public CSpinButtonCtrl {
  DECLARE_DYNCREATE(CMySpinButtonCtrl)
 public:
  CMySpinButtonCtrl();
  ~CMySpinButtonCtrl() override;

 protected:
  LRESULT OnLButtonDown(WPARAM wparam, LPARAM lparam);
  DECLARE_MESSAGE_MAP()
};

namespace qv::propsheet {
// The shared check image ("W95CHECK"), null until a check list box first
// paints or when it cannot be loaded.
ATTRSHEET_CLASS HBITMAP CheckImage();
}  // namespace qv::propsheet
