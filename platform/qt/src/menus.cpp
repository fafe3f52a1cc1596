// Menus through Qt: a top-level window's menu bar as a QMenuBar above its
// client area, shortcut menus (TrackPopupMenu) as a QMenu run where the
// core asks, and the window menu (with the items a program added to it,
// which the desktop's own window menu cannot show) as a QMenu opened by
// Alt+Space or a right click on the menu bar.  The items are read from the core's menu each time a
// pop-up opens, after the window has had WM_INITMENU/WM_INITMENUPOPUP to
// bring them up to date; a chosen item comes back as the WM_COMMAND the
// window would get.
#include <QMenu>
#include <QMenuBar>

#include "peer.h"
#include "win/menu.h"
#include "win/metrics.h"

namespace qv::qt::detail {

namespace {

constexpr const char* kQtInputProperty = "qv_qt_input";

QString ItemText(HMENU menu, int position) {
  char text[256] = {};
  GetMenuString(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
  // A tab parts the text from the accelerator's name, in Qt as here.
  return FromAnsi(text);
}

// Fills a QMenu with the core menu's items; a pop-up item gets a sub-menu
// that is filled when it opens.  `chosen` is told the id of a chosen item.
void Fill(QMenu* q, HMENU menu, HWND window, const std::function<void(UINT)>& chosen) {
  q->clear();
  const int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    if (state & MF_SEPARATOR) {
      q->addSeparator();
      continue;
    }
    const bool enabled = !(state & (MF_GRAYED | MF_DISABLED));
    if (HMENU sub = GetSubMenu(menu, i)) {
      QMenu* child = q->addMenu(ItemText(menu, i));
      child->setEnabled(enabled);
      QObject::connect(child, &QMenu::aboutToShow, child, [child, sub, window, i, chosen] {
        SendMessage(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), MAKELPARAM(i, FALSE));
        Fill(child, sub, window, chosen);
      });
      continue;
    }
    QAction* a = q->addAction(ItemText(menu, i));
    a->setEnabled(enabled);
    a->setCheckable((state & MF_CHECKED) != 0);
    a->setChecked((state & MF_CHECKED) != 0);
    const UINT id = GetMenuItemID(menu, i);
    QObject::connect(a, &QAction::triggered, a, [id, chosen] { chosen(id); });
  }
}

}  // namespace

int MenuBarHeight(HWND window) {
  if (GetWindowLongPtr(window, GWL_STYLE) & WS_CHILD) return 0;
  return GetMenu(window) ? GetSystemMetrics(SM_CYMENU) : 0;
}

void FollowMenuBar(Peer& peer) {
  QWidget* w = peer.widget;
  HMENU menu = GetMenu(peer.hwnd);
  auto* bar = w->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
  if (!menu) {
    delete bar;
    return;
  }
  if (!bar) {
    bar = new QMenuBar(w);
    bar->setNativeMenuBar(false);
    bar->setProperty(kQtInputProperty, true);
  }
  bar->setGeometry(0, 0, w->width(), MenuBarHeight(peer.hwnd));
  const HWND h = peer.hwnd;
  // The bar's entries, rebuilt when they differ from the core's.
  QStringList want, have;
  for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) want << ItemText(menu, i);
  for (QAction* a : bar->actions()) have << a->text();
  if (want == have) return;
  bar->clear();
  auto chosen = [h](UINT id) {
    PostMessage(h, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    RunQueued();
  };
  for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
    HMENU sub = GetSubMenu(menu, i);
    if (!sub) {
      const UINT id = GetMenuItemID(menu, i);
      QObject::connect(bar->addAction(want[i]), &QAction::triggered, bar, [id, chosen] { chosen(id); });
      continue;
    }
    QMenu* q = bar->addMenu(want[i]);
    QObject::connect(q, &QMenu::aboutToShow, q, [q, h, i, chosen] {
      HMENU m = GetMenu(h);
      HMENU s = m ? GetSubMenu(m, i) : nullptr;
      if (!s) return;
      SendMessage(h, WM_INITMENU, reinterpret_cast<WPARAM>(m), 0);
      SendMessage(h, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(s), MAKELPARAM(i, FALSE));
      Fill(q, s, h, chosen);
    });
  }
}

void RunWindowMenu(HWND window) {
  Peer* peer = FindPeer(window);
  HMENU menu = GetSystemMenu(window, FALSE);
  if (!peer || !peer->widget || !menu || !(GetWindowLongPtr(window, GWL_STYLE) & WS_SYSMENU)) return;
  SendMessage(window, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
  SendMessage(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, TRUE));
  QMenu q(peer->widget);
  UINT chosen = 0;
  Fill(&q, menu, window, [&chosen](UINT id) { chosen = id; });
  {
    HoldInput hold;
    ReleaseGrab();
    q.exec(peer->widget->mapToGlobal(QPoint(0, 0)));
  }
  FollowCapture();
  if (!chosen) return;
  PostMessage(window, WM_SYSCOMMAND, chosen, 0);
  RunQueued();
}

bool IsQtInput(const QObject* object) { return object->property(kQtInputProperty).isValid(); }

UINT RunPopupMenu(HMENU menu, HWND window, POINT at) {
  Peer* owner = FindPeer(GetAncestor(window, GA_ROOT));
  QMenu q(owner ? owner->widget.data() : nullptr);
  UINT result = 0;
  Fill(&q, menu, window, [&result](UINT id) { result = id; });
  QPoint global(at.x, at.y);
  if (owner && owner->widget) {
    const POINT o = owner->Origin();
    global = owner->widget->mapToGlobal(QPoint(at.x - o.x, at.y - o.y));
  }
  {
    HoldInput hold;
    ReleaseGrab();
    q.exec(global);
  }
  FollowCapture();
  return result;
}

}  // namespace qv::qt::detail
