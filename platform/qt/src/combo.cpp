// A combo box's peer: a QComboBox whose open list is Qt's own pop-up, shown
// while the core control's list is open in its stead, with what the user
// does in it handed back to the core control as the same act.
#include <QAbstractItemView>
#include <QComboBox>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <utility>

#include "peer.h"
#include "win/controls.h"
#include "win/message.h"
#include "win/metrics.h"

namespace qv::qt::detail {

namespace {

LRESULT Send(HWND h, UINT m, WPARAM w = 0, LPARAM l = 0) { return SendMessage(h, m, w, l); }

// A combo box whose open list is Qt's pop-up.  The core control opens and
// closes its list as ever (its dropped state, CBN_DROPDOWN, the capture);
// while it is open the peer shows Qt's list instead of the core's.  What
// the user does in Qt's list comes back as the same act on the core's: a
// choice as a press on that item of the core's list, a press outside the
// list as that press, anything else (Escape, the focus leaving) as Escape;
// the core control then closes its list and notifies in its own order.
class CoreCombo : public QComboBox {
 public:
  CoreCombo(HWND h, QWidget* parent) : QComboBox(parent), hwnd_(h) {
    connect(this, &QComboBox::activated, this, [this](int index) {
      if (!closing_) return;
      closing_ = false;
      Choose(index);
    });
  }

  // Opens or closes Qt's list as the core's list is open or closed.
  void FollowDropped(bool dropped) {
    if (dropped && !open_ && isVisible() && count() > 0) {
      open_ = true;
      press_.reset();
      QComboBox::showPopup();
      if (QWidget* list = view() ? view()->window() : nullptr; list && list != window()) list->installEventFilter(this);
    } else if (!dropped && open_) {
      open_ = false;
      QComboBox::hidePopup();
    }
  }

  void hidePopup() override {
    QComboBox::hidePopup();
    ListClosed();
  }

 protected:
  bool eventFilter(QObject* object, QEvent* e) override {
    // Escape closes the pop-up window by itself.
    if (e->type() == QEvent::Hide && object == (view() ? view()->window() : nullptr)) ListClosed();
    if (e->type() == QEvent::MouseButtonPress && object->isWidgetType()) {
      auto* list = static_cast<QWidget*>(object);
      const auto* m = static_cast<QMouseEvent*>(e);
      if (!list->rect().contains(m->position().toPoint())) press_ = m->globalPosition().toPoint();
    }
    return QComboBox::eventFilter(object, e);
  }

 private:
  // Qt's list closed: unless the core's list closed first, a choice is
  // told (activated) right after, or else the list was dismissed.
  void ListClosed() {
    if (!open_) return;
    open_ = false;
    closing_ = true;
    QTimer::singleShot(0, this, [this] {
      if (!closing_) return;
      closing_ = false;
      Dismissed();
    });
  }

  bool Dropped() const { return IsWindow(hwnd_) && SendMessage(hwnd_, CB_GETDROPPEDSTATE, 0, 0); }

  void Press(POINT client) {
    const LPARAM at = MAKELPARAM(client.x, client.y);
    PostMessage(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessage(hwnd_, WM_LBUTTONUP, 0, at);
    RunQueued();
  }

  // The press on item i of the core's open list (scrolled to show it when
  // it lies beyond the list's rows): one row below the face and the
  // list's border per item from the top one.
  void Choose(int i) {
    if (!Dropped() || i < 0) return;
    RECT face{}, dropped{};
    GetClientRect(hwnd_, &face);
    SendMessage(hwnd_, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    const int row = std::max<int>(1, static_cast<int>(SendMessage(hwnd_, CB_GETITEMHEIGHT, 0, 0)));
    auto y_of = [&] {
      return face.bottom + 1 + (i - static_cast<int>(SendMessage(hwnd_, CB_GETTOPINDEX, 0, 0))) * row + row / 2;
    };
    const int y = y_of();
    if (y < face.bottom + 1 || y >= dropped.bottom - dropped.top) SendMessage(hwnd_, CB_SETTOPINDEX, static_cast<WPARAM>(i), 0);
    Press(POINT{std::min<LONG>(3, face.right / 2), y_of()});
  }

  void Dismissed() {
    const std::optional<QPoint> press = press_;
    press_.reset();
    if (!Dropped()) return;  // the core closed its list itself meanwhile
    if (press) {
      POINT p{press->x(), press->y()};
      ScreenToClient(hwnd_, &p);
      Press(p);
      return;
    }
    PostMessage(hwnd_, WM_KEYDOWN, VK_ESCAPE, 1);
    RunQueued();
  }

  HWND hwnd_;
  bool open_ = false;
  bool closing_ = false;
  std::optional<QPoint> press_;
};

}  // namespace

void MirrorCombo(Peer& peer, QWidget* widget) {
  auto* c = static_cast<CoreCombo*>(widget);
  const int n = static_cast<int>(std::max<LRESULT>(0, Send(peer.hwnd, CB_GETCOUNT)));
  QStringList items;
  for (int i = 0; i < n; ++i) items << FromAnsi(ItemText(peer.hwnd, CB_GETLBTEXTLEN, CB_GETLBTEXT, i));
  QStringList have;
  for (int i = 0; i < c->count(); ++i) have << c->itemText(i);
  if (have != items) {
    c->clear();
    c->addItems(items);
  }
  c->setCurrentIndex(static_cast<int>(Send(peer.hwnd, CB_GETCURSEL)));
  c->FollowDropped(Send(peer.hwnd, CB_GETDROPPEDSTATE) != 0);
}

QWidget* MakeComboWidget(Peer& peer, QWidget* parent) { return new CoreCombo(peer.hwnd, parent); }

namespace {

BOOL CALLBACK FindComboOfList(HWND child, LPARAM data) {
  auto* search = reinterpret_cast<std::pair<HWND, bool>*>(data);
  const Peer* p = FindPeer(child);
  if (!p || p->kind != Kind::ComboBox) return TRUE;
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  if (Send(child, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info)) && info.hwndList == search->first) {
    search->second = true;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

bool ListShownByQt(HWND h) {
  if (ClassOf(h) != "combolbox") return false;
  // The list belongs to a combo box inside the window that owns it.
  std::pair<HWND, bool> search{h, false};
  if (HWND owner = GetWindow(h, GW_OWNER)) EnumChildWindows(owner, FindComboOfList, reinterpret_cast<LPARAM>(&search));
  return search.second;
}

}  // namespace qv::qt::detail
