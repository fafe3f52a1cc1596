// Control bars: the base's update pass and layout, the toolbar (its
// resource, images, button states, fly-by texts, rows for docking at a side
// and for floating) and the status bar (its panes).  Also
// CWnd::RepositionBars, which lays bars out in any window.
#include "mfc/bars.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "comctl/statusbar.h"
#include "comctl/toolbar.h"
#include "gdi/font.h"
#include "gdi/gdi.h"
#include "gdi/icon.h"
#include "dock.h"
#include "internal.h"
#include "mfc/frame.h"
#include "win/metrics.h"
#include "win/resource.h"

namespace {
constexpr DWORD kBarStyles = 0x0040FFFFu;  // the CBRS_ bits kept by the bar, not the window
constexpr int kPaneBorder = 3;              // each side of a pane's text
constexpr int kToolbarBorder = 2;           // above and below the buttons
constexpr UINT_PTR kFlyByTimer = 0xE000;    // looks whether the pointer left the fly-by button
constexpr UINT kFlyByCheck = 200;           // milliseconds between looks

CRuntimeClass* BarClass() { return RUNTIME_CLASS(CControlBar); }
}  // namespace

// ---- laying bars out ----
void CWnd::RepositionBars(UINT first, UINT last, UINT left_over) {
  // Works from an `area` that starts as the whole client rectangle and shrinks with each bar
  // placed; what remains at the end goes to the child whose id is `left_over`. In a 400 by 300
  // client area a top bar 28 high gets (0, 0, 400, 28), and the next bar starts from a top of 28.
  if (!m_hWnd) return;
  RECT area{};
  ::GetClientRect(m_hWnd, &area);
  HWND rest = nullptr;
  // The bars along the top and bottom span the width; those at the sides
  // lie between them.
  std::vector<HWND> children;
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  // The partition has to be stable, as the bars on one side are stacked in the order of the child
  // windows. Children that are no control bars land in the first group too, which does no harm
  // because the loop below passes over them.
  std::stable_partition(children.begin(), children.end(), [](HWND child) {
    CWnd* w = FromHandlePermanent(child);
    return !w || !w->IsKindOf(BarClass()) || !(static_cast<CControlBar*>(w)->m_dwStyle & CBRS_ORIENT_VERT) ||
           (static_cast<CControlBar*>(w)->m_dwStyle & CBRS_ORIENT_HORZ);
  });
  for (HWND child : children) {
    UINT id = static_cast<UINT>(::GetDlgCtrlID(child));
    // Noted before the tests below, so the window that gets the rest needs to be neither a control
    // bar nor within `first` to `last`.
    if (id == left_over) rest = child;
    CWnd* w = FromHandlePermanent(child);
    if (!w || !w->IsKindOf(BarClass()) || id < first || id > last) continue;
    // Looks at the bar's own style bit rather than at IsWindowVisible, which also asks the
    // parents: bars are thus laid out properly while their frame is still hidden.
    if (!(::GetWindowLongPtr(child, GWL_STYLE) & WS_VISIBLE)) continue;  // hidden bars take no room
    auto* bar = static_cast<CControlBar*>(w);
    DWORD align = bar->m_dwStyle & CBRS_ALIGN_ANY;
    // A bar with no alignment bits counts as horizontal and goes to the top in the last branch
    // below.
    bool horizontal = !(align & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) || (align & CBRS_ORIENT_HORZ);
    // Only the thickness of the answer is used, cy for a horizontal bar and cx for a vertical one;
    // the other direction is taken from `area`.
    CSize size = bar->CalcFixedLayout(TRUE, horizontal);
    RECT r = area;
    if (align & CBRS_ALIGN_BOTTOM) {
      // Clamped to the opposite edge, so a bar that finds too little room is cut down, to nothing
      // if need be, and `area` never turns inside out.
      r.top = std::max(area.top, area.bottom - size.cy);
      area.bottom = r.top;
    } else if (!horizontal && (align & CBRS_ALIGN_RIGHT)) {
      r.left = std::max(area.left, area.right - size.cx);
      area.right = r.left;
    } else if (!horizontal) {
      r.right = std::min(area.right, area.left + size.cx);
      area.left = r.right;
    } else {
      r.bottom = std::min(area.bottom, area.top + size.cy);
      area.top = r.bottom;
    }
    ::MoveWindow(child, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  }
  if (rest)
    ::MoveWindow(rest, area.left, area.top, std::max<LONG>(0, area.right - area.left),
                 std::max<LONG>(0, area.bottom - area.top), TRUE);
}

// ---- CControlBar ----
IMPLEMENT_DYNAMIC(CControlBar, CWnd)

CControlBar::CControlBar() : m_dwStyle(0), m_dwDockStyle(0), m_pDockSite(nullptr), m_nDockBarID(AFX_IDW_DOCKBAR_TOP) {}

CControlBar::~CControlBar() {
  // The frame's list holds plain pointers, so the bar must take itself out before it goes.
  // WM_NCDESTROY does the same in OnWndMsg; whichever comes first clears m_pDockSite, and the
  // other then has nothing to do.
  if (m_pDockSite) {
    auto& list = m_pDockSite->m_listControlBars;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    m_pDockSite = nullptr;
  }
}

// The base has no content to measure, so it keeps the thickness the window has now and reports 0
// for the direction along the side.
CSize CControlBar::CalcFixedLayout(BOOL, BOOL horizontal) {
  RECT r{};
  GetWindowRect(&r);
  return horizontal ? CSize(0, r.bottom - r.top) : CSize(r.right - r.left, 0);
}

// The length is ignored here, and any mode without LM_VERTDOCK is laid out as horizontal. A bar
// that can wrap into rows overrides this.
CSize CControlBar::CalcDynamicLayout(int, DWORD mode) {
  return CalcFixedLayout((mode & LM_STRETCH) != 0, (mode & LM_VERTDOCK) == 0);
}

void CControlBar::SetBarStyle(DWORD style) {
  const DWORD old = m_dwStyle;
  // Stored before the hook runs, so the hook sees the new style in the member and the old one in
  // its argument. Without a window the style is only stored, and the Create functions of both bars
  // below replace it with their own argument.
  m_dwStyle = style;
  if (m_hWnd && old != style) OnBarStyleChange(old, style);
}

void CControlBar::OnBarStyleChange(DWORD, DWORD) {}

// Only the side bits are kept. While the result is 0, the toolbar neither starts a drag nor
// answers a double click, as its message handler tests this field.
void CControlBar::EnableDocking(DWORD dock_style) { m_dwDockStyle = dock_style & CBRS_ALIGN_ANY; }

namespace {
// A control's style bit following the bar's CBRS_TOOLTIPS.
void FollowTooltips(HWND control, DWORD old_style, DWORD new_style, DWORD bit) {
  // The exclusive or leaves the bit set only when it differs between the two styles, so other
  // style changes do not touch the control.
  if (((old_style ^ new_style) & CBRS_TOOLTIPS) == 0) return;
  LONG style = ::GetWindowLong(control, GWL_STYLE);
  style = (new_style & CBRS_TOOLTIPS) ? (style | static_cast<LONG>(bit)) : (style & ~static_cast<LONG>(bit));
  ::SetWindowLong(control, GWL_STYLE, style);
}
}  // namespace

CWnd* CControlBar::UpdateTarget() const { return GetOwner(); }

// The update pass arrives as a message whose wparam says whether commands without a handler are to
// be disabled. A hidden bar skips the work but still reports the message as handled.
BOOL CControlBar::OnWndMsg(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  if (message == WM_IDLEUPDATECMDUI) {
    if (IsWindowVisible())
      if (CWnd* target = UpdateTarget()) OnUpdateCmdUI(target, static_cast<BOOL>(wparam));
    *result = 0;
    return TRUE;
  }
  if (message == WM_NCDESTROY && m_pDockSite) {
    auto& list = m_pDockSite->m_listControlBars;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    m_pDockSite = nullptr;
  }
  return CWnd::OnWndMsg(message, wparam, lparam, result);
}

namespace {
// Joins a frame's list of bars when made in one.
void JoinFrame(CControlBar* bar, CWnd* parent) {
  // With a parent that is no frame, m_pDockSite stays null and the bar takes no part in docking.
  // The search keeps a bar from being listed twice.
  auto* frame = dynamic_cast<CFrameWnd*>(parent);
  if (!frame) return;
  bar->m_pDockSite = frame;
  auto& list = frame->m_listControlBars;
  if (std::find(list.begin(), list.end(), bar) == list.end()) list.push_back(bar);
}

// A toolbar button offered to the update pass.
class ToolCmdUI : public CCmdUI {
 public:
  void Enable(BOOL on) override {
    // Records that the enabled state was set in the course of the update, apart from the message
    // that changes the button itself.
    m_bEnableChanged = TRUE;
    ::SendMessage(m_pOther->m_hWnd, TB_ENABLEBUTTON, m_nID, MAKELPARAM(on ? TRUE : FALSE, 0));
  }
  // 0 clears both states, 1 presses the button, and 2 presses it and marks it indeterminate. Both
  // messages go out each time, so that a change from 2 to 1 also takes the indeterminate look
  // away.
  void SetCheck(int check) override {
    ::SendMessage(m_pOther->m_hWnd, TB_CHECKBUTTON, m_nID, MAKELPARAM(check ? TRUE : FALSE, 0));
    ::SendMessage(m_pOther->m_hWnd, TB_INDETERMINATE, m_nID, MAKELPARAM(check == 2 ? TRUE : FALSE, 0));
  }
  void SetText(LPCTSTR) override {}  // buttons show images only
};

// A status pane offered to the update pass.
class StatusCmdUI : public CCmdUI {
 public:
  void Enable(BOOL on) override;
  void SetCheck(int check) override;
  void SetText(LPCTSTR text) override;
};
}  // namespace

// ---- CToolBar ----
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

CToolBar::CToolBar() : m_sizeImage(16, 15), m_sizeButton(23, 22), m_nMRUWidth(32767), m_nHotIndex(-1), m_bDragging(false), m_ptGrab{} {}

void CToolBar::OnBarStyleChange(DWORD old_style, DWORD new_style) {
  FollowTooltips(m_hWnd, old_style, new_style, TBSTYLE_TOOLTIPS);
}
CToolBar::~CToolBar() = default;

WNDPROC* CToolBar::GetSuperWndProcAddr() {
  // One slot shared by all toolbars and separate from the status bars' slot, since the two control
  // classes have different window procedures.
  static WNDPROC super = nullptr;
  return &super;
}

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id) { return CreateEx(parent, 0, style, {0, 0, 0, 0}, id); }

BOOL CToolBar::CreateEx(CWnd* parent, DWORD ctrl_style, DWORD style, const RECT&, UINT id) {
  if (!parent || !parent->m_hWnd) return FALSE;
  InitCommonControls();
  m_dwStyle = style & kBarStyles;
  // The CCS_ bits stop the control from sizing and placing itself against its parent, which would
  // work against RepositionBars. The window is made with no size and gets one when bars are laid
  // out.
  DWORD window = (style & ~kBarStyles) | WS_CHILD | ctrl_style | CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NORESIZE |
                 CCS_NODIVIDER | ((m_dwStyle & CBRS_TOOLTIPS) ? TBSTYLE_TOOLTIPS : 0);
  if (!CWnd::CreateEx(0, TOOLBARCLASSNAME, "", window, 0, 0, 0, 0, parent->m_hWnd,
                      reinterpret_cast<HMENU>(static_cast<uintptr_t>(id))))
    return FALSE;
  // The control must know the size of TBBUTTON before any button is added, so this comes ahead of
  // everything SetButtons sends.
  SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
  // The owner is what UpdateTarget returns: it gets the command updates and the fly-by messages.
  SetOwner(parent);
  JoinFrame(this, parent);
  return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT id) { return LoadToolBar(MAKEINTRESOURCE(id)); }

// The resource is a run of 16-bit words, low byte first: version, image width, image height,
// count, then one command id per button with 0 for a separator. The images come from a bitmap
// resource of the same name.
BOOL CToolBar::LoadToolBar(LPCTSTR name) {
  if (!m_hWnd) return FALSE;
  HMODULE module = qv::mfc::FindResourceInChain(name, RT_TOOLBAR);
  HRSRC found = module ? FindResource(module, name, RT_TOOLBAR) : nullptr;
  if (!found) return FALSE;
  DWORD size = SizeofResource(module, found);
  const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
  if (!bytes || size < 8) return FALSE;
  auto word = [&](size_t at) { return static_cast<UINT>(bytes[at] | (bytes[at + 1] << 8)); };
  UINT version = word(0), w = word(2), h = word(4), count = word(6);
  // Checked before any id is read: 5 entries need 8 + 10 = 18 bytes, and a shorter resource is
  // refused. The count is one word, so the sum cannot overflow.
  if (version != 1 || w == 0 || h == 0 || w > 256 || h > 256 || 8u + 2u * count > size) return FALSE;
  std::vector<UINT> ids(count);
  int images = 0;
  for (UINT i = 0; i < count; ++i) {
    ids[i] = word(8 + 2 * i);
    if (ids[i]) ++images;
  }
  HMODULE bitmap_module = qv::mfc::FindResourceInChain(name, RT_BITMAP);
  HBITMAP bitmap = bitmap_module ? LoadBitmap(bitmap_module, name) : nullptr;
  // Up to here nothing in the bar has changed, so a missing or malformed resource leaves the old
  // buttons as they were.
  if (!bitmap) return FALSE;
  m_sizeImage = CSize(static_cast<int>(w), static_cast<int>(h));
  // Seven pixels more than the image each way: 16 by 15 images give 23 by 22 buttons, the sizes
  // the constructor starts with.
  m_sizeButton = CSize(static_cast<int>(w) + 7, static_cast<int>(h) + 7);
  // The control cuts the bitmap into images by this size, so it is set before the bitmap is added.
  SendMessage(TB_SETBITMAPSIZE, 0, MAKELONG(w, h));
  SendMessage(TB_SETBUTTONSIZE, 0, MAKELONG(m_sizeButton.cx, m_sizeButton.cy));
  // With a null module the second field is taken as a bitmap handle, not as a resource id.
  TBADDBITMAP add{nullptr, reinterpret_cast<UINT_PTR>(bitmap)};
  LRESULT first = SendMessage(TB_ADDBITMAP, static_cast<WPARAM>(images), reinterpret_cast<LPARAM>(&add));
  DeleteObject(bitmap);
  if (first < 0) return FALSE;
  return SetButtons(ids.data(), static_cast<int>(ids.size()));
}

BOOL CToolBar::SetButtons(const UINT* ids, int count) {
  if (!m_hWnd || count < 0 || (count > 0 && !ids)) return FALSE;
  // Deletes from the front until none are left. A refused deletion ends the loop, which would
  // otherwise never finish.
  while (SendMessage(TB_BUTTONCOUNT) > 0)
    if (!SendMessage(TB_DELETEBUTTON, 0)) break;
  std::vector<TBBUTTON> buttons(static_cast<size_t>(count));
  // Counts images apart from positions, since a separator uses up none: for the ids {A, separator,
  // B}, A shows image 0 and B shows image 1.
  int image = 0;
  for (int i = 0; i < count; ++i) {
    TBBUTTON& b = buttons[static_cast<size_t>(i)];
    b = TBBUTTON{};
    b.idCommand = static_cast<int>(ids[i]);
    if (ids[i] == ID_SEPARATOR) {
      b.fsStyle = TBSTYLE_SEP;
      b.iBitmap = 6;  // the separator's width
    } else {
      b.fsStyle = TBSTYLE_BUTTON;
      b.fsState = TBSTATE_ENABLED;
      b.iBitmap = image++;
    }
  }
  if (count && !SendMessage(TB_ADDBUTTONS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(buttons.data())))
    return FALSE;
  // The old index could now point at a different button, and the next mouse move would then see no
  // change.
  m_nHotIndex = -1;
  return TRUE;
}

int CToolBar::GetCount() const { return static_cast<int>(::SendMessage(m_hWnd, TB_BUTTONCOUNT, 0, 0)); }

// Gives 0 for an index the control does not accept. Separators carry ID_SEPARATOR, which is 0 as
// well, so the mouse code treats both alike.
UINT CToolBar::GetItemID(int index) const {
  TBBUTTON b{};
  if (!::SendMessage(m_hWnd, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b))) return 0;
  return static_cast<UINT>(b.idCommand);
}

int CToolBar::CommandToIndex(UINT id) const {
  return static_cast<int>(::SendMessage(m_hWnd, TB_COMMANDTOINDEX, id, 0));
}

void CToolBar::GetItemRect(int index, RECT* rect) const {
  ::SendMessage(m_hWnd, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect));
}

// The button's style in the low byte and its state above (TBBS_WRAPPED for
// TBSTATE_WRAP, as the states go at bit 16).
UINT CToolBar::GetButtonStyle(int index) const {
  TBBUTTON b{};
  if (!::SendMessage(m_hWnd, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b))) return 0;
  // An enabled button that ends its row has the state 0x24, so with a plain style of 0 this
  // returns 0x240000.
  return b.fsStyle | (static_cast<UINT>(b.fsState) << 16);
}

// Takes the low byte and the wrap bit from `style` and keeps the other state bits as the control
// has them, so laying out rows does not undo what the update pass enabled or checked.
void CToolBar::SetButtonStyle(int index, UINT style) {
  TBBUTTONINFOA info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_BYINDEX | TBIF_STYLE | TBIF_STATE;
  if (SendMessage(TB_GETBUTTONINFOA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&info)) < 0) return;
  const BYTE kept = static_cast<BYTE>(info.fsState & ~TBSTATE_WRAP);
  const BYTE state = static_cast<BYTE>(kept | ((style & TBBS_WRAPPED) ? TBSTATE_WRAP : 0));
  // WrapTo calls this for each shown button at every layout; when nothing differs, the control is
  // not made to do its work again.
  if (info.fsStyle == static_cast<BYTE>(style & 0xFF) && info.fsState == state) return;
  info.fsStyle = static_cast<BYTE>(style & 0xFF);
  info.fsState = state;
  SendMessage(TB_SETBUTTONINFOA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&info));
}

// At least one button in each direction, so an empty bar can still be seen and grabbed: with the
// default sizes it is 23 wide and 22 + 2 = 24 high.
CSize CToolBar::Extent() const {
  SIZE size{0, 0};
  ::SendMessage(m_hWnd, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
  // The control's own margin above the buttons, one as wide below.
  return CSize(std::max<int>(size.cx, m_sizeButton.cx), std::max<int>(size.cy, m_sizeButton.cy) + kToolbarBorder);
}

// Sets the wrap flags of the buttons and then measures the result, so asking for a size also
// changes the rows. A negative width means one column, INT_MAX one row, and anything else fills
// each row as far as it goes. With buttons 23 wide and a width of 75, four buttons make a row of
// three (69) and a row of one.
CSize CToolBar::WrapTo(int width) {
  const int count = GetCount();
  const LRESULT packed = SendMessage(TB_GETBUTTONSIZE);
  const int button = packed ? LOWORD(packed) : m_sizeButton.cx;
  std::vector<TBBUTTON> buttons(static_cast<size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i)
    SendMessage(TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&buttons[static_cast<size_t>(i)]));
  auto separator = [](const TBBUTTON& b) { return (b.fsStyle & TBSTYLE_SEP) != 0; };
  int x = 0;
  for (int i = 0; i < count; ++i) {
    const TBBUTTON& b = buttons[static_cast<size_t>(i)];
    // Hidden buttons take no room and keep whatever wrap flag they have.
    if (b.fsState & TBSTATE_HIDDEN) continue;
    const int w = separator(b) ? (b.iBitmap > 0 ? b.iBitmap : 8) : button;
    bool wrap = width < 0;  // one column: each button a row, each separator a gap across
    // A separator at the start of a row never ends that row, which would leave a row with nothing
    // but a gap.
    if (width >= 0 && width != INT_MAX && !(separator(b) && x == 0)) {
      // The row ends here when the next button shown would pass the width.
      int next = 0;
      for (int k = i + 1; k < count && !next; ++k)
        if (!(buttons[static_cast<size_t>(k)].fsState & TBSTATE_HIDDEN) && !separator(buttons[static_cast<size_t>(k)]))
          next = button;
      wrap = next > 0 && x + w + next > width;
    }
    x = wrap ? 0 : x + w;
    const UINT style = GetButtonStyle(i);
    SetButtonStyle(i, wrap ? (style | TBBS_WRAPPED) : (style & ~TBBS_WRAPPED));
  }
  return Extent();
}

CSize CToolBar::CalcFixedLayout(BOOL stretch, BOOL horizontal) {
  // Bars of fixed size keep the rows their buttons already have; the others are flattened to one
  // row or one column first.
  if (!(m_dwStyle & CBRS_SIZE_FIXED)) WrapTo(horizontal ? INT_MAX : -1);
  CSize size = Extent();
  // Wider than any window, to say that the bar takes the full width.
  if (stretch && horizontal) size.cx = std::max<int>(size.cx, 32767);
  if (!horizontal) size.cx += kToolbarBorder;
  return size;
}

CSize CToolBar::CalcDynamicLayout(int length, DWORD mode) {
  if (mode & (LM_HORZDOCK | LM_VERTDOCK)) return CalcFixedLayout((mode & LM_STRETCH) != 0, (mode & LM_HORZDOCK) != 0);
  if (!(m_dwStyle & CBRS_SIZE_DYNAMIC)) return Extent();  // the rows the buttons say
  // The remembered width starts at 32767, in effect one row, until a layout with LM_COMMIT
  // replaces it.
  int width = (mode & LM_MRUWIDTH) ? m_nMRUWidth : length;
  if (mode & LM_LENGTHY) {
    // The narrowest rows that fit `length` down: widen until they do.
    width = m_sizeButton.cx;
    // Tries widths in steps of one button. It stops when the rows are low enough, or when the
    // width already holds everything in one row and widening could gain nothing.
    for (int w = m_sizeButton.cx; w <= 32767; w += m_sizeButton.cx) {
      width = w;
      if (WrapTo(w).cy <= length || w >= WrapTo(INT_MAX).cx) break;
    }
  }
  // The search above may have ended with WrapTo(INT_MAX), which clears the wraps, so the chosen
  // width is applied once more. At least 1 is passed, because a negative width would mean a single
  // column.
  const CSize size = WrapTo(std::max(width, 1));
  if (mode & LM_COMMIT) m_nMRUWidth = std::max(width, 1);
  return size;
}

// One state object serves every button in turn. The index and id are set anew before each
// DoUpdate, and ToolCmdUI addresses the button by that id.
void CToolBar::OnUpdateCmdUI(CCmdTarget* target, BOOL disable_if_no_handler) {
  ToolCmdUI state;
  state.m_pOther = this;
  int count = GetCount();
  state.m_nIndexMax = static_cast<UINT>(count);
  for (int i = 0; i < count; ++i) {
    TBBUTTON b{};
    if (!SendMessage(TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b))) continue;
    if (b.fsStyle & TBSTYLE_SEP) continue;
    state.m_nIndex = static_cast<UINT>(i);
    state.m_nID = static_cast<UINT>(b.idCommand);
    state.DoUpdate(target, disable_if_no_handler);
  }
}

BOOL CToolBar::OnWndMsg(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  if (message == WM_MOUSEMOVE && (m_dwStyle & CBRS_FLYBY)) {
    // The cast to short keeps the sign: while the mouse is captured, points left of or above the
    // bar are negative, and 0xFFFB has to read as -5 and not 65531.
    POINT at{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
    int index = static_cast<int>(SendMessage(TB_HITTEST, 0, reinterpret_cast<LPARAM>(&at)));
    UINT id = index >= 0 ? GetItemID(index) : 0;
    if (id == ID_SEPARATOR) index = -1;
    // The owner hears only of a change, not of each move. The message is not consumed here and
    // goes on to the base.
    if (index != m_nHotIndex) {
      SetHotIndex(index, id);
      // The pointer may leave the bar without another move over it: a
      // timer looks where it is until it has left the button.
      if (index >= 0) ::SetTimer(m_hWnd, kFlyByTimer, kFlyByCheck, nullptr);
    }
  }
  if (message == WM_TIMER && wparam == kFlyByTimer) {
    POINT at{};
    ::GetCursorPos(&at);
    int index = -1;
    // The pointer may be over another window that covers the bar, and a hit test by position alone
    // would not notice that.
    if (::WindowFromPoint(at) == m_hWnd) {
      ::ScreenToClient(m_hWnd, &at);
      index = static_cast<int>(SendMessage(TB_HITTEST, 0, reinterpret_cast<LPARAM>(&at)));
      if (index >= 0 && GetItemID(index) == ID_SEPARATOR) index = -1;
    }
    // The timer only ends the fly-by; a change from one button to another is left to WM_MOUSEMOVE.
    if (index < 0) {
      ::KillTimer(m_hWnd, kFlyByTimer);
      if (m_nHotIndex >= 0) SetHotIndex(-1, 0);
    }
    *result = 0;
    return TRUE;
  }
  if (message == WM_DESTROY) ::KillTimer(m_hWnd, kFlyByTimer);
  if (message == WM_LBUTTONDOWN && m_pDockSite && m_dwDockStyle) {
    // Pressed beside the buttons: the bar is dragged, to be let go at a
    // side of its frame (docked there) or anywhere else (floating there).
    POINT at{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
    const int index = static_cast<int>(SendMessage(TB_HITTEST, 0, reinterpret_cast<LPARAM>(&at)));
    if (index < 0 || GetItemID(index) == ID_SEPARATOR) {
      m_bDragging = true;
      // Kept in client coordinates, to be compared with the point of release and handed on with
      // the drop.
      m_ptGrab = at;
      ::SetCapture(m_hWnd);
      *result = 0;
      return TRUE;
    }
  }
  if (m_bDragging && (message == WM_LBUTTONUP || message == WM_CAPTURECHANGED || message == WM_CANCELMODE ||
                      (message == WM_KEYDOWN && wparam == VK_ESCAPE))) {
    // Cleared before the capture is given up: ReleaseCapture sends WM_CAPTURECHANGED back to this
    // window, which would otherwise enter this branch a second time.
    m_bDragging = false;
    if (message == WM_LBUTTONUP) {
      if (::GetCapture() == m_hWnd) ::ReleaseCapture();
      POINT at{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
      // Both points are still in client coordinates here, hence the conversion to the screen only
      // afterwards. Movement within the system's drag distance counts as a click and leaves the
      // bar where it is.
      const bool moved = std::abs(at.x - m_ptGrab.x) > ::GetSystemMetrics(SM_CXDRAG) ||
                         std::abs(at.y - m_ptGrab.y) > ::GetSystemMetrics(SM_CYDRAG);
      ::ClientToScreen(m_hWnd, &at);
      if (moved) qv::mfc::DropControlBar(*m_pDockSite, *this, at, m_ptGrab);
    } else if (message != WM_CAPTURECHANGED && ::GetCapture() == m_hWnd) {
      ::ReleaseCapture();
    }
    *result = 0;
    return TRUE;
  }
  // The first press of the double click has already begun and ended a drag, which came to nothing
  // because the pointer did not move far enough.
  if (message == WM_LBUTTONDBLCLK && m_pDockSite && m_dwDockStyle) {
    // A double click beside the buttons floats a docked bar where it is,
    // and docks a floating one where it was.
    POINT at{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
    const int index = static_cast<int>(SendMessage(TB_HITTEST, 0, reinterpret_cast<LPARAM>(&at)));
    if (index < 0 || GetItemID(index) == ID_SEPARATOR) {
      if (IsFloating()) {
        m_pDockSite->DockControlBar(this, m_nDockBarID);
      } else {
        RECT r{};
        GetWindowRect(&r);
        m_pDockSite->FloatControlBar(this, POINT{r.left, r.top});
      }
      *result = 0;
      return TRUE;
    }
  }
  return CControlBar::OnWndMsg(message, wparam, lparam, result);
}

void CToolBar::SetHotIndex(int index, UINT id) {
  // Stored even when there is no owner to tell. Any negative index brings back the idle message in
  // place of a button's text.
  m_nHotIndex = index;
  if (CWnd* owner = UpdateTarget())
    ::SendMessage(owner->m_hWnd, WM_SETMESSAGESTRING, index >= 0 ? id : AFX_IDS_IDLEMESSAGE, 0);
}

// ---- CStatusBar ----
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

CStatusBar::CStatusBar() = default;

void CStatusBar::OnBarStyleChange(DWORD old_style, DWORD new_style) {
  FollowTooltips(m_hWnd, old_style, new_style, SBARS_TOOLTIPS);
}
CStatusBar::~CStatusBar() = default;

WNDPROC* CStatusBar::GetSuperWndProcAddr() {
  static WNDPROC super = nullptr;
  return &super;
}

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) {
  if (!parent || !parent->m_hWnd) return FALSE;
  InitCommonControls();
  m_dwStyle = style & kBarStyles;
  DWORD window = (style & ~kBarStyles) | WS_CHILD | CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NORESIZE |
                 ((m_dwStyle & CBRS_TOOLTIPS) ? SBARS_TOOLTIPS : 0);
  if (!CWnd::CreateEx(0, STATUSCLASSNAME, "", window, 0, 0, 0, 0, parent->m_hWnd,
                      reinterpret_cast<HMENU>(static_cast<uintptr_t>(id))))
    return FALSE;
  SetOwner(parent);
  JoinFrame(this, parent);
  return TRUE;
}

namespace {
// Measures in the font the bar draws with, as a fresh device context has another one selected. If
// the control reports no font, the context's own is used. The old font goes back before the
// context is released.
int TextWidth(HWND bar, LPCTSTR text) {
  HDC dc = GetDC(bar);
  if (!dc) return 0;
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(::SendMessage(bar, WM_GETFONT, 0, 0));
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  SIZE size{};
  GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size);
  if (old) SelectObject(dc, old);
  ReleaseDC(bar, dc);
  return size.cx;
}
}  // namespace

BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
  if (!m_hWnd || count <= 0 || count > 255 || !ids) return FALSE;
  m_panes.clear();
  // Turns FALSE when a string is missing, but the panes are made all the same, the one in question
  // with empty text. Bad arguments also give FALSE, though they leave the old panes alone.
  BOOL all = TRUE;
  for (int i = 0; i < count; ++i) {
    Pane p{ids[i], SBPS_NORMAL, 0, CString()};
    if (p.id != ID_SEPARATOR) {
      if (!p.text.LoadString(p.id)) all = FALSE;
      p.width = TextWidth(m_hWnd, p.text);
    } else {
      // A quarter of the screen's width, 480 on a screen 1920 wide. For a separator in first place
      // this has no effect, since that pane stretches over whatever the others leave.
      p.width = GetSystemMetrics(SM_CXSCREEN) / 4;
      if (i == 0) p.style |= SBPS_STRETCH | SBPS_NOBORDERS;
    }
    m_panes.push_back(p);
  }
  UpdateParts();
  return all;
}

// Turns pane widths into the right edges the control wants. With a client width of 400, no outer
// border, gaps of 2, one stretching pane and two of width 30, the fixed part is 4 + 36 + 36 = 76.
// The first pane gets 324, and the edges are 324, 362 and 400.
void CStatusBar::UpdateParts() {
  if (!m_hWnd || m_panes.empty()) return;
  int borders[3] = {0, 0, 0};
  SendMessage(SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
  RECT client{};
  GetClientRect(&client);
  int n = static_cast<int>(m_panes.size());
  int fixed = borders[0] * 2 + borders[2] * (n - 1);
  int stretching = 0;
  for (const Pane& p : m_panes) {
    if (p.style & SBPS_STRETCH)
      ++stretching;
    else
      fixed += p.width + 2 * kPaneBorder;
  }
  // Never negative: in a bar too narrow for its fixed panes the stretching ones shrink to nothing
  // and the last edges lie beyond the client area.
  int spare = std::max(0, static_cast<int>(client.right) - fixed);
  std::vector<int> edges(m_panes.size());
  int x = borders[0];
  for (int i = 0; i < n; ++i) {
    const Pane& p = m_panes[static_cast<size_t>(i)];
    if (i > 0) x += borders[2];
    // Whole pixels only: two stretching panes sharing 325 get 162 each, and the odd pixel stays
    // unused at the right.
    int w = (p.style & SBPS_STRETCH) ? (stretching ? spare / stretching : 0) : p.width + 2 * kPaneBorder;
    x += w;
    edges[static_cast<size_t>(i)] = x;
  }
  SendMessage(SB_SETPARTS, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(edges.data()));
  for (int i = 0; i < n; ++i) {
    const Pane& p = m_panes[static_cast<size_t>(i)];
    // The control takes the drawing bits in the same word as the part's index, so they are merged
    // into wparam below.
    UINT draw = p.style & (SBPS_NOBORDERS | SBPS_POPOUT | SBPS_OWNERDRAW);
    // A disabled pane is shown blank while its text stays in `m_panes`, so enabling it brings the
    // text back.
    LPCTSTR text = (p.style & SBPS_DISABLED) ? "" : static_cast<LPCTSTR>(p.text);
    SendMessage(SB_SETTEXT, static_cast<WPARAM>(i) | draw, reinterpret_cast<LPARAM>(text));
  }
}

// The width is that of the text alone; UpdateParts adds 3 on each side. The pane's text is kept,
// and all parts are set again because one width moves the edges of the others.
void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width) {
  if (index < 0 || index >= GetCount()) return;
  Pane& p = m_panes[static_cast<size_t>(index)];
  p.id = id;
  p.style = style;
  p.width = std::max(0, width);
  UpdateParts();
}

void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const {
  if (index < 0 || index >= GetCount()) {
    id = style = 0;
    width = 0;
    return;
  }
  const Pane& p = m_panes[static_cast<size_t>(index)];
  id = p.id;
  style = p.style;
  width = p.width;
}

UINT CStatusBar::GetItemID(int index) const {
  return index >= 0 && index < GetCount() ? m_panes[static_cast<size_t>(index)].id : 0;
}

int CStatusBar::CommandToIndex(UINT id) const {
  // Gives the first match, so of several separators only the leftmost can be found this way.
  for (int i = 0; i < GetCount(); ++i)
    if (m_panes[static_cast<size_t>(i)].id == id) return i;
  return -1;
}

void CStatusBar::GetItemRect(int index, RECT* rect) const {
  if (!rect) return;
  *rect = RECT{0, 0, 0, 0};
  ::SendMessage(m_hWnd, SB_GETRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect));
}

BOOL CStatusBar::SetPaneText(int index, LPCTSTR text, BOOL update) {
  if (index < 0 || index >= GetCount()) return FALSE;
  Pane& p = m_panes[static_cast<size_t>(index)];
  CString now = text ? text : "";
  // Update handlers set the same text over and over in idle time; stopping here spares the control
  // a redraw each time. The pane's width does not follow the text.
  if (p.text.Compare(now) == 0) return TRUE;
  p.text = now;
  UINT draw = p.style & (SBPS_NOBORDERS | SBPS_POPOUT | SBPS_OWNERDRAW);
  LPCTSTR shown = (p.style & SBPS_DISABLED) ? "" : static_cast<LPCTSTR>(p.text);
  SendMessage(SB_SETTEXT, static_cast<WPARAM>(index) | draw, reinterpret_cast<LPARAM>(shown));
  if (update) UpdateWindow();
  return TRUE;
}

CString CStatusBar::GetPaneText(int index) const {
  return index >= 0 && index < GetCount() ? m_panes[static_cast<size_t>(index)].text : CString();
}

void CStatusBar::GetPaneText(int index, CString& out) const { out = GetPaneText(index); }

CSize CStatusBar::CalcFixedLayout(BOOL, BOOL horizontal) {
  // One line of the bar's font and the control's borders.
  HDC dc = GetDC(m_hWnd);
  TEXTMETRICA tm{};
  if (dc) {
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    GetTextMetricsA(dc, &tm);
    if (old) SelectObject(dc, old);
    ReleaseDC(m_hWnd, dc);
  }
  int borders[3] = {0, 0, 0};
  SendMessage(SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
  // The floor of 13 also covers a missing device context, where the metrics stay zero. A font 16
  // high with vertical borders of 2 gives 16 + 4 + 4 = 24.
  int height = std::max<int>(static_cast<int>(tm.tmHeight), 13) + 2 * borders[1] + 4;
  return horizontal ? CSize(0, height) : CSize(height, 0);
}

void StatusCmdUI::Enable(BOOL on) {
  m_bEnableChanged = TRUE;
  auto* bar = static_cast<CStatusBar*>(m_pOther);
  UINT id = 0, style = 0;
  int width = 0;
  bar->GetPaneInfo(static_cast<int>(m_nIndex), id, style, width);
  // Changes one bit and hands id and width back as they were. SetPaneInfo is called only for a
  // real change, as it lays out all the panes again.
  UINT next = on ? (style & ~SBPS_DISABLED) : (style | SBPS_DISABLED);
  if (next != style) bar->SetPaneInfo(static_cast<int>(m_nIndex), id, next, width);
}

void StatusCmdUI::SetCheck(int check) {
  auto* bar = static_cast<CStatusBar*>(m_pOther);
  UINT id = 0, style = 0;
  int width = 0;
  bar->GetPaneInfo(static_cast<int>(m_nIndex), id, style, width);
  // A check on a pane is shown by drawing it raised; any value other than 0 counts as checked.
  UINT next = check ? (style | SBPS_POPOUT) : (style & ~SBPS_POPOUT);
  if (next != style) bar->SetPaneInfo(static_cast<int>(m_nIndex), id, next, width);
}

void StatusCmdUI::SetText(LPCTSTR text) {
  static_cast<CStatusBar*>(m_pOther)->SetPaneText(static_cast<int>(m_nIndex), text);
}

void CStatusBar::OnUpdateCmdUI(CCmdTarget* target, BOOL) {
  StatusCmdUI state;
  state.m_pOther = this;
  state.m_nIndexMax = static_cast<UINT>(GetCount());
  for (int i = 0; i < GetCount(); ++i) {
    state.m_nIndex = static_cast<UINT>(i);
    state.m_nID = m_panes[static_cast<size_t>(i)].id;
    // Panes are never disabled for want of a handler.
    if (state.m_nID != ID_SEPARATOR) state.DoUpdate(target, FALSE);
  }
}

BOOL CStatusBar::OnWndMsg(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  // The base goes first. For WM_SIZE the control's own handling must then run through Default if
  // nobody has dealt with the message, because returning TRUE would keep it from the control. Only
  // after that are the panes fitted to the new width.
  BOOL handled = CControlBar::OnWndMsg(message, wparam, lparam, result);
  if (message == WM_SIZE && m_hWnd) {
    if (!handled) *result = Default();
    UpdateParts();
    return TRUE;
  }
  return handled;
}
