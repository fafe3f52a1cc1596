// Attaching the back end, and the two event loops run as one.  While no
// core loop runs, Qt's loop runs the core's queue: input at once as it
// comes in, posted messages, paints and due timers from a short timer.
// While a core loop waits (a program's GetMessage loop, a modal dialog's
// loop), it runs Qt's loop until the core has something to hand out, so a
// modal dialog runs a nested Qt loop.  GetAsyncKeyState lets Qt take in
// the user's pending input during a long operation: keys reach the key
// state, and every message waits in the core queue until a loop runs.
#include <QApplication>
#include <QTimer>
#include <vector>

#include "gdi/headless.h"
#include "peer.h"
#include "qtpeer/backend.h"
#include "win/controls.h"
#include "win/dialog.h"
#include "win/message.h"

namespace qv::qt {

namespace {

using detail::FindPeer;
using detail::Peer;

bool g_attached = false;
int g_core_loops = 0;   // core loops waiting on Qt's
bool g_polling = false;
QTimer* g_timer = nullptr;
qv::win::IdleHandler g_old_idle;
qv::win::DialogDriver g_old_driver;
qv::win::KeyPoll g_old_poll;
qv::win::PopupMenuDriver g_old_popup;

// Runs Qt's loop until the core has a message for the waiting loop.
void WaitForCore() {
  ++g_core_loops;
  MSG m;
  while (g_attached && !PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) {
    if (QCoreApplication::closingDown()) {
      PostQuitMessage(0);
      break;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  }
  --g_core_loops;
}

void PollKeys() {
  if (g_polling || !g_attached) return;
  g_polling = true;
  ++g_core_loops;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  --g_core_loops;
  g_polling = false;
}

bool IsDialog(HWND h) {
  char name[16] = {};
  GetClassName(h, name, sizeof name);
  return std::string(name) == "#32770";
}

BOOL CALLBACK AddPeers(HWND h, LPARAM) {
  if (!qv::win::GetWindowPeer(h)) {
    auto* peer = new Peer(h);
    qv::win::SetWindowPeer(h, peer);
    peer->Changed(h, qv::win::PeerChange::Created);
    peer->Changed(h, qv::win::PeerChange::Text);
  }
  return TRUE;
}

BOOL CALLBACK AddTreePeers(HWND h, LPARAM) {
  AddPeers(h, 0);
  EnumChildWindows(h, AddPeers, 0);
  return TRUE;
}

BOOL CALLBACK Collect(HWND h, LPARAM out) {
  reinterpret_cast<std::vector<HWND>*>(out)->push_back(h);
  return TRUE;
}

}  // namespace

namespace detail {

bool InCoreLoop() { return g_core_loops > 0; }
HoldInput::HoldInput() { ++g_core_loops; }
HoldInput::~HoldInput() { --g_core_loops; }
bool Polling() { return g_polling; }

void RunQueued() {
  if (!InCoreLoop()) PumpMessages();
}

}  // namespace detail

int PumpMessages(int limit) {
  int n = 0;
  MSG m;
  while (n < limit && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    ++n;
    if (m.message == WM_QUIT) {
      QCoreApplication::exit(static_cast<int>(m.wParam));
      break;
    }
    HWND root = m.hwnd ? GetAncestor(m.hwnd, GA_ROOT) : nullptr;
    if (root && IsDialog(root) && IsDialogMessage(root, &m)) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  detail::FlushMirrors();
  detail::FollowCapture();
  return n;
}

bool AttachBackEnd() {
  if (g_attached) return true;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  g_attached = true;
  qv::win::SetPeerFactory([](HWND h) -> qv::win::WindowPeer* { return new Peer(h); });
  detail::InstallInput();
  detail::InstallResponder();
  g_old_idle = qv::win::SetIdleHandler(WaitForCore);
  g_old_driver = qv::win::SetDialogDriver([](HWND) { WaitForCore(); });
  g_old_poll = qv::win::SetKeyPoll(PollKeys);
  g_old_popup = qv::win::SetPopupMenuDriver(detail::RunPopupMenu);
  g_timer = new QTimer;
  QObject::connect(g_timer, &QTimer::timeout, [] {
    detail::RunQueued();
    detail::FollowCapture();
  });
  g_timer->start(10);
  EnumWindows(AddTreePeers, 0);
  return true;
}

void DetachBackEnd() {
  if (!g_attached) return;
  g_attached = false;
  qv::win::SetPeerFactory(nullptr);
  qv::win::SetIdleHandler(std::move(g_old_idle));
  qv::win::SetDialogDriver(std::move(g_old_driver));
  qv::win::SetKeyPoll(std::move(g_old_poll));
  qv::win::SetPopupMenuDriver(std::move(g_old_popup));
  delete g_timer;
  g_timer = nullptr;
  detail::ReleaseGrab();
  detail::RemoveResponder();
  detail::RemoveInput();
  std::vector<HWND> all;
  EnumWindows(Collect, reinterpret_cast<LPARAM>(&all));
  for (size_t i = 0, n = all.size(); i < n; ++i) EnumChildWindows(all[i], Collect, reinterpret_cast<LPARAM>(&all));
  // Children first, so that no widget outlives its parent's.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (Peer* p = FindPeer(*it)) {
      qv::win::SetWindowPeer(*it, nullptr);
      delete p;
    }
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool BackEndAttached() { return g_attached; }

QWidget* PeerWidget(HWND window) {
  Peer* p = FindPeer(window);
  return p ? p->widget.data() : nullptr;
}

HWND PeerWindow(const QWidget* widget) {
  Peer* p = detail::PeerOfWidget(widget);
  return p && p->widget == widget ? p->hwnd : nullptr;
}

bool SaveScreenshot(HWND window, const std::string& png_path) {
  QWidget* w = PeerWidget(window);
  if (!w) return false;
  PumpMessages();
  return w->grab().save(QString::fromStdString(png_path), "PNG");
}

}  // namespace qv::qt
