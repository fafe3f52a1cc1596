// CListControl: the owner-drawn list base of the pickers (creation, the
// base fill, the fixed height, the frame's notices).
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "modlx40.h"
#include "picker_internal.h"

using namespace qv::propsheet;

namespace {
// Gives the pickers built on a list box their creation, sizing, filling and key lookup. Creation
// through Create or WM_CREATE runs the hook OnPickerCreate, WM_INITIALUPDATE then sets font and
// height and tells the frame, and WM_FILLPICKER reaches FillFromTable. The fill keeps the table
// and the current key in m_pTable and m_nCurrent, which derived classes read while painting. Item
// texts begin with their key, so GetItemID and FindItem need no separate index.
constexpr int kListHeight = 320;
}  // namespace

IMPLEMENT_DYNAMIC(CListControl, CListBox)

WNDPROC CListControl::lpfnSuperWndProc = nullptr;

BEGIN_MESSAGE_MAP(CListControl, CListBox)
  ON_MESSAGE(WM_NCCREATE, OnNcCreate)
  ON_MESSAGE(WM_CREATE, OnCreateMessage)
  ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdate)
  ON_MESSAGE(WM_DESTROY, OnDestroyMessage)
  ON_MESSAGE(WM_LBUTTONDOWN, OnLButtonDown)
  ON_MESSAGE(WM_FILLPICKER, OnFillPicker)
END_MESSAGE_MAP()

CListControl::CListControl(UINT id)
    : m_nID(id),
      m_nFixedHeight(kListHeight),
      m_nKind(0),
      m_dwCreateStyle(0),
      m_bAutoDelete(FALSE),
      m_pTable(nullptr),
      m_nCurrent(0),
      m_bCreated(FALSE) {}

// Wraps an existing window and makes the object delete itself when that window is destroyed, so it
// must come from new.
CListControl::CListControl(UINT id, HWND window) : CListControl(id) {
  m_bAutoDelete = TRUE;
  if (window) Attach(window);
}

CListControl::~CListControl() {
  // Cleared first: DestroyWindow leads to PostNcDestroy, which would otherwise delete the object a
  // second time.
  m_bAutoDelete = FALSE;
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
}

WNDPROC* CListControl::GetSuperWndProcAddr() { return &lpfnSuperWndProc; }

void CListControl::PostNcDestroy() {
  if (m_bAutoDelete) delete this;
}

BOOL CListControl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!CListBox::Create(style, rect, parent, id)) return FALSE;
  // If WM_CREATE reached OnCreateMessage, the flag is set and the hook has run; this branch covers
  // a window whose creation did not pass through there.
  if (!m_bCreated) {
    m_dwCreateStyle = style | WS_CHILD;
    m_bCreated = TRUE;
    if (OnPickerCreate() == -1) {
      DestroyWindow();
      return FALSE;
    }
  }
  return TRUE;
}

// Hook for what a derived picker needs before it paints; a return of -1 makes the creation fail.
int CListControl::OnPickerCreate() { return 0; }

LRESULT CListControl::OnNcCreate(WPARAM, LPARAM lparam) {
  if (const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lparam)) m_dwCreateStyle = cs->style;
  return Default();
}

LRESULT CListControl::OnCreateMessage(WPARAM, LPARAM) {
  // The list box sets itself up first, so the hook works on a finished control.
  if (Default() == -1) return -1;
  m_bCreated = TRUE;
  return OnPickerCreate() == -1 ? -1 : 0;
}

LRESULT CListControl::OnInitialUpdate(WPARAM, LPARAM) {
  // Font and height are set before the frame hears of the control. The width stays as it is; just
  // the height is replaced by m_nFixedHeight.
  if (CFont* font = SharedPickerFont()) SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font->m_hObject), FALSE);
  RECT r;
  GetWindowRect(&r);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, r.right - r.left, m_nFixedHeight,
                 SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER);
  TellFrame(this, m_nID, PICKER_CREATED);
  return 0;
}

LRESULT CListControl::OnDestroyMessage(WPARAM, LPARAM) {
  // Told before the default handling, while the window still exists.
  TellFrame(this, m_nID, PICKER_DESTROYED);
  return Default();
}

LRESULT CListControl::OnLButtonDown(WPARAM, LPARAM) { return Default(); }

LRESULT CListControl::OnFillPicker(WPARAM wparam, LPARAM lparam) {
  // A null lparam becomes a request without a table, which empties the list. The request is a
  // plain pointer, so the message has to be sent, not posted, while the sender keeps it alive.
  const TableFillRequest none{nullptr, {}, 0};
  const auto* request = reinterpret_cast<const TableFillRequest*>(lparam);
  FillFromTable(wparam, request ? request : &none);
  return 0;
}

// Returns 0 when the item can't be read. The buffer needs room for kPickerItemChars characters and
// a terminator.
uint32_t CListControl::GetItemID(int index, char* buffer) {
  if (!buffer || !m_hWnd) return 0;
  buffer[0] = '\0';
  const LRESULT length = SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return 0;
  // LB_GETTEXT takes no buffer size, so the text goes into a string of the reported length and is
  // cut to fit the caller's buffer afterwards.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  if (SendMessage(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data())) < 0) return 0;
  const size_t n = std::min(std::strlen(text.c_str()), static_cast<size_t>(kPickerItemChars));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return ParseControlItem(buffer);
}

int CListControl::FindItem(uint32_t key) {
  if (key == PICKER_KEY_NONE || key == PICKER_KEY_INDETERMINATE || !m_hWnd) return -1;
  char prefix[16];
  // An empty name leaves just the key part, of which 9 characters are compared without regard to
  // case. The first match wins, and -1 means none.
  MakeItemText(key, "", prefix);
  const int count = GetCount();
  for (int i = 0; i < count; ++i) {
    CString text;
    GetText(i, text);
    if (strncasecmp(static_cast<const char*>(text), prefix, 9) == 0) return i;
  }
  return -1;
}

// Keeps the table pointer without owning it; the callers check the request for null beforehand.
void CListControl::BeginFill(const TableFillRequest* request) {
  m_pTable = request->table;
  m_nCurrent = request->current;
}

// A key that isn't found gives -1, which clears the selection.
void CListControl::SelectKey(uint32_t key) { SetCurSel(FindItem(key)); }

void CListControl::FillFromTable(WPARAM, const TableFillRequest* request) {
  if (!request || !m_hWnd) return;
  // The old items go even when the new request has no table.
  ResetContent();
  m_pTable = request->table;
  m_nCurrent = request->current;
  if (!m_pTable) return;
  char text[kPickerItemBuffer];
  for (const NamedEntry& e : NamedEntries(m_pTable)) {
    MakeItemText(e.id, e.name.c_str(), text);
    AddString(text);
  }
  SelectKey(m_nCurrent);
}
