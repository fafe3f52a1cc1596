// CWnd: the handle maps, attachment and subclassing, creation, and the
// class library's window procedure with its message dispatch.
#include "mfc/wnd.h"

#include <unordered_map>

#include "comctl/common.h"
#include "mfc/afxmsg.h"
#include "mfc/app.h"
#include "mfc/exceptions.h"
#include "win/metrics.h"

namespace {

// Holds the objects attached to their windows, at most one per handle. It is not deleted at exit,
// so that a CWnd destroyed late can still look itself up.
std::unordered_map<HWND, CWnd*>& Permanent() {
  static auto* map = new std::unordered_map<HWND, CWnd*>;
  return *map;
}

// Temporary objects: for windows of no permanent object, freed when their
// window has gone (checked at each lookup) or by DeleteTempMap.
struct TempMap {
  std::unordered_map<HWND, CWnd*> objects;
  ~TempMap() { Clear(); }
  void Clear() {
    // The entries are moved out first, so that deletions run over a private list while the member
    // is already empty.
    auto all = std::move(objects);
    objects.clear();
    for (auto& [h, w] : all) {
      // Cleared before deletion because a temporary object does not own its window.
      w->m_hWnd = nullptr;
      delete w;
    }
  }
  void Prune() {
    for (auto it = objects.begin(); it != objects.end();) {
      // A window that has since got a permanent object also loses its temporary one, so that two
      // objects don't stand for the same handle.
      if (!IsWindow(it->first) || Permanent().count(it->first)) {
        it->second->m_hWnd = nullptr;
        delete it->second;
        it = objects.erase(it);
      } else {
        ++it;
      }
    }
  }
};
TempMap& Temps() {
  static TempMap map;
  return map;
}

// The object CreateEx is creating, attached at its window's first message.
thread_local CWnd* t_creating = nullptr;

// The message being handled, for Default().
struct CurrentMessage {
  UINT message = 0;
  WPARAM wparam = 0;
  LPARAM lparam = 0;
};
// AfxWndProc sets this for each message it dispatches to an object and restores it afterwards, so
// Default() still forwards the outer message after a nested one was handled.
thread_local CurrentMessage t_current;

}  // namespace

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() : m_hWnd(nullptr), m_pfnSuper(nullptr), m_hWndOwner(nullptr) {}

CWnd::~CWnd() {
  // Only an object registered for its handle destroys the window; a temporary object just goes
  // away.
  if (m_hWnd && Permanent().count(m_hWnd) && Permanent()[m_hWnd] == this) {
    // Destroyed with its object; the window's last messages find no handler
    // of a derived class any more.
    HWND h = m_hWnd;
    if (IsWindow(h)) ::DestroyWindow(h);
    // Usually WM_NCDESTROY has already detached the object through AfxWndProc. This removes the
    // map entry when that did not happen, for instance because the window was gone before.
    if (m_hWnd) Detach();
  }
}

CWnd* CWnd::FromHandlePermanent(HWND window) {
  auto it = Permanent().find(window);
  return it == Permanent().end() ? nullptr : it->second;
}

// The permanent object is preferred, then an existing temporary one, then a new one. A temporary
// object can be freed by a later lookup once its window has gone, or by DeleteTempMap, so its
// pointer must not be stored.
CWnd* CWnd::FromHandle(HWND window) {
  if (!window) return nullptr;
  if (CWnd* w = FromHandlePermanent(window)) return w;
  TempMap& temps = Temps();
  temps.Prune();
  if (!IsWindow(window)) return nullptr;
  auto it = temps.objects.find(window);
  if (it != temps.objects.end()) return it->second;
  CWnd* w = new CWnd;
  w->m_hWnd = window;
  temps.objects[window] = w;
  return w;
}

void CWnd::DeleteTempMap() { Temps().Clear(); }

size_t qv::mfc::TempWindowObjects() { return Temps().objects.size(); }

BOOL CWnd::Attach(HWND window) {
  // Keeps the pairing one to one: an object that has a window can't take another, and a window
  // with a permanent object can't get a second.
  if (!window || m_hWnd || !IsWindow(window) || FromHandlePermanent(window)) return FALSE;
  auto& temps = Temps().objects;
  // The temporary object for this window is deleted here, so pointers obtained earlier from
  // FromHandle are no longer valid.
  if (auto it = temps.find(window); it != temps.end()) {
    it->second->m_hWnd = nullptr;
    delete it->second;
    temps.erase(it);
  }
  Permanent()[window] = this;
  m_hWnd = window;
  return TRUE;
}

// Breaks the link without destroying the window, and returns the handle to the caller. The map
// entry is erased only if it names this object, which leaves another object's entry alone.
HWND CWnd::Detach() {
  HWND h = m_hWnd;
  if (h) {
    auto it = Permanent().find(h);
    if (it != Permanent().end() && it->second == this) Permanent().erase(it);
  }
  m_hWnd = nullptr;
  return h;
}

// Attaches first, so that the object is found as soon as messages start to arrive at AfxWndProc.
BOOL CWnd::SubclassWindow(HWND window) {
  if (!Attach(window)) return FALSE;
  WNDPROC mine = &CWnd::AfxWndProc;
  WNDPROC old = reinterpret_cast<WNDPROC>(GetWindowLongPtr(window, GWLP_WNDPROC));
  if (!old) {
    Detach();
    return FALSE;
  }
  // A window already using AfxWndProc has nothing to replace. Storing that procedure as its own
  // predecessor would make DefWindowProc call itself without end.
  if (old != mine) {
    SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(mine));
    m_pfnSuper = old;
    WNDPROC* remembered = GetSuperWndProcAddr();
    // The first procedure replaced is also kept in the shared slot, where DefWindowProc looks when
    // an object has no m_pfnSuper.
    if (!*remembered) *remembered = old;
  }
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  if (!parent || !parent->m_hWnd) return FALSE;
  HWND item = ::GetDlgItem(parent->m_hWnd, static_cast<int>(id));
  return item ? SubclassWindow(item) : FALSE;
}

// Restores the replaced procedure and detaches. The window lives on, and its handle is returned.
HWND CWnd::UnsubclassWindow() {
  if (!m_hWnd) return nullptr;
  if (m_pfnSuper) SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  m_pfnSuper = nullptr;
  return Detach();
}

WNDPROC* CWnd::GetSuperWndProcAddr() {
  static WNDPROC super = nullptr;
  return &super;
}

LPCTSTR CWnd::AfxWndClass() {
  // The static initializer registers the class on the first call; later calls just return the
  // name.
  static const char* name = [] {
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &CWnd::AfxWndProc;
    wc.lpszClassName = "AfxWnd";
    qv::win::RegisterSystemClass(wc);
    return "AfxWnd";
  }();
  return name;
}

BOOL CWnd::Create(LPCTSTR class_name, LPCTSTR window_name, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  void* param) {
  // Turns corners into a size: a rect of 10, 20, 110, 70 gives a window of 100 by 50 at 10, 20.
  // For a child window the menu argument carries the control id.
  return CreateEx(0, class_name, window_name, style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), param);
}

BOOL CWnd::CreateEx(DWORD ex_style, LPCTSTR class_name, LPCTSTR window_name, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU id_or_menu, LPVOID param) {
  if (m_hWnd) return FALSE;
  if (!class_name) class_name = AfxWndClass();
  // Creation can nest, as when a handler creates another window, so the outer object is saved and
  // put back.
  CWnd* outer = t_creating;
  t_creating = this;
  HWND h = CreateWindowEx(ex_style, class_name, window_name, style, x, y, width, height, parent, id_or_menu,
                          nullptr, param);
  t_creating = outer;
  if (!h) {
    // The object may have been attached by an early message before creation failed, and must not
    // keep the dead handle.
    if (m_hWnd) Detach();
    return FALSE;
  }
  // A window of another class is subclassed once made.
  if (!m_hWnd && !SubclassWindow(h)) return FALSE;
  return m_hWnd != nullptr;
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  HWND h = m_hWnd;
  // A window without a permanent object does not pass through the cleanup in AfxWndProc, so this
  // object drops its handle itself. Otherwise WM_NCDESTROY detaches the object during the call,
  // and a class such as CView has even deleted it by the time the call returns.
  if (!FromHandlePermanent(h)) {
    Detach();
    return ::DestroyWindow(h);
  }
  return ::DestroyWindow(h);
}

LRESULT CWnd::AfxWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  CWnd* wnd = FromHandlePermanent(window);
  // The first message of a window being created arrives before CreateWindowEx returns. It binds
  // the window to the waiting object, and clearing t_creating keeps windows created during that
  // message from claiming the same object.
  if (!wnd && t_creating && !t_creating->m_hWnd) {
    wnd = t_creating;
    t_creating = nullptr;
    wnd->Attach(window);
  }
  if (!wnd) return ::DefWindowProc(window, message, wparam, lparam);
  CurrentMessage saved = t_current;
  t_current = {message, wparam, lparam};
  LRESULT result = 0;
  try {
    result = wnd->WindowProc(message, wparam, lparam);
  } catch (CException* e) {
    // A framework exception leaving a handler ends here; the handler's
    // work so far stands.
    e->Delete();
    result = 0;
  }
  t_current = saved;
  // The last message of a window. The object is detached before PostNcDestroy, which may delete
  // it, so nothing after that call may touch wnd; the result is already in a local.
  if (message == WM_NCDESTROY && wnd->m_hWnd == window) {
    wnd->Detach();
    wnd->m_pfnSuper = nullptr;
    wnd->PostNcDestroy();
  }
  return result;
}

// A message that OnWndMsg does not handle goes on to the replaced or system procedure.
LRESULT CWnd::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wparam, lparam, &result)) result = DefWindowProc(message, wparam, lparam);
  return result;
}

// Tries the procedure this object replaced, then the remembered one, then the system default.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (m_pfnSuper) return CallWindowProc(m_pfnSuper, m_hWnd, message, wparam, lparam);
  WNDPROC remembered = *GetSuperWndProcAddr();
  // Calling AfxWndProc from here would dispatch the same message again without end.
  if (remembered && remembered != &CWnd::AfxWndProc)
    return CallWindowProc(remembered, m_hWnd, message, wparam, lparam);
  return ::DefWindowProc(m_hWnd, message, wparam, lparam);
}

LRESULT CWnd::Default() { return DefWindowProc(t_current.message, t_current.wparam, t_current.lparam); }

// Commands, notifications and owner-draw messages get their own routes, other messages go directly
// to the message map. FALSE tells WindowProc to run the default processing.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  switch (message) {
    case WM_COMMAND:
      // Commands are matched by id and code in OnCmdMsg, so an unhandled one returns here instead
      // of reaching the plain lookup below.
      if (OnCommand(wparam, lparam)) {
        *result = 0;
        return TRUE;
      }
      return FALSE;
    case WM_NOTIFY: {
      LRESULT r = 0;
      if (OnNotify(wparam, lparam, &r)) {
        *result = r;
        return TRUE;
      }
      return FALSE;
    }
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM: {
      HWND item = nullptr;
      if (!lparam) break;
      if (message == WM_DRAWITEM) item = reinterpret_cast<DRAWITEMSTRUCT*>(lparam)->hwndItem;
      if (message == WM_DELETEITEM) item = reinterpret_cast<DELETEITEMSTRUCT*>(lparam)->hwndItem;
      if (message == WM_MEASUREITEM)
        item = ::GetDlgItem(m_hWnd, static_cast<int>(reinterpret_cast<MEASUREITEMSTRUCT*>(lparam)->CtlID));
      // A control being made by its object asks while it is created (an
      // owner-drawn list measuring its items): the object takes the window
      // at once, as it would have once made.
      if (item && !FromHandlePermanent(item) && t_creating && !t_creating->m_hWnd && ::GetParent(item) == m_hWnd)
        t_creating->SubclassWindow(item);
      // The control's own object is offered the message first. If it declines, the break leads to
      // the parent's message map.
      if (CWnd* child = FromHandlePermanent(item)) {
        LRESULT r = 0;
        if (child->OnChildNotify(message, wparam, lparam, &r)) {
          *result = TRUE;
          return TRUE;
        }
      }
      break;
    }
    default: break;
  }
  // Code and id are zero because FindMessageEntry compares them only for WM_COMMAND and WM_NOTIFY,
  // which have returned above.
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(message, 0, 0);
  if (!e) return FALSE;
  switch (e->nSig) {
    case AfxSig_lwl:
      *result = (this->*QvAfxFromPmsg<LRESULT(WPARAM, LPARAM)>(e->pfn))(wparam, lparam);
      return TRUE;
    case AfxSig_vv:
      (this->*e->pfn)();
      *result = 0;
      return TRUE;
    case AfxSig_is:
      *result = (this->*QvAfxFromPmsg<int(CREATESTRUCTA*)>(e->pfn))(reinterpret_cast<CREATESTRUCTA*>(lparam));
      return TRUE;
    // The words of lparam pass through short to keep their sign: 0xFFF6 arrives as -10, not 65526.
    case AfxSig_vwii:
      (this->*QvAfxFromPmsg<void(UINT, int, int)>(e->pfn))(static_cast<UINT>(wparam),
                                                            static_cast<short>(LOWORD(lparam)),
                                                            static_cast<short>(HIWORD(lparam)));
      *result = 0;
      return TRUE;
    case AfxSig_vbw:
      (this->*QvAfxFromPmsg<void(BOOL, UINT)>(e->pfn))(static_cast<BOOL>(wparam), static_cast<UINT>(lparam));
      *result = 0;
      return TRUE;
    case AfxSig_vwwh:
      (this->*QvAfxFromPmsg<void(HMENU, UINT, BOOL)>(e->pfn))(reinterpret_cast<HMENU>(wparam),
                                                               LOWORD(lparam), HIWORD(lparam));
      *result = 0;
      return TRUE;
    case AfxSig_vwwx:
      (this->*QvAfxFromPmsg<void(UINT, UINT, HMENU)>(e->pfn))(LOWORD(wparam), HIWORD(wparam),
                                                               reinterpret_cast<HMENU>(lparam));
      *result = 0;
      return TRUE;
    case AfxSig_vh:
      (this->*QvAfxFromPmsg<void(HMENU)>(e->pfn))(reinterpret_cast<HMENU>(wparam));
      *result = 0;
      return TRUE;
    default: return FALSE;
  }
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }
// Like the handlers below, it forwards the message with the parameters it arrived with, taken from
// t_current. Changing the arguments in an override therefore does not change what the default
// processing sees.
int CWnd::OnCreate(CREATESTRUCTA*) { return static_cast<int>(Default()); }
void CWnd::OnClose() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnInitMenu(HMENU) { Default(); }
void CWnd::OnInitMenuPopup(HMENU, UINT, BOOL) { Default(); }
void CWnd::OnMenuSelect(UINT, UINT, HMENU) { Default(); }
void CWnd::OnSetFocus() { Default(); }

void CWnd::SetFont(HFONT font, BOOL redraw) {
  ::SendMessage(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
}
HFONT CWnd::GetFontHandle() const { return reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0)); }

BOOL CWnd::OnCommand(WPARAM wparam, LPARAM lparam) {
  UINT id = LOWORD(wparam);
  int code = HIWORD(wparam);
  HWND control = reinterpret_cast<HWND>(lparam);
  // A control puts its handle in lparam. Its object may take the notification first, and is given
  // a null result pointer, so an OnChildNotify override must not write through it for WM_COMMAND.
  if (control) {
    if (CWnd* child = FromHandlePermanent(control))
      if (child != this && child->OnChildNotify(WM_COMMAND, wparam, lparam, nullptr)) return TRUE;
  } else {
    // An accelerator puts 1 in the high word and a menu 0; one common code lets a single map entry
    // serve both.
    code = CN_COMMAND;  // menus and accelerators alike
  }
  return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) {
  auto* hdr = reinterpret_cast<NMHDR*>(lparam);
  if (!hdr) return FALSE;
  // The non-null pointer makes OnCmdMsg look for a WM_NOTIFY entry. The structure lives on this
  // stack frame, so a handler must not keep its address.
  AFX_NOTIFY notify{result, hdr};
  return OnCmdMsg(static_cast<UINT>(hdr->idFrom), static_cast<int>(hdr->code), &notify, nullptr);
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

// Called by AfxWndProc once the object is detached. The default does nothing; a class whose
// objects own themselves, such as CView, deletes itself here.
void CWnd::PostNcDestroy() {}

LRESULT CWnd::SendMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  return ::SendMessage(m_hWnd, message, wparam, lparam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  return ::PostMessage(m_hWnd, message, wparam, lparam);
}

namespace {
void SendToChildren(HWND parent, UINT message, WPARAM wparam, LPARAM lparam, BOOL deep, BOOL only_permanent) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    // The filter affects who gets the message, not the descent: children of a window without a
    // permanent object are still visited when deep is set.
    if (!only_permanent || CWnd::FromHandlePermanent(child)) ::SendMessage(child, message, wparam, lparam);
    if (deep && IsWindow(child)) SendToChildren(child, message, wparam, lparam, deep, only_permanent);
    // A handler may have destroyed the child. There is no next sibling to ask a dead handle for,
    // so the walk at this level ends.
    if (!IsWindow(child)) break;
  }
}
}  // namespace

void CWnd::SendMessageToDescendants(UINT message, WPARAM wparam, LPARAM lparam, BOOL deep, BOOL only_permanent) {
  if (m_hWnd) SendToChildren(m_hWnd, message, wparam, lparam, deep, only_permanent);
}

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

CWnd* CWnd::GetOwner() const { return m_hWndOwner ? FromHandle(m_hWndOwner) : GetParent(); }

// Stores the handle, not the pointer, so a temporary object may be passed. Null makes GetOwner
// return the parent again.
void CWnd::SetOwner(CWnd* owner) { m_hWndOwner = owner ? owner->m_hWnd : nullptr; }

// Climbs while the window has WS_CHILD, so a window without that style returns itself.
CWnd* CWnd::GetTopLevelParent() const {
  HWND top = m_hWnd;
  while (top && (GetWindowLongPtr(top, GWL_STYLE) & WS_CHILD)) top = ::GetParent(top);
  return FromHandle(top);
}

CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
void CWnd::GetWindowRect(RECT* rect) const { ::GetWindowRect(m_hWnd, rect); }
void CWnd::GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }
void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
  ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}
void CWnd::MoveWindow(const RECT& r, BOOL repaint) {
  ::MoveWindow(m_hWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, repaint);
}

void CWnd::CenterWindow(CWnd* alternate) {
  if (!m_hWnd) return;
  bool child = (GetStyle() & WS_CHILD) != 0;
  CWnd* owner = child ? nullptr : GetOwner();
  // A child is centred in its parent's client area, because its position is relative to it. Other
  // windows use the screen rectangle of the alternate or owner, or the work area if there is
  // neither.
  HWND center_on = alternate ? alternate->m_hWnd : (child ? ::GetParent(m_hWnd) : (owner ? owner->m_hWnd : nullptr));
  RECT area{};
  if (child) {
    ::GetClientRect(center_on, &area);
  } else if (center_on && !child) {
    ::GetWindowRect(center_on, &area);
  } else {
    SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
  }
  RECT mine{};
  ::GetWindowRect(m_hWnd, &mine);
  int w = mine.right - mine.left, h = mine.bottom - mine.top;
  // With an area from 100 to 900 and a width of 200, x is (1000 - 200) / 2 = 400, which leaves 300
  // on both sides.
  int x = (area.left + area.right - w) / 2, y = (area.top + area.bottom - h) / 2;
  SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
DWORD CWnd::GetStyle() const { return static_cast<DWORD>(GetWindowLongPtr(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(GetWindowLongPtr(m_hWnd, GWL_EXSTYLE)); }
void CWnd::SetWindowText(LPCTSTR text) { ::SetWindowText(m_hWnd, text); }
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }

void CWnd::GetWindowText(CString& out) const {
  int n = ::GetWindowTextLength(m_hWnd);
  // One more than the text length, for the terminator, from which ReleaseBuffer then finds the
  // string's length.
  char* buffer = out.GetBuffer(n + 1);
  ::GetWindowText(m_hWnd, buffer, n + 1);
  out.ReleaseBuffer();
}

void CWnd::SetDlgItemText(int id, LPCTSTR text) { ::SetDlgItemText(m_hWnd, id, text); }

int CWnd::GetDlgItemText(int id, CString& out) const {
  HWND item = ::GetDlgItem(m_hWnd, id);
  // Emptied before the item is looked up, so a missing item gives an empty string and 0 rather
  // than the old text.
  out.Empty();
  if (!item) return 0;
  FromHandle(item)->GetWindowText(out);
  return out.GetLength();
}

LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wparam, LPARAM lparam) {
  return ::SendDlgItemMessage(m_hWnd, id, message, wparam, lparam);
}

void CWnd::Invalidate(BOOL erase) { ::InvalidateRect(m_hWnd, nullptr, erase); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }

void CWnd::WinHelp(DWORD_PTR data, UINT command) {
  // The help file is named after the program: "EDIT" gives "EDIT.HLP". The general application
  // name serves when the application object has no program name.
  CString file = AfxGetApp() && AfxGetApp()->m_pszExeName ? AfxGetApp()->m_pszExeName : AfxGetAppName();
  file += ".HLP";
  ::WinHelp(m_hWnd, file, command, data);
}

void CWnd::OnHelp() {
  for (HWND h = m_hWnd; h;) {
    // Asks this window and then those above it; the first nonzero answer ends the search.
    if (::SendMessage(h, WM_COMMANDHELP, 0, 0)) return;
    CWnd* w = FromHandlePermanent(h);
    // An owner set with SetOwner goes before the window's real owner, and the parent comes last.
    // When the chain ends without an answer, the help finder opens.
    HWND owner = w && w->m_hWndOwner ? w->m_hWndOwner : ::GetWindow(h, GW_OWNER);
    h = owner ? owner : ::GetParent(h);
  }
  WinHelp(0, HELP_FINDER);
}
