// A second process for the broadcast test: opens a top-level window, says
// "ready", and waits (up to ten seconds) for the registered message named
// on its command line; prints "got <wParam> <lParam>" when it arrives.
#include <unistd.h>

#include <cstdio>

#include "win/message.h"

namespace {
UINT g_message = 0;
bool g_got = false;
WPARAM g_w = 0;
LPARAM g_l = 0;

LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == g_message && g_message) {
    g_got = true;
    g_w = w;
    g_l = l;
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  g_message = RegisterWindowMessage(argv[1]);
  WNDCLASSA wc{};
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = "BroadcastPeer";
  RegisterClass(&wc);
  HWND h = CreateWindowEx(0, "BroadcastPeer", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  if (!h || !g_message) return 3;
  std::printf("ready\n");
  std::fflush(stdout);
  for (int i = 0; i < 2000 && !g_got; ++i) {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    if (!g_got) usleep(5000);
  }
  if (!g_got) return 1;
  std::printf("got %lu %ld\n", static_cast<unsigned long>(g_w), static_cast<long>(g_l));
  DestroyWindow(h);
  return 0;
}
