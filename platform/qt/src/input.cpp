// Input from Qt turned into the core's own: every mouse, wheel and key
// event aimed at a peer widget is taken from Qt (the widget never acts on
// it by itself) and given to the core as a Windows user's input would be:
// pointer input at the core's screen point (the core hit-tests, sends
// WM_SETCURSOR, routes to the capture window and adds the MK_ flags), key
// presses as virtual keys of a US keyboard (TranslateMessage makes the
// characters), characters without a key as WM_CHAR.  The core control
// changes its state and notifies, and its peer mirrors the result.  A
// close box, a resize and a move by the desktop go to the core window too.
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "peer.h"
#include "win/message.h"

namespace qv::qt::detail {

namespace {

// Virtual keys a US keyboard gives for Qt's keys (0 for none).
int VirtualKey(const QKeyEvent& e) {
  const int k = e.key();
  const bool keypad = (e.modifiers() & Qt::KeypadModifier) != 0;
  if (keypad && k >= Qt::Key_0 && k <= Qt::Key_9) return 0x60 + (k - Qt::Key_0);
  if (keypad) {
    switch (k) {
      case Qt::Key_Period: return 0x6E;
      case Qt::Key_Plus: return 0x6B;
      case Qt::Key_Minus: return 0x6D;
      case Qt::Key_Asterisk: return 0x6A;
      case Qt::Key_Slash: return 0x6F;
      default: break;
    }
  }
  if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return k;
  if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return VK_F1 + (k - Qt::Key_F1);
  switch (k) {
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    case Qt::Key_Semicolon: case Qt::Key_Colon: return 0xBA;
    case Qt::Key_Equal: case Qt::Key_Plus: return 0xBB;
    case Qt::Key_Comma: case Qt::Key_Less: return 0xBC;
    case Qt::Key_Minus: case Qt::Key_Underscore: return 0xBD;
    case Qt::Key_Period: case Qt::Key_Greater: return 0xBE;
    case Qt::Key_Slash: case Qt::Key_Question: return 0xBF;
    case Qt::Key_QuoteLeft: case Qt::Key_AsciiTilde: return 0xC0;
    case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return 0xDB;
    case Qt::Key_Backslash: case Qt::Key_Bar: return 0xDC;
    case Qt::Key_BracketRight: case Qt::Key_BraceRight: return 0xDD;
    case Qt::Key_Apostrophe: case Qt::Key_QuoteDbl: return 0xDE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Pause: return VK_PAUSE;
    default: return 0;
  }
}

UINT ButtonMessage(Qt::MouseButton b, QEvent::Type t) {
  const int kind = t == QEvent::MouseButtonPress ? 0 : t == QEvent::MouseButtonRelease ? 1 : 2;
  switch (b) {
    case Qt::LeftButton: return WM_LBUTTONDOWN + static_cast<UINT>(kind);
    case Qt::RightButton: return WM_RBUTTONDOWN + static_cast<UINT>(kind);
    case Qt::MiddleButton: return WM_MBUTTONDOWN + static_cast<UINT>(kind);
    default: return 0;
  }
}

// The core's screen point for a point in a peer's widget.
POINT ScreenPoint(const Peer& peer, QPoint in_widget) {
  const POINT o = peer.Origin();
  POINT p{o.x + in_widget.x(), o.y + in_widget.y()};
  // Controls whose parts Qt lays out its own way (list rows, tabs) are
  // hit where the core has the same part.
  if (WindowFromPoint(p) == peer.hwnd) {
    const QPoint c = CorePoint(peer, in_widget);
    p = POINT{o.x + c.x(), o.y + c.y()};
  }
  return p;
}

void SyncModifiers(Qt::KeyboardModifiers m) {
  qv::win::SetKeyDown(VK_SHIFT, (m & Qt::ShiftModifier) != 0);
  qv::win::SetKeyDown(VK_CONTROL, (m & Qt::ControlModifier) != 0);
}

void Mouse(const Peer& peer, QObject* target, QMouseEvent* e) {
  QWidget* from = static_cast<QWidget*>(target);
  const QPoint at = from->mapTo(peer.widget, e->position().toPoint());
  const POINT screen = ScreenPoint(peer, at);
  SyncModifiers(e->modifiers());
  UINT message = WM_MOUSEMOVE;
  if (e->type() != QEvent::MouseMove) {
    message = ButtonMessage(e->button(), e->type());
    if (!message) return;
    if (e->type() == QEvent::MouseButtonDblClick) {
      // Only classes that ask for double clicks get them.
      HWND to = GetCapture() ? GetCapture() : WindowFromPoint(screen);
      if (!(GetClassLongPtr(to, GCL_STYLE) & CS_DBLCLKS)) message -= 2;
    }
  }
  qv::win::MouseInput(message, screen);
}

void Wheel(const Peer& peer, QObject* target, QWheelEvent* e) {
  QWidget* from = static_cast<QWidget*>(target);
  const POINT screen = ScreenPoint(peer, from->mapTo(peer.widget, e->position().toPoint()));
  SyncModifiers(e->modifiers());
  HWND to = GetFocus() ? GetFocus() : WindowFromPoint(screen);
  if (!to) return;
  WPARAM keys = 0;
  if (e->buttons() & Qt::LeftButton) keys |= MK_LBUTTON;
  if (e->buttons() & Qt::RightButton) keys |= MK_RBUTTON;
  if (e->modifiers() & Qt::ShiftModifier) keys |= MK_SHIFT;
  if (e->modifiers() & Qt::ControlModifier) keys |= MK_CONTROL;
  const int delta = e->angleDelta().y() ? e->angleDelta().y() : e->angleDelta().x();
  PostMessage(to, WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<SHORT>(delta)), MAKELPARAM(screen.x, screen.y));
}

void Key(QKeyEvent* e) {
  const int vk = VirtualKey(*e);
  const bool down = e->type() == QEvent::KeyPress;
  if (vk) {
    if (down) qv::win::PressKey(vk);
    else qv::win::ReleaseKey(vk);
    return;
  }
  // A character no key of ours gives (an accented letter): as it is.
  const std::string text = ToAnsi(e->text());
  HWND to = GetFocus() ? GetFocus() : GetActiveWindow();
  if (down && to && text.size() == 1 && static_cast<unsigned char>(text[0]) >= 0x20)
    PostMessage(to, WM_CHAR, static_cast<unsigned char>(text[0]), 1);
}

// A top-level window resized or moved by the desktop: the core window
// follows, keeping its frame.
void Placed(Peer& peer) {
  if (peer.mirroring || !peer.top_level) return;
  const QRect g = peer.widget->geometry();
  const POINT o = peer.Origin();
  RECT wr{}, cr{};
  GetWindowRect(peer.hwnd, &wr);
  GetClientRect(peer.hwnd, &cr);
  // A captioned window's widget is its client area (with the menu bar).
  const bool client_only = (GetWindowLongPtr(peer.hwnd, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
  const int frame_w = (wr.right - wr.left) - cr.right;
  const int frame_h = (wr.bottom - wr.top) - cr.bottom - MenuBarHeight(peer.hwnd);
  const int dx = g.x() - o.x, dy = g.y() - o.y;
  const int w = client_only ? g.width() + frame_w : g.width();
  const int h = client_only ? g.height() + frame_h : g.height();
  if (dx == 0 && dy == 0 && w == wr.right - wr.left && h == wr.bottom - wr.top) return;
  SetWindowPos(peer.hwnd, nullptr, wr.left + dx, wr.top + dy, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

class InputFilter : public QObject {
 protected:
  bool eventFilter(QObject* target, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Shortcut:
      case QEvent::ShortcutOverride:
      case QEvent::ContextMenu:
      case QEvent::Close:
      case QEvent::Resize:
      case QEvent::Move:
      case QEvent::WindowActivate: break;
      default: return false;
    }
    if (!target->isWidgetType()) return false;
    // A right click on a menu bar opens its window's window menu.
    if (e->type() == QEvent::ContextMenu && IsQtInput(target)) {
      if (Peer* top = PeerOfWidget(static_cast<QWidget*>(target)->parentWidget())) RunWindowMenu(top->hwnd);
      return true;
    }
    Peer* peer = PeerOfWidget(target);
    if (!peer || !peer->widget) return false;
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove: Mouse(*peer, target, static_cast<QMouseEvent*>(e)); break;
      case QEvent::Wheel: Wheel(*peer, target, static_cast<QWheelEvent*>(e)); break;
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(e);
        Key(k);
        // Alt+Space: the window menu of the window the key is for.
        if (k->type() == QEvent::KeyPress && k->key() == Qt::Key_Space && (k->modifiers() & Qt::AltModifier)) {
          const HWND root = GetAncestor(peer->hwnd, GA_ROOT);
          RunQueued();
          if (IsWindow(root)) RunWindowMenu(root);
          return true;
        }
        break;
      }
      case QEvent::Shortcut:
      case QEvent::ContextMenu: break;
      case QEvent::ShortcutOverride:
        // Every key is the core's: no Qt shortcut fires on a peer.
        e->accept();
        return true;
      case QEvent::Close:
        if (target != peer->widget || peer->mirroring) return false;
        if (static_cast<QCloseEvent*>(e)->spontaneous()) PostMessage(peer->hwnd, WM_CLOSE, 0, 0);
        e->ignore();
        RunQueued();
        return true;
      case QEvent::Resize:
      case QEvent::Move:
        if (target == peer->widget && e->spontaneous()) Placed(*peer);
        return false;
      case QEvent::WindowActivate:
        if (target == peer->widget && peer->top_level && GetActiveWindow() != peer->hwnd && IsWindowEnabled(peer->hwnd) &&
            !NeverActive(peer->hwnd))
          SetActiveWindow(peer->hwnd);
        return false;
      default: return false;
    }
    RunQueued();
    return true;
  }
};

InputFilter* g_filter = nullptr;

}  // namespace

void InstallInput() {
  if (g_filter) return;
  g_filter = new InputFilter;
  qApp->installEventFilter(g_filter);
}

void RemoveInput() {
  if (!g_filter) return;
  qApp->removeEventFilter(g_filter);
  delete g_filter;
  g_filter = nullptr;
}

}  // namespace qv::qt::detail
