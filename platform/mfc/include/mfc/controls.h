// The standard controls' classes: thin wrappers over the controls'
// messages.  Owner-drawn buttons, list and combo boxes get WM_DRAWITEM,
// WM_MEASUREITEM and WM_DELETEITEM back from their parent as DrawItem,
// MeasureItem and DeleteItem.  Each class remembers the procedure of its
// control class (GetSuperWndProcAddr) once it has subclassed one.
#pragma once

#include "mfc/wnd.h"

class QV_MFC_API CButton : public CWnd {
  DECLARE_DYNAMIC(CButton)
 public:
  CButton();
  ~CButton() override;
  WNDPROC* GetSuperWndProcAddr() override;
  BOOL Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetCheck() const;
  void SetCheck(int check);
  // Packs several facts: the low two bits are the check state GetCheck gives, and higher bits tell
  // of highlight and focus. Mask before comparing.
  UINT GetState() const;
  // Changes the pushed look alone; the check state stays and no click is reported.
  void SetState(BOOL highlight);
  UINT GetButtonStyle() const;
  void SetButtonStyle(UINT style, BOOL redraw = TRUE);
  virtual void DrawItem(LPDRAWITEMSTRUCT draw);
  BOOL OnChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;
};

class QV_MFC_API CStatic : public CWnd {
  DECLARE_DYNAMIC(CStatic)
 public:
  CStatic();
  ~CStatic() override;
  WNDPROC* GetSuperWndProcAddr() override;
  // Labels made with the default id share it, so give a distinct id to one that must be found by
  // id.
  BOOL Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
};

class QV_MFC_API CEdit : public CWnd {
  DECLARE_DYNAMIC(CEdit)
 public:
  CEdit();
  ~CEdit() override;
  WNDPROC* GetSuperWndProcAddr() override;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // end is one past the last character: 5 and 8 select characters 5, 6 and 7. 0 and -1 select the
  // whole text; a start of -1 removes the selection.
  void SetSel(int start, int end, BOOL no_scroll = FALSE);
  void GetSel(int& start, int& end) const;
  // With nothing selected the text goes in at the caret. By default the user cannot undo the
  // change.
  void ReplaceSel(LPCTSTR text, BOOL can_undo = FALSE);
  // 0 stands for the control's largest limit, not for no text. The limit holds for typing and
  // pasting; text set by the program may be longer.
  void LimitText(int max_chars = 0);
  BOOL GetModify() const;
  void SetModify(BOOL modified = TRUE);
  BOOL SetReadOnly(BOOL read_only = TRUE);
};

class QV_MFC_API CListBox : public CWnd {
  DECLARE_DYNAMIC(CListBox)
 public:
  CListBox();
  ~CListBox() override;
  WNDPROC* GetSuperWndProcAddr() override;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int AddString(LPCTSTR text);
  // Index -1 appends. Unlike AddString, this does not sort, even in a sorted list.
  int InsertString(int index, LPCTSTR text);
  int DeleteString(UINT index);
  void ResetContent();
  int GetCount() const;
  int GetCurSel() const;
  // -1 clears the selection and answers LB_ERR although nothing failed. The parent gets no
  // selection-change notification.
  int SetCurSel(int index);
  void GetText(int index, CString& out) const;
  // Starts after the given index and wraps round to it, so -1 searches from the top. Case is
  // ignored.
  int FindStringExact(int start_after, LPCTSTR text) const;
  // A stored value of -1 cannot be told from LB_ERR.
  DWORD_PTR GetItemData(int index) const;
  int SetItemData(int index, DWORD_PTR data);
  virtual void DrawItem(LPDRAWITEMSTRUCT draw);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT measure);
  // The place to free what an item's data points to, since the control treats that value as a
  // plain number.
  virtual void DeleteItem(LPDELETEITEMSTRUCT item);
  BOOL OnChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;
};

class QV_MFC_API CComboBox : public CWnd {
  DECLARE_DYNAMIC(CComboBox)
 public:
  CComboBox();
  ~CComboBox() override;
  WNDPROC* GetSuperWndProcAddr() override;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int AddString(LPCTSTR text);
  int InsertString(int index, LPCTSTR text);
  int DeleteString(UINT index);
  void ResetContent();
  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int index);
  // Reads a list entry, which may differ from what is typed in the edit field.
  void GetLBText(int index, CString& out) const;
  int FindStringExact(int start_after, LPCTSTR text) const;
  DWORD_PTR GetItemData(int index) const;
  int SetItemData(int index, DWORD_PTR data);
  virtual void DrawItem(LPDRAWITEMSTRUCT draw);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT measure);
  virtual void DeleteItem(LPDELETEITEMSTRUCT item);
  BOOL OnChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;
};

class QV_MFC_API CScrollBar : public CWnd {
  DECLARE_DYNAMIC(CScrollBar)
 public:
  CScrollBar();
  ~CScrollBar() override;
  WNDPROC* GetSuperWndProcAddr() override;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetScrollPos() const;
  // The bar does not keep a dragged thumb's place by itself; the scroll message's handler must set
  // it here.
  int SetScrollPos(int pos, BOOL redraw = TRUE);
  void GetScrollRange(int* min, int* max) const;
  // Pass FALSE for redraw when SetScrollPos follows, to avoid painting twice.
  void SetScrollRange(int min, int max, BOOL redraw = TRUE);
};
