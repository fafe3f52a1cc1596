// The widget of windows that paint themselves (top-level windows and
// dialogs, viewports, owner-drawn and custom controls): its paintEvent
// lets the core window paint what it has to (WM_ERASEBKGND and WM_PAINT
// with a DC on the window's Cairo pixel buffer) and blits the buffer;
// the window's frame (border, client edge) is drawn around it.
#include <QPainter>
#include <qdrawutil.h>

#include "gdi/headless.h"
#include "peer.h"
#include "win/message.h"

namespace qv::qt::detail {

namespace {

int g_painting = 0;  // paint events under way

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
    std::vector<uint32_t> px = qv::gdi::CopyWindowPixels(h, &w, &hgt);
    QPainter p(this);
    const DWORD style = static_cast<DWORD>(GetWindowLongPtr(h, GWL_STYLE));
    const DWORD ex = static_cast<DWORD>(GetWindowLongPtr(h, GWL_EXSTYLE));
    const QPoint at = peer->ClientOffset();
    // Where the frame leaves room, the face colour.
    if (at != QPoint(0, 0) || w < width() || hgt < height()) p.fillRect(rect(), palette().button());
    if (ex & WS_EX_CLIENTEDGE) {
      const int edge = 2;
      qDrawWinPanel(&p, at.x() - edge, at.y() - edge, w + 2 * edge, hgt + 2 * edge, palette(), true);
    } else if (style & WS_BORDER && !((style & WS_CAPTION) == WS_CAPTION && peer->top_level)) {
      p.setPen(Qt::black);
      p.drawRect(0, 0, width() - 1, height() - 1);
    } else if (peer->top_level && (style & WS_DLGFRAME)) {
      qDrawWinPanel(&p, rect(), palette(), false);
    }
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
