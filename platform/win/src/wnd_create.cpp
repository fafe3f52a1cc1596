// Creating and destroying windows (with their messages in order), the
// window slots, window text, peers and the window tree.
#include <algorithm>
#include <cstring>

#include "wnd_internal.h"
#include "win/menu.h"
#include "win/metrics.h"
#include "win/system.h"

namespace qv::win::detail {

namespace {

// Builds a window's record, puts it in the table and among its parent's children, and only then
// sends the creation messages; destruction sends its messages first and removes the record last. A
// window procedure may destroy windows during a message, so the code holds on to the handle and
// asks Find again after a delivery. The slot and tree functions work on the same records, while
// window text goes through messages to the window's procedure. Peers hear of changes through Tell,
// and the drawing surface of a window's creation and end.
PeerFactory& Factory() {
  static auto* f = new PeerFactory;
  return *f;
}

// Default sizes for CW_USEDEFAULT, fixed so that layouts repeat.
constexpr int kDefaultX = 0, kDefaultY = 0, kDefaultWidth = 640, kDefaultHeight = 480;

void Unlink(Wnd& w) {
  if (Wnd* p = Find(w.parent)) {
    auto& c = p->children;
    c.erase(std::remove(c.begin(), c.end(), w.handle), c.end());
  }
}

// Tells each ancestor in turn, going on from one only if it is itself a child window without
// WS_EX_NOPARENTNOTIFY. For a button in a child panel in a frame, the panel hears first, then the
// frame, and there it ends.
void NotifyParent(HWND h, UINT event) {
  Wnd* w = Find(h);
  if (!w || !(w->style & WS_CHILD) || (w->ex_style & WS_EX_NOPARENTNOTIFY)) return;
  // Copied now, because a handler further up may destroy the window while the loop is still
  // running.
  const LONG_PTR id = w->id;
  HWND p = w->parent;
  // Up the chain of child windows.
  while (Wnd* pw = Find(p)) {
    if (pw == Desktop()) break;
    Deliver(p, WM_PARENTNOTIFY, MAKEWPARAM(event, static_cast<WORD>(id)), reinterpret_cast<LPARAM>(h));
    pw = Find(p);
    if (!pw || !(pw->style & WS_CHILD) || (pw->ex_style & WS_EX_NOPARENTNOTIFY)) break;
    p = pw->parent;
  }
}

// WM_DESTROY goes from the top down, with every record still in the table, so a parent's handler
// can still reach its children. The list is copied because handlers may change it.
void SendDestroy(HWND h) {
  Deliver(h, WM_DESTROY, 0, 0);
  Wnd* w = Find(h);
  if (!w) return;
  std::vector<HWND> kids = w->children;
  for (HWND c : kids)
    if (Find(c)) SendDestroy(c);
}

void Free(HWND h) {
  Wnd* w = Find(h);
  if (!w) return;
  // Children are freed before their parent, so WM_NCDESTROY runs from the bottom up. Each child's
  // Free unlinks it from this window's list, hence the copy.
  std::vector<HWND> kids = w->children;
  for (HWND c : kids) Free(c);
  Deliver(h, WM_NCDESTROY, 0, 0);
  w = Find(h);
  if (!w) return;
  // The class's menu goes with the window (unless it was replaced).
  if (w->class_menu && !(w->style & WS_CHILD) && reinterpret_cast<HMENU>(w->id) == w->class_menu && IsMenu(w->class_menu))
    DestroyMenu(w->class_menu);
  DropTimers(h);
  DropQueued(h);
  if (WindowSurface* s = Surface()) s->Destroyed(h);
  // The peer must hear this before Bury, because Tell finds the peer through the table.
  Tell(h, PeerChange::Destroyed);
  Unlink(*w);
  if (w->cls) --w->cls->windows;
  Bury(h);
}

}  // namespace

void Tell(HWND h, PeerChange change) {
  Wnd* w = Find(h);
  if (w && w->peer) w->peer->Changed(h, change);
}

}  // namespace qv::win::detail

using namespace qv::win::detail;

HWND CreateWindowEx(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  auto cls = LookupClass(instance, class_name);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  Wnd* desktop = Desktop();
  HWND owner = nullptr;
  // HWND_MESSAGE is a marker and not a window, so it is cleared before any look-up. Such a window
  // is stored as a top-level one, but does not start the broadcast listener and is not activated
  // when shown.
  const bool message_only = parent == HWND_MESSAGE;
  if (message_only) parent = nullptr;
  if (style & WS_CHILD) {
    Wnd* p = Find(parent);
    if (!p || p->destroying) {
      SetLastError(parent ? ERROR_INVALID_WINDOW_HANDLE : ERROR_TLW_WITH_WSCHILD);
      return nullptr;
    }
  } else if (parent) {
    // A top-level window's "parent" is its owner: the top-level window above it.
    if (!Find(parent)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    // A child window given as parent is replaced by its top-level window: a dialog opened with a
    // button as parent is owned by the frame around the button.
    owner = GetAncestor(parent, GA_ROOT);
    parent = nullptr;
  }
  if (!parent) parent = desktop->handle;
  if (!(style & WS_CHILD)) {
    // The default in x decides for y as well, whatever y holds, and width does the same for
    // height.
    if (x == CW_USEDEFAULT) x = kDefaultX, y = kDefaultY;
    if (width == CW_USEDEFAULT) width = kDefaultWidth, height = kDefaultHeight;
    // Without WS_POPUP a top-level window always has a caption.
    if (!(style & WS_POPUP)) style |= WS_CAPTION;
  } else {
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
  }
  // 32767 is the largest signed 16-bit value, so the sizes fit the halves of WM_SIZE's lParam. A
  // width of 40000 becomes 32767 and -5 becomes 0.
  width = std::clamp(width, 0, 32767);
  height = std::clamp(height, 0, 32767);

  // A top-level window made without a menu gets its class's (loaded from
  // the class's module).
  HMENU class_menu = nullptr;
  if (!(style & WS_CHILD) && !menu && !cls->menu.empty()) menu = class_menu = LoadMenu(cls->module, cls->menu.c_str());

  auto wp = std::make_unique<Wnd>();
  Wnd& w = *wp;
  w.handle = reinterpret_cast<HWND>(qv::win::NewHandleValue());
  w.cls = cls;
  w.proc = cls->proc;
  // The window starts hidden whatever the caller asked for; the ShowWindow call at the end makes
  // it visible once the creation messages are through. The CREATESTRUCT still carries the
  // requested style.
  w.style = style & ~WS_VISIBLE;
  w.ex_style = ex_style;
  w.parent = parent;
  w.owner = owner;
  // One field serves two uses: the menu handle of a top-level window and the control id of a
  // child.
  w.id = reinterpret_cast<LONG_PTR>(menu);
  w.class_menu = class_menu;
  w.instance = instance;
  w.window = RECT{x, y, x + width, y + height};
  w.client = w.window;
  w.normal = w.window;
  w.extra.assign(static_cast<size_t>(cls->wnd_extra), 0);
  ++cls->windows;
  HWND h = w.handle;
  // The table owns the record from here on, so any of the messages below can end it; hence the
  // repeated Find checks.
  Table()[reinterpret_cast<uintptr_t>(h)] = std::move(wp);
  // Children go to the bottom of the z-order (so the first one created
  // comes first in tab order); top-level windows to the top.
  auto& siblings = Find(parent)->children;
  if (style & WS_CHILD)
    siblings.push_back(h);
  else
    siblings.insert(siblings.begin(), h);
  if (auto& f = Factory()) {
    if (qv::win::WindowPeer* peer = f(h)) Find(h)->peer = peer;
  }
  Tell(h, qv::win::PeerChange::Created);
  // A process with top-level windows hears the broadcasts of the others.
  if (!(style & WS_CHILD) && !message_only) ListenForBroadcasts();

  CREATESTRUCTA cs{param,  instance, menu, (style & WS_CHILD) ? parent : owner, height, width, y, x,
                   static_cast<LONG>(style), window_name, class_name, ex_style};
  if (!(style & WS_CHILD)) {
    MINMAXINFO mmi{};
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    mmi.ptMaxSize = POINT{sw, sh};
    mmi.ptMaxTrackSize = POINT{sw + 12, sh + 12};
    mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    Deliver(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  }
  if (!Find(h)) return nullptr;
  // A zero answer to WM_NCCREATE refuses the window. Free is called directly, so WM_NCDESTROY is
  // sent but not WM_DESTROY, and the destroying flag turns a DestroyWindow call from that handler
  // into a no-op.
  if (!Deliver(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    if (Find(h)) {
      Find(h)->destroying = true;
      Free(h);
    }
    return nullptr;
  }
  if (!Find(h)) return nullptr;
  // The procedure gets the window rectangle and turns it into the client rectangle in place. The
  // right and bottom edges are then held at or beyond the left and top ones, so a small window
  // gets an empty client area and not a negative one.
  RECT rc = Find(h)->window;
  Deliver(h, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&rc));
  if (Wnd* c = Find(h)) {
    c->client = rc;
    if (c->client.right < c->client.left) c->client.right = c->client.left;
    if (c->client.bottom < c->client.top) c->client.bottom = c->client.top;
    if (qv::win::WindowSurface* s = Surface())
      s->Created(h, c->client.right - c->client.left, c->client.bottom - c->client.top);
  } else {
    return nullptr;
  }
  // By now the window counts as created, so a refusal with -1 takes the full DestroyWindow path,
  // WM_DESTROY included.
  if (Deliver(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(h);
    return nullptr;
  }
  Wnd* c = Find(h);
  if (!c || c->destroying) return nullptr;
  const RECT cl = c->client;
  Deliver(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cl.right - cl.left, cl.bottom - cl.top));
  Deliver(h, WM_MOVE, 0, MAKELPARAM(cl.left, cl.top));
  NotifyParent(h, WM_CREATE);
  if (!Find(h)) return nullptr;
  if (style & WS_MAXIMIZE) ShowWindow(h, (style & WS_VISIBLE) ? SW_SHOWMAXIMIZED : SW_MAXIMIZE);
  if (style & WS_VISIBLE) {
    const bool no_activate = (style & WS_CHILD) || (ex_style & WS_EX_NOACTIVATE) || message_only;
    ShowWindow(h, no_activate ? SW_SHOWNA : SW_SHOW);
  }
  return Find(h) ? h : nullptr;
}

BOOL DestroyWindow(HWND h) {
  Wnd* w = Find(h);
  if (!w || w == Desktop()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (w->destroying) return TRUE;
  // Set before any message goes out, so that a handler calling DestroyWindow on the same window
  // gets TRUE at once instead of starting a second teardown.
  w->destroying = true;
  // Keeps the records buried below in memory until the matching LeaveSend, or until the outermost
  // send ends if this call came from a window procedure.
  EnterSend();
  NotifyParent(h, WM_DESTROY);
  // Owned windows go first.
  std::vector<HWND> owned;
  // The handles are gathered first, because destroying an owned window erases from the table being
  // walked.
  for (auto& [k, o] : Table())
    if (o->owner == h) owned.push_back(o->handle);
  for (HWND o : owned) DestroyWindow(o);
  if (Find(h) && (Find(h)->style & WS_VISIBLE))
    SetWindowPos(h, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  WindowGoing(h);
  // For a parent P with a child C the order is WM_DESTROY to P, then C, followed by WM_NCDESTROY
  // to C, then P. Free copes with a handle that is already gone.
  if (Find(h)) SendDestroy(h);
  Free(h);
  LeaveSend();
  return TRUE;
}

BOOL IsWindow(HWND h) {
  Wnd* w = Find(h);
  return w && w != Desktop() ? TRUE : FALSE;
}

// ---- slots ----

namespace {

// The index is a byte offset and the whole value must fit: with 16 extra bytes an 8-byte value may
// start at 0 to 8, but not at 9. The sign is tested first, since a negative index would turn huge
// as a size_t.
bool ExtraRange(Wnd* w, int index, size_t size) {
  if (index < 0 || static_cast<size_t>(index) + size > w->extra.size()) {
    SetLastError(ERROR_INVALID_INDEX);
    return false;
  }
  return true;
}

void SetStyle(HWND h, int index, DWORD value) {
  Wnd* w = Find(h);
  STYLESTRUCT ss{index == GWL_STYLE ? w->style : w->ex_style, value};
  // The handler may rewrite styleNew, and what it leaves there is what gets stored and then
  // reported by WM_STYLECHANGED.
  Deliver(h, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
  if (!(w = Find(h))) return;
  (index == GWL_STYLE ? w->style : w->ex_style) = ss.styleNew;
  Deliver(h, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
  Tell(h, qv::win::PeerChange::Style);
}

}  // namespace

LONG_PTR GetWindowLongPtr(HWND h, int index) {
  Wnd* w = Find(h);
  if (!w || w == Desktop()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>((w->style & WS_CHILD) ? w->parent : w->owner);
    case GWLP_ID: return w->id;
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->ex_style);
    case GWLP_USERDATA: return w->user_data;
    default: break;
  }
  if (!ExtraRange(w, index, sizeof(LONG_PTR))) return 0;
  LONG_PTR v;
  // Copied bytewise because the offset need not be aligned for a LONG_PTR.
  std::memcpy(&v, w->extra.data() + index, sizeof v);
  return v;
}

LONG_PTR SetWindowLongPtr(HWND h, int index, LONG_PTR value) {
  Wnd* w = Find(h);
  if (!w || w == Desktop()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LONG_PTR old = GetWindowLongPtr(h, index);
  switch (index) {
    case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); return old;
    case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); return old;
    case GWLP_HWNDPARENT:
      // Only an owner can be set here; for a child the call leaves the parent alone, and SetParent
      // is the way to move it.
      if (!(w->style & WS_CHILD)) w->owner = reinterpret_cast<HWND>(value);
      return old;
    case GWLP_ID: w->id = value; return old;
    case GWL_STYLE:
    case GWL_EXSTYLE: SetStyle(h, index, static_cast<DWORD>(value)); return old;
    case GWLP_USERDATA: w->user_data = value; return old;
    default: break;
  }
  if (!ExtraRange(w, index, sizeof(LONG_PTR))) return 0;
  std::memcpy(w->extra.data() + index, &value, sizeof value);
  return old;
}

LONG GetWindowLong(HWND h, int index) {
  Wnd* w = Find(h);
  if (!w || w == Desktop()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->ex_style);
    case GWL_ID: return static_cast<LONG>(w->id);
    case GWL_USERDATA: return static_cast<LONG>(w->user_data);
    case GWLP_WNDPROC: case GWLP_HINSTANCE: case GWLP_HWNDPARENT:
      // Pointer-sized: only through GetWindowLongPtr.
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    default: break;
  }
  if (!ExtraRange(w, index, sizeof(LONG))) return 0;
  LONG v;
  std::memcpy(&v, w->extra.data() + index, sizeof v);
  return v;
}

LONG SetWindowLong(HWND h, int index, LONG value) {
  Wnd* w = Find(h);
  if (!w || w == Desktop()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWL_STYLE:
    case GWL_EXSTYLE:
    case GWL_ID:
    case GWL_USERDATA:
      // Styles pass through DWORD so that a set top bit, as in WS_POPUP, is not spread over the
      // upper half. Ids and user data keep their sign, so -1 stays -1.
      return static_cast<LONG>(SetWindowLongPtr(h, index, index == GWL_STYLE || index == GWL_EXSTYLE
                                                              ? static_cast<LONG_PTR>(static_cast<DWORD>(value))
                                                              : value));
    case GWLP_WNDPROC: case GWLP_HINSTANCE: case GWLP_HWNDPARENT:
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    default: break;
  }
  if (!ExtraRange(w, index, sizeof(LONG))) return 0;
  LONG old;
  std::memcpy(&old, w->extra.data() + index, sizeof old);
  std::memcpy(w->extra.data() + index, &value, sizeof value);
  return old;
}

LRESULT CallWindowProc(WNDPROC proc, HWND h, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!proc) return 0;
  // If the procedure destroys its own window, the record lives on until the outermost send
  // returns.
  EnterSend();
  LRESULT r = proc(h, message, wparam, lparam);
  LeaveSend();
  return r;
}

// ---- text ----

BOOL SetWindowText(HWND h, LPCSTR text) {
  if (!IsWindow(h)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowText(HWND h, LPSTR out, int size) {
  if (!out || size <= 0) return 0;
  // Emptied before the window check, so the caller has a valid string on failure too.
  out[0] = '\0';
  if (!IsWindow(h)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return static_cast<int>(SendMessage(h, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(out)));
}

int GetWindowTextLength(HWND h) {
  if (!IsWindow(h)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return static_cast<int>(SendMessage(h, WM_GETTEXTLENGTH, 0, 0));
}

// ---- the tree ----

HWND GetDesktopWindow() { return Desktop()->handle; }

// The answer depends on the style: a child gives its parent (null if that is the desktop), a popup
// its owner, and any other window null even when it has an owner.
HWND GetParent(HWND h) {
  Wnd* w = Find(h);
  if (!w || w == Desktop()) return nullptr;
  if (w->style & WS_CHILD) return w->parent == Desktop()->handle ? nullptr : w->parent;
  if (w->style & WS_POPUP) return w->owner;
  return nullptr;
}

HWND SetParent(HWND h, HWND parent) {
  Wnd* w = Find(h);
  Wnd* p = parent ? Find(parent) : Desktop();
  // Refusing the window itself and its own descendants keeps the tree free of loops, which the
  // climbs in GetAncestor and IsChild would not get out of.
  if (!w || !p || w == Desktop() || h == parent || IsChild(h, parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  HWND old = w->parent;
  Unlink(*w);
  w->parent = p->handle;
  if (w->style & WS_CHILD)
    p->children.push_back(h);
  else
    p->children.insert(p->children.begin(), h);
  Tell(h, qv::win::PeerChange::Parent);
  return old;
}

HWND GetAncestor(HWND h, UINT flags) {
  Wnd* w = Find(h);
  Wnd* d = Desktop();
  if (!w || w == d) return nullptr;
  switch (flags) {
    case GA_PARENT: return w->parent;
    case GA_ROOT:
    case GA_ROOTOWNER: {
      while (w->parent != d->handle) w = Find(w->parent);
      // GA_ROOTOWNER goes on from the root along the owner links until a window has none, so a
      // dialog owned by a frame gives the frame.
      if (flags == GA_ROOTOWNER)
        while (Wnd* o = Find(w->owner)) w = o;
      return w->handle;
    }
    default: return nullptr;
  }
}

HWND GetWindow(HWND h, UINT relation) {
  Wnd* w = Find(h);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (relation == GW_OWNER) return w->owner;
  Wnd* p = Find(w->parent);
  if (!p) return nullptr;
  // The list runs from the top of the z-order to the bottom, so "next" means the sibling below.
  // The desktop has no parent and has already returned null.
  const auto& s = p->children;
  auto it = std::find(s.begin(), s.end(), h);
  switch (relation) {
    case GW_HWNDFIRST: return s.front();
    case GW_HWNDLAST: return s.back();
    case GW_HWNDNEXT: return it == s.end() || it + 1 == s.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == s.begin() || it == s.end() ? nullptr : *(it - 1);
    default: return nullptr;
  }
}

HWND GetTopWindow(HWND h) { return GetWindow(h ? h : Desktop()->handle, GW_CHILD); }

BOOL IsChild(HWND parent, HWND h) {
  Wnd* w = Find(h);
  // The climb stops at the first window without WS_CHILD, so popups do not count as children of
  // their owner, and a window is not its own child.
  while (w && (w->style & WS_CHILD)) {
    if (w->parent == parent) return parent ? TRUE : FALSE;
    w = Find(w->parent);
  }
  return FALSE;
}

namespace {
// Visits each window before its descendants. It walks a copy and skips handles that an earlier
// callback destroyed; a false from the callback ends the walk at every level.
bool Enum(HWND parent, WNDENUMPROC callback, LPARAM data) {
  Wnd* p = Find(parent);
  if (!p) return true;
  std::vector<HWND> kids = p->children;
  for (HWND c : kids) {
    if (!Find(c)) continue;
    if (!callback(c, data)) return false;
    if (!Enum(c, callback, data)) return false;
  }
  return true;
}
}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM data) {
  if (!callback) return FALSE;
  Enum(parent ? parent : Desktop()->handle, callback, data);
  return TRUE;
}

BOOL EnumWindows(WNDENUMPROC callback, LPARAM data) {
  if (!callback) return FALSE;
  std::vector<HWND> tops = Desktop()->children;
  for (HWND c : tops)
    if (Find(c) && !callback(c, data)) break;
  return TRUE;
}

int GetDlgCtrlID(HWND h) {
  Wnd* w = Find(h);
  if (!w || !(w->style & WS_CHILD)) {
    if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return static_cast<int>(w->id);
}

HWND GetDlgItem(HWND dialog, int id) {
  Wnd* w = Find(dialog);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // Looks at direct children only; if two share an id, the one earlier in the z-order is found.
  for (HWND c : w->children) {
    Wnd* cw = Find(c);
    if (cw && static_cast<int>(cw->id) == id) return c;
  }
  return nullptr;
}

namespace qv::win {

BOOL SetWindowPeer(HWND window, WindowPeer* peer) {
  Wnd* w = Find(window);
  if (!w || w == Desktop()) return FALSE;
  w->peer = peer;
  return TRUE;
}

WindowPeer* GetWindowPeer(HWND window) {
  Wnd* w = Find(window);
  return w ? w->peer : nullptr;
}

// Hands back the old factory so that the caller can restore it. An empty factory turns peers off
// for new windows, while existing windows keep theirs.
PeerFactory SetPeerFactory(PeerFactory factory) {
  PeerFactory old = std::move(Factory());
  Factory() = std::move(factory);
  return old;
}

}  // namespace qv::win
