// Focus, activation and capture; the key state and scripted pointer and
// key input.
#include <array>

#include "ctl_internal.h"
#include "wnd_internal.h"
#include "win/system.h"
#include "win/ui.h"

namespace qv::win::detail {

// Keeps track of which window has focus, activation and capture, and turns scripted keys and
// pointer events into queued messages. Input changes g_async at once, while g_sync follows when
// the queue hands the message out through InputTaken, so GetKeyState matches the messages taken so
// far and GetAsyncKeyState the latest input. Focus and activation call into each other: SetFocus
// activates the top-level window, whose default WM_ACTIVATE handling may call SetFocus again. The
// globals are therefore updated before the messages that announce the change, and handles are
// checked with Find after handlers have run.
HWND g_focus = nullptr, g_active = nullptr, g_capture = nullptr;

namespace {

// Per key: bit 0x80 down, bit 0x01 toggled.
std::array<uint8_t, 256> g_sync{}, g_async{};
// Set by a press and cleared when GetAsyncKeyState reads it, so a key pressed and released between
// two reads is still noticed.
std::array<bool, 256> g_pressed_since{};

// A null handle is within nothing, so a global that has been cleared doesn't match.
bool Within(HWND h, HWND of) { return h && (h == of || IsChild(of, h)); }

}  // namespace

// Deactivates the old window before activating the new one; a null or unknown handle only
// deactivates. The click flag changes nothing but the WM_ACTIVATE code, WA_CLICKACTIVE instead of
// WA_ACTIVE.
void Activate(HWND h, bool click) {
  if (h == g_active) return;
  HWND old = g_active;
  if (Find(old)) {
    g_active = nullptr;
    Deliver(old, WM_NCACTIVATE, FALSE, reinterpret_cast<LPARAM>(h));
    Deliver(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(h));
    Tell(old, PeerChange::Deactivated);
  }
  // The old window's handlers have just run and may have destroyed the new one, so it is looked up
  // again.
  g_active = Find(h) ? h : nullptr;
  if (!g_active) return;
  Deliver(h, WM_QUERYNEWPALETTE, 0, 0);
  Deliver(h, WM_NCACTIVATE, TRUE, reinterpret_cast<LPARAM>(old));
  Deliver(h, WM_ACTIVATE, MAKEWPARAM(click ? WA_CLICKACTIVE : WA_ACTIVE, IsIconic(h) ? 1 : 0),
          reinterpret_cast<LPARAM>(old));
  Tell(h, PeerChange::Activated);
}

// Takes capture, focus and activation away from a window that is going. Capture and focus are also
// taken when a descendant holds them, activation only when the window itself does. Each global is
// cleared before its message is sent, so handlers no longer see the going window as the holder.
void WindowGoing(HWND h) {
  if (Within(g_capture, h)) {
    HWND c = g_capture;
    g_capture = nullptr;
    Deliver(c, WM_CAPTURECHANGED, 0, 0);
  }
  if (Within(g_focus, h)) {
    HWND f = g_focus;
    g_focus = nullptr;
    Deliver(f, WM_KILLFOCUS, 0, 0);
    Tell(f, PeerChange::Unfocus);
  }
  if (g_active == h) {
    // The owner is read before the deactivation messages, whose handlers could make the window's
    // record unavailable. It takes over activation only if it still exists, is visible and isn't
    // being destroyed itself.
    HWND owner = Find(h) ? Find(h)->owner : nullptr;
    g_active = nullptr;
    Deliver(h, WM_NCACTIVATE, FALSE, 0);
    Deliver(h, WM_ACTIVATE, WA_INACTIVE, 0);
    Tell(h, PeerChange::Deactivated);
    Wnd* o = Find(owner);
    if (o && !o->destroying && Visible(*o)) Activate(owner, false);
  }
}

}  // namespace qv::win::detail

using namespace qv::win::detail;

HWND SetFocus(HWND h) {
  HWND old = g_focus;
  if (!h) {
    if (old) {
      g_focus = nullptr;
      Deliver(old, WM_KILLFOCUS, 0, 0);
      Tell(old, qv::win::PeerChange::Unfocus);
    }
    return old;
  }
  Wnd* w = Find(h);
  // A window being destroyed is refused, so its own handlers can't pull the focus back to it.
  if (!w || w == Desktop() || w->destroying) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (h == old) return old;
  HWND root = GetAncestor(h, GA_ROOT);
  // Activation comes first, as its default handling may focus the top-level window. With focus on
  // A and a call for child B of inactive window R, A loses focus to R, then R loses it to B, and
  // the call returns A.
  if (root != g_active) Activate(root, false);
  if (!Find(h)) return nullptr;
  // The activation may have put the focus on the top-level window meanwhile;
  // the caller still gets the focus as it was before the call.
  HWND now = g_focus;
  if (now == h) return old;
  g_focus = h;
  if (Find(now)) {
    Deliver(now, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h), 0);
    Tell(now, qv::win::PeerChange::Unfocus);
  }
  // The WM_KILLFOCUS handler may have moved the focus elsewhere. In that case this window is not
  // told that it gained it.
  if (g_focus == h) {
    Deliver(h, WM_SETFOCUS, reinterpret_cast<WPARAM>(now), 0);
    Tell(h, qv::win::PeerChange::Focus);
  }
  return old;
}

// A handle whose window no longer exists reads as null, so callers don't receive a stale one.
HWND GetFocus() { return Find(g_focus) ? g_focus : nullptr; }

HWND SetActiveWindow(HWND h) {
  HWND old = g_active;
  Wnd* w = Find(h);
  if (!w || w == Desktop()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // A child may be passed in; its top-level ancestor is what becomes active.
  Activate(GetAncestor(h, GA_ROOT), false);
  return old;
}

HWND GetActiveWindow() { return Find(g_active) ? g_active : nullptr; }
HWND GetForegroundWindow() { return GetActiveWindow(); }
// A null result from SetActiveWindow can also mean that nothing was active before, so the second
// test tells that success from a failure.
BOOL SetForegroundWindow(HWND h) { return SetActiveWindow(h) || GetActiveWindow() == h ? TRUE : FALSE; }

HWND SetCapture(HWND h) {
  HWND old = g_capture;
  Wnd* w = Find(h);
  if (!w || w == Desktop()) return nullptr;
  if (old == h) return old;
  g_capture = h;
  // The new holder is already in place, so GetCapture inside this handler returns it. The loser
  // learns of it through lParam.
  if (Find(old)) Deliver(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(h));
  Tell(h, qv::win::PeerChange::Capture);
  return old;
}

BOOL ReleaseCapture() {
  HWND old = g_capture;
  // Cleared before the message, so the handler finds no capture and may set a new one.
  g_capture = nullptr;
  if (Find(old)) {
    Deliver(old, WM_CAPTURECHANGED, 0, 0);
    Tell(old, qv::win::PeerChange::Capture);
  }
  return TRUE;
}

HWND GetCapture() { return Find(g_capture) ? g_capture : nullptr; }

// ---- key state ----

SHORT GetKeyState(int key) {
  if (key < 0 || key > 255) return 0;
  const uint8_t s = g_sync[static_cast<size_t>(key)];
  // A key that is down sets the high bits, making the result negative; the low bit is the toggle.
  // A state of 0x81 gives 0xFF81.
  return static_cast<SHORT>(((s & 0x80) ? 0xFF80 : 0) | (s & 0x01));
}

namespace {

qv::win::KeyPoll& Poll() {
  // Allocated on first use and never deleted, so it remains usable while other static objects are
  // set up or torn down.
  static auto* p = new qv::win::KeyPoll;
  return *p;
}

}  // namespace

// Hands back the previous poll, so a caller can put it back later.
qv::win::KeyPoll qv::win::SetKeyPoll(KeyPoll poll) {
  KeyPoll old = std::move(Poll());
  Poll() = std::move(poll);
  return old;
}

SHORT GetAsyncKeyState(int key) {
  if (key < 0 || key > 255) return 0;
  // The poll runs before the tables are read, so key changes it makes show up in this same result.
  if (Poll()) Poll()();
  const size_t k = static_cast<size_t>(key);
  const bool pressed = g_pressed_since[k];
  // Reading consumes the press: a key held down gives 0x8001 on the first call and 0x8000 on the
  // next.
  g_pressed_since[k] = false;
  return static_cast<SHORT>(((g_async[k] & 0x80) ? 0x8000 : 0) | (pressed ? 1 : 0));
}

namespace qv::win::detail {

void SetState(std::array<uint8_t, 256>& table, int key, bool down) {
  uint8_t& s = table[static_cast<size_t>(key)];
  // Only the change from up to down flips the toggle, so repeated downs leave it alone. Two full
  // presses from 0x00 go 0x81, 0x01, 0x80, 0x00.
  if (down && !(s & 0x80)) s ^= 0x01;
  s = static_cast<uint8_t>(down ? (s | 0x80) : (s & ~0x80));
}

// The queue calls this when it hands out an input message.
void InputTaken(const MSG& m) {
  switch (m.message) {
    case WM_KEYDOWN: case WM_SYSKEYDOWN: SetState(g_sync, static_cast<int>(m.wParam & 0xFF), true); break;
    case WM_KEYUP: case WM_SYSKEYUP: SetState(g_sync, static_cast<int>(m.wParam & 0xFF), false); break;
    case WM_LBUTTONDOWN: SetState(g_sync, VK_LBUTTON, true); break;
    case WM_LBUTTONUP: SetState(g_sync, VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN: SetState(g_sync, VK_RBUTTON, true); break;
    case WM_RBUTTONUP: SetState(g_sync, VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN: SetState(g_sync, VK_MBUTTON, true); break;
    case WM_MBUTTONUP: SetState(g_sync, VK_MBUTTON, false); break;
    default: break;
  }
}

void QueueInput(const MSG& m);
void ClearInput();
POINT& CursorPosition();

}  // namespace qv::win::detail

namespace qv::win {

namespace {

void KeyEvent(int key, bool down) {
  if (key <= 0 || key > 255) return;
  // The state is recorded even if no window can receive the message.
  SetState(g_async, key, down);
  if (down) g_pressed_since[static_cast<size_t>(key)] = true;
  HWND target = GetFocus() ? GetFocus() : GetActiveWindow();
  if (!target) return;
  // Alt itself doesn't count as held with Alt, so pressing it alone goes out as an ordinary
  // WM_KEYDOWN.
  const bool alt = (g_async[VK_MENU] & 0x80) != 0 && key != VK_MENU;
  UINT message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
  // Repeat count 1; bit 30 the previous state, bit 31 the transition.
  LPARAM flags = 1 | (down ? 0 : (LPARAM{3} << 30)) | (alt ? (LPARAM{1} << 29) : 0);
  // Bit 29 marks Alt as held, so releasing a key under Alt carries 0xE0000001. g_sync stays as it
  // is until this message is handed out.
  QueueInput(MSG{target, message, static_cast<WPARAM>(key), flags, GetTickCount(), CursorPosition()});
}

// Built from g_async, which MouseInput updates first: a button's own press message includes its
// flag and its release message doesn't.
WPARAM MouseKeys() {
  WPARAM k = 0;
  if (g_async[VK_LBUTTON] & 0x80) k |= MK_LBUTTON;
  if (g_async[VK_RBUTTON] & 0x80) k |= MK_RBUTTON;
  if (g_async[VK_MBUTTON] & 0x80) k |= MK_MBUTTON;
  if (g_async[VK_SHIFT] & 0x80) k |= MK_SHIFT;
  if (g_async[VK_CONTROL] & 0x80) k |= MK_CONTROL;
  return k;
}

}  // namespace

void PressKey(int key) { KeyEvent(key, true); }
void ReleaseKey(int key) { KeyEvent(key, false); }

// Sets both tables directly and queues no message, so the two key state calls agree at once.
void SetKeyDown(int key, bool down) {
  if (key <= 0 || key > 255) return;
  SetState(g_async, key, down);
  SetState(g_sync, key, down);
  if (down) g_pressed_since[static_cast<size_t>(key)] = true;
}

namespace {

// The next visible, enabled sibling under the window at a screen point,
// down to the deepest such window inside it; null when none is.
HWND SiblingBelowAt(HWND h, POINT p) {
  HWND parent = GetParent(h);
  POINT local = p;
  // The siblings' window rectangles are compared in the parent's client coordinates, hence the
  // conversion.
  ScreenToClient(parent, &local);
  for (HWND s = GetWindow(h, GW_HWNDNEXT); s; s = GetWindow(s, GW_HWNDNEXT)) {
    Wnd* sw = Find(s);
    if (!sw || !(sw->style & WS_VISIBLE) || (sw->style & WS_DISABLED) || !PtInRect(&sw->window, local)) continue;
    // The deepest child of the sibling at the point.
    for (;;) {
      POINT in = p;
      ScreenToClient(s, &in);
      HWND c = ChildWindowFromPoint(s, in);
      if (!c || c == s) return s;
      Wnd* cw = Find(c);
      // A hidden or disabled child ends the descent, and the window containing it is the answer.
      if (!cw || !(cw->style & WS_VISIBLE) || (cw->style & WS_DISABLED)) return s;
      s = c;
    }
  }
  return nullptr;
}

}  // namespace

// Returns the window the message was queued for, or null if there was none or a handler destroyed
// it. A captured pointer goes straight to its holder, without hit test, cursor or activation.
HWND MouseInput(UINT message, POINT p) {
  CursorPosition() = p;
  switch (message) {
    case WM_LBUTTONDOWN: SetState(g_async, VK_LBUTTON, true); break;
    case WM_LBUTTONUP: SetState(g_async, VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN: SetState(g_async, VK_RBUTTON, true); break;
    case WM_RBUTTONUP: SetState(g_async, VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN: SetState(g_async, VK_MBUTTON, true); break;
    case WM_MBUTTONUP: SetState(g_async, VK_MBUTTON, false); break;
    default: break;
  }
  HWND target = GetCapture();
  if (target) {
    // A press on the window's own scroll bar holds the pointer: its moves
    // and the release work the bar.
    if (const int bar = ctl::TrackedWindowBar(target); bar && (message == WM_MOUSEMOVE || message == WM_LBUTTONUP)) {
      // Non-client messages carry screen coordinates, with the bar's code in wParam where a hit
      // code would be.
      QueueInput(MSG{target, message == WM_MOUSEMOVE ? WM_NCMOUSEMOVE : WM_NCLBUTTONUP, static_cast<WPARAM>(bar),
                     MAKELPARAM(p.x, p.y), GetTickCount(), p});
      return target;
    }
  } else {
    target = WindowFromPoint(p);
    if (!target) return nullptr;
    Wnd* w = Find(target);
    POINT o = ClientOrigin(*w);
    POINT local{p.x - o.x, p.y - o.y};
    RECT client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    LRESULT hit = SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
    if (!Find(target)) return nullptr;
    // A transparent window (a group box, a plain static) passes the
    // pointer on to the sibling beneath it at the point.
    for (HWND below = target; hit == HTTRANSPARENT && GetParent(below);) {
      // Each pass moves to a window beneath the last one. If none is left, the last transparent
      // window keeps the message.
      below = SiblingBelowAt(below, p);
      if (!below) break;
      target = below;
      hit = SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
      if (!Find(target)) return nullptr;
    }
    // The target may have changed and handlers have run, so the record and the rectangles are
    // fetched afresh.
    w = Find(target);
    o = ClientOrigin(*w);
    local = POINT{p.x - o.x, p.y - o.y};
    client = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    if (hit == HTNOWHERE && PtInRect(&client, local)) hit = HTCLIENT;
    SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(message)));
    if (!Find(target)) return nullptr;
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN) {
      HWND root = GetAncestor(target, GA_ROOT);
      // The click activates before the press is queued, so the window is already active when it
      // takes the message.
      if (root != GetActiveWindow()) Activate(root, true);
      if (!Find(target)) return nullptr;
    }
    // A press on a window's own scroll bar is a non-client press.
    if ((hit == HTVSCROLL || hit == HTHSCROLL) && (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK)) {
      QueueInput(MSG{target, message == WM_LBUTTONDOWN ? WM_NCLBUTTONDOWN : WM_NCLBUTTONDBLCLK,
                     static_cast<WPARAM>(hit), MAKELPARAM(p.x, p.y), GetTickCount(), p});
      return target;
    }
  }
  Wnd* w = Find(target);
  if (!w) return nullptr;
  POINT o = ClientOrigin(*w);
  POINT local{p.x - o.x, p.y - o.y};
  // Client coordinates can be negative under capture: with the origin at x 100 and the pointer at
  // 90, the low word holds -10, so it must be read as signed.
  QueueInput(MSG{target, message, MouseKeys(), MAKELPARAM(local.x, local.y), GetTickCount(), p});
  return target;
}

// Clears key state, pointer position and queued input, but leaves focus, activation, capture and
// the installed poll alone.
void ResetInput() {
  g_sync.fill(0);
  g_async.fill(0);
  g_pressed_since.fill(false);
  CursorPosition() = POINT{0, 0};
  ClearInput();
}

}  // namespace qv::win
