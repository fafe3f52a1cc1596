// qvdesk: a small program started on the desktop through the Qt back end.
// A frame window with a menu and a viewport in which clicks draw a
// polyline, and a settings dialog from a resource template; everything is
// the core's windows, shown through their peers.  With --quit-after <ms>
// it ends by itself (the offscreen smoke test runs it so).
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gdi/gdi.h"
#include "qtpeer/backend.h"
#include "win/dialog.h"
#include "win/menu.h"
#include "win/metrics.h"
#include "win/module.h"
#include "win/ui.h"
#include "win/win.h"

namespace {

// Menu command ids, matched against the low word of WM_COMMAND in FrameProc.
constexpr UINT kSettings = 100, kClear = 101, kExit = 102;
// Clicked points in the view's client coordinates, in click order. ViewProc appends and draws
// them, FrameProc clears them.
std::vector<POINT> g_points;
bool g_timed_out = false;

// Passes its own address to find the module holding this code, which DialogBox then searches for
// the template.
HMODULE Self() { return qv::win::ModuleFromAddress(reinterpret_cast<const void*>(&Self)); }

INT_PTR CALLBACK SettingsProc(HWND h, UINT m, WPARAM w, LPARAM) {
  if (m == WM_INITDIALOG) return TRUE;
  if (m == WM_COMMAND && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) {
    EndDialog(h, LOWORD(w));
    return TRUE;
  }
  return FALSE;
}

LRESULT CALLBACK ViewProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_LBUTTONDOWN:
      g_points.push_back(POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
      // Nothing is drawn here: WM_PAINT redraws the whole line from g_points.
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT r;
      GetClientRect(h, &r);
      // The view's class has no background brush, so the fill here is what removes the old line
      // after a clear.
      FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      HPEN pen = CreatePen(PS_SOLID, 2, RGB(0, 0, 200));
      HGDIOBJ old = SelectObject(dc, pen);
      // One point makes no segment, so a line shows from the second click on.
      if (!g_points.empty()) Polyline(dc, g_points.data(), static_cast<int>(g_points.size()));
      // The pen must be out of the DC before it is deleted.
      SelectObject(dc, old);
      DeleteObject(pen);
      EndPaint(h, &ps);
      return 0;
    }
    default: return DefWindowProc(h, m, w, l);
  }
}

LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_SIZE:
      // The first WM_SIZE can arrive while the frame is being created, before the view exists,
      // hence the null test.
      if (HWND view = GetDlgItem(h, 1)) MoveWindow(view, 0, 0, LOWORD(l), HIWORD(l), TRUE);
      return 0;
    case WM_COMMAND:
      if (LOWORD(w) == kSettings) DialogBox(Self(), "ABOUTDLG", h, SettingsProc);
      if (LOWORD(w) == kClear) {
        g_points.clear();
        InvalidateRect(GetDlgItem(h, 1), nullptr, TRUE);
      }
      if (LOWORD(w) == kExit) DestroyWindow(h);
      return 0;
    case WM_CLOSE:
      // Only this path asks; the Exit command and the timer call DestroyWindow directly, so an
      // unattended run never waits for an answer.
      if (MessageBox(h, "Leave the sample?", "qvdesk", MB_YESNO | MB_ICONQUESTION) == IDYES) DestroyWindow(h);
      return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProc(h, m, w, l);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  qv::qt::AttachBackEnd();
  WNDCLASSA frame{};
  frame.lpfnWndProc = FrameProc;
  // Win32 takes a system colour index plus one as a class brush, keeping index 0 distinct from no
  // brush.
  frame.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  frame.lpszClassName = "QvDeskFrame";
  RegisterClass(&frame);
  WNDCLASSA view{};
  view.lpfnWndProc = ViewProc;
  view.hCursor = LoadCursor(nullptr, IDC_CROSS);
  view.lpszClassName = "QvDeskView";
  RegisterClass(&view);
  HMENU file = CreatePopupMenu();
  AppendMenu(file, MF_STRING, kSettings, "&Settings...");
  AppendMenu(file, MF_STRING, kClear, "&Clear");
  AppendMenu(file, MF_SEPARATOR, 0, nullptr);
  AppendMenu(file, MF_STRING, kExit, "E&xit");
  HMENU bar = CreateMenu();
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  HWND h = CreateWindowEx(0, "QvDeskFrame", "qvdesk: click to draw", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 480,
                          360, nullptr, bar, nullptr, nullptr);
  RECT c;
  GetClientRect(h, &c);
  // For a child window the menu argument is its id; 1 is what FrameProc passes to GetDlgItem.
  CreateWindowEx(WS_EX_CLIENTEDGE, "QvDeskView", "", WS_CHILD | WS_VISIBLE, 0, 0, c.right, c.bottom, h,
                 reinterpret_cast<HMENU>(1), nullptr, nullptr);
  // The bound leaves room for the value, so a trailing "--quit-after" is ignored. With
  // "--quit-after 500" the frame is destroyed after 500 ms.
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--quit-after") == 0)
      QTimer::singleShot(std::atoi(argv[i + 1]), [h] {
        g_timed_out = true;
        DestroyWindow(h);
      });
  // The program's own message loop; Qt's runs inside it while it waits.
  MSG m;
  // Ends on WM_QUIT (0) and also on an error (-1).
  while (GetMessage(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  qv::qt::DetachBackEnd();
  if (g_timed_out) std::printf("qvdesk: closed by the timer\n");
  // The code given to PostQuitMessage, 0 here.
  return static_cast<int>(m.wParam);
}
