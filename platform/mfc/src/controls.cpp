// The standard controls' classes and the owner-draw messages reflected to them.
#include "mfc/controls.h"

#include <string>

#include "internal.h"

namespace {
// Being in an unnamed namespace, this helper belongs to this source file alone and does not clash
// with functions of the same name elsewhere.
LRESULT Send(const CWnd* w, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
  return ::SendMessage(w->m_hWnd, message, wparam, lparam);
}
// Passes a null text on as 0; callers that want an empty string must give one.
LPARAM Text(LPCTSTR text) { return reinterpret_cast<LPARAM>(text); }

// The standard window classes are registered by the system, so no initialisation call comes first.
// Edges are turned into a size: left 5 and right 85 give a width of 80.
BOOL CreateControl(CWnd* w, LPCTSTR class_name, LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return w->CreateEx(0, class_name, text, style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                     rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                     reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)));
}

// Fetches an item's text in two messages, length first and then the copy. The message numbers are
// parameters because list boxes and combo boxes have the same protocol under different numbers.
void ItemText(const CWnd* w, UINT len_message, UINT text_message, int index, CString& out) {
  LRESULT n = Send(w, len_message, static_cast<WPARAM>(index));
  // Clears the caller's string first, so a bad index leaves it empty instead of holding an earlier
  // text.
  out.Empty();
  if (n < 0) return;
  // The length leaves out the terminator, hence the extra byte; a length of 0 still gets a valid
  // buffer.
  char* buffer = out.GetBuffer(static_cast<int>(n) + 1);
  LRESULT got = Send(w, text_message, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
  // Uses the count from the copy itself, since the length message may report more than the text
  // needs. An error counts as 0 characters.
  out.ReleaseBuffer(got < 0 ? 0 : static_cast<int>(got));
}

// The reflected owner-draw messages of list-like controls.
template <class Control>
BOOL ReflectItems(Control* c, UINT message, LPARAM lparam, LRESULT* result) {
  switch (message) {
    case WM_DRAWITEM: c->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lparam)); break;
    case WM_MEASUREITEM: c->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lparam)); break;
    case WM_DELETEITEM: c->DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lparam)); break;
    default: return FALSE;
  }
  if (result) *result = TRUE;
  return TRUE;
}
}  // namespace

// ---- CButton ----
IMPLEMENT_DYNAMIC(CButton, CWnd)
CButton::CButton() = default;
CButton::~CButton() = default;
// The slot is static, so all buttons share one stored window procedure. The other control classes
// here each have a slot of their own in the same way.
WNDPROC* CButton::GetSuperWndProcAddr() {
  static WNDPROC super = nullptr;
  return &super;
}
BOOL CButton::Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, "Button", caption, style, rect, parent, id);
}
// Answers BST_UNCHECKED (0), BST_CHECKED (1) or, for three-state buttons, BST_INDETERMINATE (2).
int CButton::GetCheck() const { return static_cast<int>(Send(this, BM_GETCHECK)); }
void CButton::SetCheck(int check) { Send(this, BM_SETCHECK, static_cast<WPARAM>(check)); }
UINT CButton::GetState() const { return static_cast<UINT>(Send(this, BM_GETSTATE)); }
void CButton::SetState(BOOL highlight) { Send(this, BM_SETSTATE, static_cast<WPARAM>(highlight)); }
// Keeps the low byte of the window style, which includes the button type, and drops the WS_ bits:
// 0x50010003 gives 0x03.
UINT CButton::GetButtonStyle() const { return GetStyle() & 0xFFu; }
void CButton::SetButtonStyle(UINT style, BOOL redraw) { Send(this, BM_SETSTYLE, style, redraw); }
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}
// Uses the draw-only helper instead of ReflectItems, because a button has no list items to measure
// or delete.
BOOL CButton::OnChildNotify(UINT message, WPARAM, LPARAM lparam, LRESULT* result) {
  return qv::mfc::ReflectDrawItem(this, message, lparam, result);
}

// ---- CStatic ----
IMPLEMENT_DYNAMIC(CStatic, CWnd)
CStatic::CStatic() = default;
CStatic::~CStatic() = default;
WNDPROC* CStatic::GetSuperWndProcAddr() {
  static WNDPROC super = nullptr;
  return &super;
}
BOOL CStatic::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, "Static", text, style, rect, parent, id);
}

// ---- CEdit ----
IMPLEMENT_DYNAMIC(CEdit, CWnd)
CEdit::CEdit() = default;
CEdit::~CEdit() = default;
WNDPROC* CEdit::GetSuperWndProcAddr() {
  static WNDPROC super = nullptr;
  return &super;
}
BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, "Edit", "", style, rect, parent, id);
}
// Start 0 with end -1 selects all the text, and a start of -1 removes the selection.
void CEdit::SetSel(int start, int end, BOOL no_scroll) {
  Send(this, EM_SETSEL, static_cast<WPARAM>(start), end);
  // Must follow EM_SETSEL, because it scrolls to wherever the caret is at that moment.
  if (!no_scroll) Send(this, EM_SCROLLCARET);
}
void CEdit::GetSel(int& start, int& end) const {
  // The message writes DWORDs through these pointers. Its return value packs both positions into
  // 16 bits each, so the pointers are what carries positions above 65535.
  DWORD s = 0, e = 0;
  Send(this, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  start = static_cast<int>(s);
  end = static_cast<int>(e);
}
// With nothing selected, the text is inserted at the caret. can_undo decides whether the user can
// undo the change.
void CEdit::ReplaceSel(LPCTSTR text, BOOL can_undo) { Send(this, EM_REPLACESEL, can_undo, Text(text)); }
// Limits what the user can type or paste; text set by the program may be longer. Zero selects the
// control's own default maximum.
void CEdit::LimitText(int max_chars) { Send(this, EM_LIMITTEXT, static_cast<WPARAM>(max_chars)); }
BOOL CEdit::GetModify() const { return Send(this, EM_GETMODIFY) != 0; }
void CEdit::SetModify(BOOL modified) { Send(this, EM_SETMODIFY, modified); }
BOOL CEdit::SetReadOnly(BOOL read_only) { return Send(this, EM_SETREADONLY, read_only) != 0; }

// ---- CListBox ----
IMPLEMENT_DYNAMIC(CListBox, CWnd)
CListBox::CListBox() = default;
CListBox::~CListBox() = default;
WNDPROC* CListBox::GetSuperWndProcAddr() {
  static WNDPROC super = nullptr;
  return &super;
}
BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, "ListBox", "", style, rect, parent, id);
}
// Answers the item's index, which in a sorted list need not be the last one, or a negative LB_
// error code.
int CListBox::AddString(LPCTSTR text) { return static_cast<int>(Send(this, LB_ADDSTRING, 0, Text(text))); }
// Inserts at the given place even in a list with the LBS_SORT style, and -1 appends.
int CListBox::InsertString(int index, LPCTSTR text) {
  return static_cast<int>(Send(this, LB_INSERTSTRING, static_cast<WPARAM>(index), Text(text)));
}
// Answers the number of items left, or LB_ERR. Later items move down by one.
int CListBox::DeleteString(UINT index) { return static_cast<int>(Send(this, LB_DELETESTRING, index)); }
void CListBox::ResetContent() { Send(this, LB_RESETCONTENT); }
int CListBox::GetCount() const { return static_cast<int>(Send(this, LB_GETCOUNT)); }
int CListBox::GetCurSel() const { return static_cast<int>(Send(this, LB_GETCURSEL)); }
// An index of -1 clears the selection, and the answer is then LB_ERR although nothing failed.
int CListBox::SetCurSel(int index) { return static_cast<int>(Send(this, LB_SETCURSEL, static_cast<WPARAM>(index))); }
void CListBox::GetText(int index, CString& out) const { ItemText(this, LB_GETTEXTLEN, LB_GETTEXT, index, out); }
// The search starts after start_after and wraps round to the top, so -1 covers the list from its
// first item. Case is ignored.
int CListBox::FindStringExact(int start_after, LPCTSTR text) const {
  return static_cast<int>(Send(this, LB_FINDSTRINGEXACT, static_cast<WPARAM>(start_after), Text(text)));
}
// An error comes back as LB_ERR, here a value with all bits set, so it looks the same as stored
// data of -1.
DWORD_PTR CListBox::GetItemData(int index) const {
  return static_cast<DWORD_PTR>(Send(this, LB_GETITEMDATA, static_cast<WPARAM>(index)));
}
int CListBox::SetItemData(int index, DWORD_PTR data) {
  return static_cast<int>(Send(this, LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
}
void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
// Reached through ReflectItems when items are removed, ResetContent included, so a derived class
// can release what its item data points to here.
void CListBox::DeleteItem(LPDELETEITEMSTRUCT) {}
BOOL CListBox::OnChildNotify(UINT message, WPARAM, LPARAM lparam, LRESULT* result) {
  return ReflectItems(this, message, lparam, result);
}

// ---- CComboBox ----
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
CComboBox::CComboBox() = default;
CComboBox::~CComboBox() = default;
WNDPROC* CComboBox::GetSuperWndProcAddr() {
  static WNDPROC super = nullptr;
  return &super;
}
BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, "ComboBox", "", style, rect, parent, id);
}
int CComboBox::AddString(LPCTSTR text) { return static_cast<int>(Send(this, CB_ADDSTRING, 0, Text(text))); }
int CComboBox::InsertString(int index, LPCTSTR text) {
  return static_cast<int>(Send(this, CB_INSERTSTRING, static_cast<WPARAM>(index), Text(text)));
}
int CComboBox::DeleteString(UINT index) { return static_cast<int>(Send(this, CB_DELETESTRING, index)); }
void CComboBox::ResetContent() { Send(this, CB_RESETCONTENT); }
int CComboBox::GetCount() const { return static_cast<int>(Send(this, CB_GETCOUNT)); }
int CComboBox::GetCurSel() const { return static_cast<int>(Send(this, CB_GETCURSEL)); }
// An index of -1 clears both the selection and the text shown in the edit field, and answers
// CB_ERR.
int CComboBox::SetCurSel(int index) { return static_cast<int>(Send(this, CB_SETCURSEL, static_cast<WPARAM>(index))); }
void CComboBox::GetLBText(int index, CString& out) const {
  ItemText(this, CB_GETLBTEXTLEN, CB_GETLBTEXT, index, out);
}
int CComboBox::FindStringExact(int start_after, LPCTSTR text) const {
  return static_cast<int>(Send(this, CB_FINDSTRINGEXACT, static_cast<WPARAM>(start_after), Text(text)));
}
// As with the list box, a failure is a value with all bits set and not 0.
DWORD_PTR CComboBox::GetItemData(int index) const {
  return static_cast<DWORD_PTR>(Send(this, CB_GETITEMDATA, static_cast<WPARAM>(index)));
}
int CComboBox::SetItemData(int index, DWORD_PTR data) {
  return static_cast<int>(Send(this, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
}
void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
void CComboBox::DeleteItem(LPDELETEITEMSTRUCT) {}
// Shares ReflectItems with the list box, so the three empty handlers above are the places where
// owner-drawn behaviour comes in.
BOOL CComboBox::OnChildNotify(UINT message, WPARAM, LPARAM lparam, LRESULT* result) {
  return ReflectItems(this, message, lparam, result);
}

// ---- CScrollBar ----
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
CScrollBar::CScrollBar() = default;
CScrollBar::~CScrollBar() = default;
WNDPROC* CScrollBar::GetSuperWndProcAddr() {
  static WNDPROC super = nullptr;
  return &super;
}
BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, "ScrollBar", "", style, rect, parent, id);
}
// SB_CTL means the window is itself the scroll bar, not a window with bars at its edges. The
// leading :: picks the system function; without it the name would find this method.
int CScrollBar::GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
// Answers the previous position. The system moves a position outside the range to the nearest
// limit.
int CScrollBar::SetScrollPos(int pos, BOOL redraw) { return ::SetScrollPos(m_hWnd, SB_CTL, pos, redraw); }
void CScrollBar::GetScrollRange(int* min, int* max) const { ::GetScrollRange(m_hWnd, SB_CTL, min, max); }
void CScrollBar::SetScrollRange(int min, int max, BOOL redraw) {
  ::SetScrollRange(m_hWnd, SB_CTL, min, max, redraw);
}
