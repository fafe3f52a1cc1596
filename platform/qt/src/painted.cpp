// The widget of windows that paint themselves (top-level windows and
// dialogs, viewports, owner-drawn and custom controls): its paintEvent
// lets the core window paint what it has to (WM_ERASEBKGND and WM_PAINT
// with a DC on the window's Cairo pixel buffer) and blits the buffer; a
// window with a frame or scroll bars of its own shows the core's picture
// of the whole window.
#include <QPainter>

#include "gdi/headless.h"
#include "peer.h"
#include "win/message.h"

namespace qv::qt::detail {

namespace {

int g_painting = 0;  // paint events under way

// Whether the client area is the whole widget.
bool ClientFills(HWND h, QSize size) {
  RECT c{};
  GetClientRect(h, &c);
  return QSize(c.right, c.bottom) == size;
}

class PaintedWidget : public QWidget {
 public:
  PaintedWidget(Peer& peer, QWidget* parent) : QWidget(parent), hwnd_(peer.hwnd) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const HWND h = hwnd_;
    // The window may have gone, leaving this widget to be deleted.
    if (!IsWindow(h) || !FindPeer(h) || FindPeer(h)->widget != this) return;
    // While a long operation polls the keys, only what is there is shown.
    if (!Polling() && GetUpdateRect(h, nullptr, FALSE)) {
      ++g_painting;
      SendMessage(h, WM_PAINT, 0, 0);
      --g_painting;
    }
    Peer* peer = FindPeer(h);
    if (!IsWindow(h) || !peer || peer->widget != this) return;
    int32_t w = 0, hgt = 0;
    QPoint at = peer->ClientOffset();
    const bool captioned = peer->top_level && (GetWindowLongPtr(h, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
    std::vector<uint32_t> px;
    if (!captioned && (at != QPoint(0, 0) || !ClientFills(h, size()))) {
      // A frame, a client edge or scroll bars of its own: the core's picture
      // of the whole window (its children are widgets of their own on top).
      ++g_painting;
      px = qv::gdi::CopyWindowTreePixels(h, &w, &hgt);
      --g_painting;
      at = QPoint(0, 0);
    } else {
      px = qv::gdi::CopyWindowPixels(h, &w, &hgt);
    }
    QPainter p(this);
    // Where the pixels leave room (a menu bar's place), the face colour.
    if (at != QPoint(0, 0) || w < width() || hgt < height()) p.fillRect(rect(), palette().button());
    if (w <= 0 || hgt <= 0) return;
    for (uint32_t& v : px) v |= 0xFF000000u;
    const QImage image(reinterpret_cast<const uchar*>(px.data()), w, hgt, w * 4, QImage::Format_RGB32);
    p.drawImage(at, image);
  }

 private:
  HWND hwnd_;
};

}  // namespace

QWidget* MakePaintedWidget(Peer& peer, QWidget* parent) { return new PaintedWidget(peer, parent); }

void ShowPainted(QWidget* widget) {
  // UpdateWindow painted the window: shown at once, unless a paint is
  // under way (Qt paints no widget inside another's paint event).
  if (widget->isVisible() && !g_painting && !Polling()) widget->repaint();
  else widget->update();
}

}  // namespace qv::qt::detail
