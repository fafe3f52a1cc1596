// The peers of the core's windows: the table of peers, making a window's
// widget (a Qt window for a top-level window, a child widget placed in its
// parent's widget for a child), and following the core window's changes
// (place, size, show, enable, caption, z-order, focus, painting, style
// and parent), and the mouse grab that follows the core's capture.
#include <QApplication>
#include <QTimer>
#include <unordered_map>
#include <unordered_set>

#include "peer.h"
#include "win/controls.h"
#include "win/message.h"
#include "win/system.h"

namespace qv::qt::detail {

namespace {

using qv::win::PeerChange;

std::unordered_map<HWND, Peer*>& Table() {
  static auto* t = new std::unordered_map<HWND, Peer*>;
  return *t;
}

constexpr const char* kHwndProperty = "qv_hwnd";

// Controls of many items (lists, combo boxes, tab controls) are mirrored
// once per turn of the loop, however many items the component adds.
std::unordered_set<HWND>& Dirty() {
  static auto* d = new std::unordered_set<HWND>;
  return *d;
}
bool g_flush_due = false;

bool Deferred(Kind k) { return k == Kind::ListBox || k == Kind::ComboBox || k == Kind::TabBar; }

DWORD StyleOf(HWND h) { return static_cast<DWORD>(GetWindowLongPtr(h, GWL_STYLE)); }
DWORD ExStyleOf(HWND h) { return static_cast<DWORD>(GetWindowLongPtr(h, GWL_EXSTYLE)); }

bool Captioned(HWND h) { return (StyleOf(h) & WS_CAPTION) == WS_CAPTION; }

// The widget holding Qt's mouse grab for the core's capture window.
QPointer<QWidget> g_grab;

}  // namespace

void FollowCapture() {
  // The capture window's widget, or the nearest shown widget of the windows
  // it lies in (the pointer goes to the capture window either way).  None
  // while a pop-up or a dialog of Qt's own runs: those take the pointer.
  QWidget* want = nullptr;
  if (!QApplication::activePopupWidget() && !QApplication::activeModalWidget()) {
    for (HWND h = GetCapture(); h && !want; h = GetParent(h)) {
      Peer* p = FindPeer(h);
      if (p && p->widget && p->widget->isVisible()) want = p->widget;
    }
  }
  if (g_grab == want) return;
  ReleaseGrab();
  g_grab = want;
  if (want) want->grabMouse();
}

void ReleaseGrab() {
  if (g_grab && QWidget::mouseGrabber() == g_grab) g_grab->releaseMouse();
  g_grab = nullptr;
}

bool NeverActive(HWND h) {
  // Pop-ups that only show something (a combo box's list, a tooltip) never
  // take the activation from the window they belong to.
  const DWORD ex = ExStyleOf(h);
  return (ex & WS_EX_NOACTIVATE) || (!Captioned(h) && (ex & WS_EX_TOOLWINDOW));
}

Peer* FindPeer(HWND window) {
  auto it = Table().find(window);
  return it == Table().end() ? nullptr : it->second;
}

Peer* PeerOfWidget(const QObject* object) {
  for (; object; object = object->parent()) {
    if (IsQtInput(object)) return nullptr;
    QVariant v = object->property(kHwndProperty);
    if (v.isValid()) {
      Peer* p = FindPeer(reinterpret_cast<HWND>(v.value<qulonglong>()));
      if (p && p->widget == object) return p;
    }
    // A Qt window (a message box, a popup of Qt's own) ends the search.
    if (object->isWidgetType() && static_cast<const QWidget*>(object)->isWindow()) break;
  }
  return nullptr;
}

QString WindowText(HWND window) {
  const int n = GetWindowTextLength(window);
  std::string s(static_cast<size_t>(n) + 1, '\0');
  s.resize(static_cast<size_t>(GetWindowText(window, s.data(), n + 1)));
  return FromAnsi(s);
}

Peer::Peer(HWND window) : hwnd(window) {
  Table()[window] = this;
  top_level = !(StyleOf(window) & WS_CHILD);
}

Peer::~Peer() {
  Table().erase(hwnd);
  Dirty().erase(hwnd);
  if (widget && widget == g_grab) ReleaseGrab();
  if (widget) {
    widget->hide();
    widget->setProperty(kHwndProperty, QVariant());
    widget->deleteLater();
  }
}

POINT Peer::Origin() const {
  POINT p{0, 0};
  if (top_level && Captioned(hwnd)) {
    ClientToScreen(hwnd, &p);
    p.y -= MenuBarHeight(hwnd);  // the menu bar's widget is above the client area
    return p;
  }
  RECT r{};
  GetWindowRect(hwnd, &r);
  return POINT{r.left, r.top};
}

QPoint Peer::ClientOffset() const {
  POINT c{0, 0};
  ClientToScreen(hwnd, &c);
  const POINT o = Origin();
  return QPoint(c.x - o.x, c.y - o.y);
}

void Peer::Make() {
  shown = -1;
  kind = top_level ? Kind::Window : KindOf(hwnd);
  QWidget* parent = nullptr;
  if (!top_level) {
    Peer* pp = FindPeer(GetParent(hwnd));
    if (!pp || !pp->widget) return;  // under a window that is not shown
    parent = pp->widget;
  } else if (HWND owner = GetWindow(hwnd, GW_OWNER)) {
    if (Peer* op = FindPeer(owner)) parent = op->widget;
  }
  mirroring = true;
  QWidget* w = kind == Kind::Window || kind == Kind::Painted ? MakePaintedWidget(*this, parent)
                                                             : MakeWidget(*this, parent);
  if (top_level) {
    const DWORD style = StyleOf(hwnd), ex = ExStyleOf(hwnd);
    Qt::WindowFlags flags = Captioned(hwnd) ? Qt::Window : (Qt::Tool | Qt::FramelessWindowHint);
    if (parent && Captioned(hwnd)) flags = Qt::Dialog;
    if (NeverActive(hwnd)) flags |= Qt::WindowDoesNotAcceptFocus;
    if (ex & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
    if (Captioned(hwnd) && !(style & WS_SYSMENU)) flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    w->setWindowFlags(flags);
    if (NeverActive(hwnd)) w->setAttribute(Qt::WA_ShowWithoutActivating);
  }
  w->setProperty(kHwndProperty, QVariant::fromValue(static_cast<qulonglong>(reinterpret_cast<uintptr_t>(hwnd))));
  w->setMouseTracking(true);
  w->setFocusPolicy(Qt::NoFocus);
  widget = w;
  mirroring = false;
  Follow();
  MirrorNow();
  if (!top_level) Restack();
}

void Peer::Follow() {
  if (!widget) return;
  mirroring = true;
  const DWORD style = StyleOf(hwnd);
  RECT wr{}, cr{};
  GetWindowRect(hwnd, &wr);
  GetClientRect(hwnd, &cr);
  const bool client_only = top_level && Captioned(hwnd);
  const int width = client_only ? cr.right : wr.right - wr.left;
  const int height = client_only ? cr.bottom + MenuBarHeight(hwnd) : wr.bottom - wr.top;
  const POINT o = Origin();
  QPoint at(o.x, o.y);
  if (!top_level) {
    Peer* pp = FindPeer(GetParent(hwnd));
    const POINT po = pp ? pp->Origin() : POINT{0, 0};
    at -= QPoint(po.x, po.y);
  }
  if (widget->geometry() != QRect(at, QSize(width, height))) {
    if (top_level && !(style & WS_THICKFRAME)) widget->setFixedSize(width, height);
    widget->setGeometry(at.x(), at.y(), width, height);
  }
  if (top_level) {
    widget->setWindowTitle(WindowText(hwnd));
    if (HICON now = WindowIcon(hwnd); now != icon) {
      icon = now;
      widget->setWindowIcon(IconImage(now));
    }
    if (client_only) FollowMenuBar(*this);
  }
  widget->setEnabled(!(style & WS_DISABLED));
  const bool visible = (style & WS_VISIBLE) && !ListShownByQt(hwnd);
  if (shown != static_cast<int>(visible)) {
    shown = visible;
    widget->setVisible(visible);
  }
  mirroring = false;
  if (GetCapture() || g_grab) FollowCapture();
}

void FlushMirrors() {
  g_flush_due = false;
  std::unordered_set<HWND> due;
  due.swap(Dirty());
  for (HWND h : due)
    if (Peer* p = FindPeer(h)) p->MirrorNow();
}

void Peer::Mirror() {
  if (!widget) return;
  if (!Deferred(kind)) {
    MirrorNow();
    return;
  }
  Dirty().insert(hwnd);
  if (!g_flush_due) {
    g_flush_due = true;
    QTimer::singleShot(0, [] { FlushMirrors(); });
  }
}

void Peer::MirrorNow() {
  if (!widget) return;
  mirroring = true;
  MirrorState(*this);
  mirroring = false;
}

void Peer::Restack() {
  HWND parent = GetParent(hwnd);
  HWND first = GetWindow(hwnd, GW_HWNDFIRST);
  // From the bottom up, each raised above the ones before: the core's
  // first child ends on top.
  for (HWND s = GetWindow(first, GW_HWNDLAST); s; s = GetWindow(s, GW_HWNDPREV)) {
    Peer* p = FindPeer(s);
    if (p && p->widget && GetParent(s) == parent) p->widget->raise();
  }
  // Group boxes paint only their frame and label: they go beneath their
  // siblings, as the core pictures them.
  for (HWND s = first; s; s = GetWindow(s, GW_HWNDNEXT)) {
    Peer* p = FindPeer(s);
    if (p && p->widget && p->kind == Kind::GroupBox) p->widget->lower();
  }
}

void Peer::Changed(HWND window, PeerChange change) {
  switch (change) {
    case PeerChange::Created: Make(); break;
    case PeerChange::Destroyed:
      qv::win::SetWindowPeer(window, nullptr);
      delete this;
      return;
    case PeerChange::Shown:
    case PeerChange::Hidden:
    case PeerChange::Moved:
    case PeerChange::Sized:
    case PeerChange::Enabled:
    case PeerChange::Disabled:
      Follow();
      if (change == PeerChange::Sized || change == PeerChange::Enabled || change == PeerChange::Disabled) Mirror();
      break;
    case PeerChange::Text:
      Follow();
      Mirror();
      break;
    case PeerChange::Style:
      if (!top_level && KindOf(hwnd) != kind && widget) {
        // Another kind of control now: a new widget takes over the children.
        QPointer<QWidget> old = widget;
        widget = nullptr;
        old->setProperty(kHwndProperty, QVariant());
        Make();
        if (widget)
          for (QObject* c : old->children())
            if (c->isWidgetType() && c->property(kHwndProperty).isValid()) static_cast<QWidget*>(c)->setParent(widget);
        old->hide();
        old->deleteLater();
      }
      Follow();
      Mirror();
      break;
    case PeerChange::Focus:
      if (widget) widget->setFocus(Qt::OtherFocusReason);
      Mirror();
      break;
    case PeerChange::Unfocus: Mirror(); break;
    case PeerChange::Activated:
      if (widget && top_level && widget->isVisible()) {
        widget->raise();
        widget->activateWindow();
      }
      break;
    case PeerChange::Deactivated: break;
    case PeerChange::Capture: FollowCapture(); break;
    case PeerChange::Icon:
      if (top_level) Follow();
      break;
    case PeerChange::Invalidated:
      if (kind != Kind::Window && kind != Kind::Painted) Mirror();
      if (widget) widget->update();
      break;
    case PeerChange::Painted:
      if (kind != Kind::Window && kind != Kind::Painted) Mirror();
      else if (widget) ShowPainted(widget);
      break;
    case PeerChange::Parent:
      if (widget && !top_level) {
        Peer* pp = FindPeer(GetParent(hwnd));
        if (pp && pp->widget) widget->setParent(pp->widget);
        Follow();
        Restack();
      }
      break;
    case PeerChange::ZOrder:
      if (!top_level) Restack();
      else if (widget && widget->isVisible()) widget->raise();
      break;
  }
}

}  // namespace qv::qt::detail
