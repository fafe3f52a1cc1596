// CComboControl: the owner-drawn combo base of the pickers (creation, the
// base fill, the drop-down height, the frame's notices, mouse forwarding).
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "modlx40.h"
#include "picker_internal.h"

using namespace qv::propsheet;

namespace {

// Gives the pickers a combo box that lists a table's entries and reports to its frame. Creation
// runs OnPickerCreate, WM_INITIALUPDATE then sets font and drop-down height and tells the frame,
// and WM_FILLPICKER loads the list through FillFromTable. m_bPaintArmed ties fills to painting: a
// fill clears it, and SkipUnarmedPaint reads and sets it again. Mouse messages go on to the
// parent, depending on m_bCustomize and on whether the point lies in the strip at the right edge.
constexpr int kButtonStrip = 16;
constexpr int kDropDownLimit = 320;

// The point of a mouse message in the parent's client coordinates.
LPARAM ToParent(HWND window, HWND parent, LPARAM lparam) {
  POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  MapWindowPoints(window, parent, &p, 1);
  // The WORD casts keep negative coordinates intact: -5 is packed as 0xFFFB, and GET_X_LPARAM
  // reads it back as -5.
  return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}

bool InStrip(HWND window, LPARAM lparam) {
  RECT client;
  GetClientRect(window, &client);
  // In a client area 100 wide the strip starts at x = 84. The height is not tested.
  return GET_X_LPARAM(lparam) >= client.right - kButtonStrip;
}

}  // namespace

IMPLEMENT_DYNAMIC(CComboControl, CComboBox)

WNDPROC CComboControl::lpfnSuperWndProc = nullptr;

BEGIN_MESSAGE_MAP(CComboControl, CComboBox)
  ON_MESSAGE(WM_NCCREATE, OnNcCreate)
  ON_MESSAGE(WM_CREATE, OnCreateMessage)
  ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdate)
  ON_MESSAGE(WM_DESTROY, OnDestroyMessage)
  ON_MESSAGE(WM_LBUTTONDOWN, OnLButtonDown)
  ON_MESSAGE(WM_MOUSEMOVE, OnMouseMove)
  ON_MESSAGE(WM_RBUTTONDOWN, OnRButtonDown)
  ON_MESSAGE(WM_FILLPICKER, OnFillPicker)
END_MESSAGE_MAP()

CComboControl::CComboControl(UINT id)
    : m_nID(id),
      m_dwCreateStyle(0),
      m_nDropHeight(0),
      m_bAutoDelete(FALSE),
      m_pTable(nullptr),
      m_nCurrent(0),
      m_bDialogCtrl(FALSE),
      m_bPaintArmed(TRUE),
      m_bCustomize(FALSE),
      m_bCreated(FALSE) {}

CComboControl::CComboControl(UINT id, HWND window) : CComboControl(id) {
  m_bAutoDelete = TRUE;
  // A window that already has a permanent object is left to it, since a handle can map to one
  // object at a time.
  if (window && !CWnd::FromHandlePermanent(window)) Attach(window);
}

CComboControl::~CComboControl() {
  // Deleting the object destroys its window first; it must not delete
  // itself again on the way.
  m_bAutoDelete = FALSE;
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
}

WNDPROC* CComboControl::GetSuperWndProcAddr() { return &lpfnSuperWndProc; }

void CComboControl::PostNcDestroy() {
  // An object with m_bAutoDelete set must come from new, and nothing may use it after its window
  // is gone.
  if (m_bAutoDelete) delete this;
}

BOOL CComboControl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  const int parent_id = parent && parent->m_hWnd ? parent->GetDlgCtrlID() : 0;
  // Set before the window exists, so that handlers running during creation already see it. Without
  // a parent window the id is 0, which counts as a dialog control.
  m_bDialogCtrl = parent_id >= 0xE800 && parent_id <= 0xE8FF ? FALSE : TRUE;
  if (!CComboBox::Create(style, rect, parent, id)) return FALSE;
  // A window of the system class gets its creation messages before the
  // object is attached: take them over here.
  if (!m_bCreated) {
    m_dwCreateStyle = style | WS_CHILD;
    m_bCustomize = FALSE;
    m_bCreated = TRUE;
    if (OnPickerCreate() == -1) {
      DestroyWindow();
      return FALSE;
    }
  }
  return TRUE;
}

int CComboControl::OnPickerCreate() { return 0; }

LRESULT CComboControl::OnNcCreate(WPARAM, LPARAM lparam) {
  if (const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lparam)) m_dwCreateStyle = cs->style;
  m_bCustomize = FALSE;
  return Default();
}

LRESULT CComboControl::OnCreateMessage(WPARAM, LPARAM) {
  if (Default() == -1) return -1;
  // Tells Create that the hook has had its turn, so OnPickerCreate is not run a second time there.
  // A -1 from the hook makes the window creation fail.
  m_bCreated = TRUE;
  return OnPickerCreate() == -1 ? -1 : 0;
}

int CComboControl::MeasuredItemHeight() {
  MEASUREITEMSTRUCT m{};
  m.CtlType = ODT_COMBOBOX;
  m.CtlID = m_nID;
  m.itemID = 0;
  // MeasureItem is called directly on a zeroed structure; a height it does not fill in stays 0,
  // which ResizeDropDown tests for before dividing.
  MeasureItem(&m);
  return static_cast<int>(m.itemHeight);
}

void CComboControl::ResizeDropDown() {
  if (!m_hWnd) return;
  RECT r;
  GetWindowRect(&r);
  const int closed = (r.bottom - r.top) + 3 * GetSystemMetrics(SM_CYBORDER);
  const int item = MeasuredItemHeight();
  const int count = GetCount();
  // With closed = 24, an item height of 16 and 30 items, the full height would be 504, so n = (320
  // - 24) / 16 = 18 and the height becomes 312. With 5 items n is cut to 5 and the height is 104.
  // If the items have no height, the previous m_nDropHeight is used again.
  if (item > 0 && m_nDropHeight != closed + count * item) {
    int n = (kDropDownLimit - closed) / item;
    if (n >= count) n = count;
    m_nDropHeight = closed + n * item;
  }
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, r.right - r.left, m_nDropHeight,
                 SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER);
}

LRESULT CComboControl::OnInitialUpdate(WPARAM, LPARAM) {
  // Controls here are drawn with the three-dimensional look already.
  if (CFont* font = SharedPickerFont()) SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font->m_hObject), FALSE);
  ResizeDropDown();
  TellFrame(this, m_nID, PICKER_CREATED);
  return 0;
}

LRESULT CComboControl::OnDestroyMessage(WPARAM, LPARAM) {
  // The frame is told before the default handling, while the window and its id can still be used.
  TellFrame(this, m_nID, PICKER_DESTROYED);
  return Default();
}

LRESULT CComboControl::OnLButtonDown(WPARAM wparam, LPARAM lparam) {
  const bool strip = InStrip(m_hWnd, lparam);
  // Outside customizing, a click in the strip gets the default handling, which can open the list;
  // a click elsewhere goes to the parent. While customizing, the strip is forwarded too, so the
  // list does not open.
  if (strip && !m_bCustomize) return Default();
  if (m_bCustomize && strip) SetCursor(LoadCursor(nullptr, IDC_SIZEALL));
  if (HWND parent = ::GetParent(m_hWnd)) ::SendMessage(parent, WM_LBUTTONDOWN, wparam, ToParent(m_hWnd, parent, lparam));
  return 0;
}

LRESULT CComboControl::OnMouseMove(WPARAM wparam, LPARAM lparam) {
  if (!m_bCustomize) {
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    return 0;
  }
  SetCursor(LoadCursor(nullptr, InStrip(m_hWnd, lparam) ? IDC_SIZEALL : IDC_ARROW));
  if (HWND parent = ::GetParent(m_hWnd)) ::SendMessage(parent, WM_MOUSEMOVE, wparam, ToParent(m_hWnd, parent, lparam));
  return 0;
}

LRESULT CComboControl::OnRButtonDown(WPARAM wparam, LPARAM lparam) {
  if (HWND parent = ::GetParent(m_hWnd)) ::SendMessage(parent, WM_RBUTTONDOWN, wparam, ToParent(m_hWnd, parent, lparam));
  return 0;
}

LRESULT CComboControl::OnFillPicker(WPARAM wparam, LPARAM lparam) {
  // A message without a request is treated as one with a null table, which empties the list.
  const TableFillRequest none{nullptr, {}, 0};
  const auto* request = reinterpret_cast<const TableFillRequest*>(lparam);
  FillFromTable(wparam, request ? request : &none);
  // FillFromTable leaves the flag cleared. Setting it here means a fill by message does not make
  // SkipUnarmedPaint return TRUE, while a direct call does so once.
  m_bPaintArmed = TRUE;
  return 0;
}

BOOL CComboControl::SkipUnarmedPaint() {
  if (m_bPaintArmed) return FALSE;
  m_bPaintArmed = TRUE;
  return TRUE;
}

// Splits an item into key and name: for "0000002A\tWalls" it returns 42 and leaves "Walls" in the
// buffer. The buffer must hold kPickerItemChars characters and the terminator. A failed read also
// returns 0, so 0 does not prove that the item has key 0.
uint32_t CComboControl::GetItemID(int index, char* buffer) {
  if (!buffer || !m_hWnd) return 0;
  buffer[0] = '\0';
  const LRESULT length = SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return 0;
  // The text is read whole and cut to the buffer's size.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  if (SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data())) < 0) return 0;
  const size_t n = std::min(std::strlen(text.c_str()), static_cast<size_t>(kPickerItemChars));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return ParseControlItem(buffer);
}

int CComboControl::AddItem(LPCSTR text) { return AddString(text); }

int CComboControl::FindItem(uint32_t key) {
  if (key == PICKER_KEY_NONE || key == PICKER_KEY_INDETERMINATE || !m_hWnd) return -1;
  char prefix[16];
  MakeItemText(key, "", prefix);
  const int count = GetCount();
  for (int i = 0; i < count; ++i) {
    CString text;
    GetLBText(i, text);
    // The nine characters are the eight hex digits and the tab, so the whole key must match.
    // Ignoring case lets lower-case digits match as well.
    if (strncasecmp(static_cast<const char*>(text), prefix, 9) == 0) return i;
  }
  return -1;
}

// Takes over the table and current key without touching the list. The request must not be null
// here, unlike in FillFromTable.
void CComboControl::BeginFill(const TableFillRequest* request) {
  m_bPaintArmed = FALSE;
  m_pTable = request->table;
  m_nCurrent = request->current;
}

// A key that is not in the list gives -1, which clears the selection.
void CComboControl::SelectKey(uint32_t key) { SetCurSel(FindItem(key)); }

void CComboControl::FillFromTable(WPARAM, const TableFillRequest* request) {
  if (!request || !m_hWnd) return;
  m_bPaintArmed = FALSE;
  // The list is emptied before the table is looked at, so a null table leaves an empty picker
  // rather than old items.
  ResetContent();
  m_pTable = request->table;
  m_nCurrent = request->current;
  if (!m_pTable) return;
  char text[kPickerItemBuffer];
  for (const NamedEntry& e : NamedEntries(m_pTable)) {
    MakeItemText(e.id, e.name.c_str(), text);
    AddItem(text);
  }
  // The selection comes last because ResetContent dropped it and FindItem can find the key only
  // once the items are in.
  SelectKey(m_nCurrent);
}
