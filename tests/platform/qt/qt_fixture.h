// The peer tests' fixture: the back end attached for each test (and taken
// off after it, with every window the test made), the dialog of
// peer_dialog.rcs with a procedure that records the notifications its
// controls send and draws the owner-drawn list's items, a viewport window
// that records its mouse messages and paints a small drawing, and QTest
// helpers that click a core window through its peer.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "comctl/commctrl.h"
#include "gdi/gdi.h"
#include "qtpeer/backend.h"
#include "win/controls.h"
#include "win/dialog.h"
#include "win/message.h"
#include "win/module.h"
#include "win/metrics.h"
#include "win/ui.h"

namespace qttest {

struct Note {
  int id;
  UINT code;
  bool operator==(const Note&) const = default;
};
inline std::vector<Note>& Notes() {
  static std::vector<Note> v;
  return v;
}
inline std::vector<Note> NotesFrom(int id) {
  std::vector<Note> out;
  for (const Note& n : Notes())
    if (n.id == id) out.push_back(n);
  return out;
}

// The owner-drawn list's items: their colours are their item data.
inline void DrawItem(const DRAWITEMSTRUCT& d) {
  HBRUSH b = CreateSolidBrush(static_cast<COLORREF>(d.itemData));
  FillRect(d.hDC, &d.rcItem, b);
  DeleteObject(b);
  if (d.itemState & ODS_SELECTED) {
    RECT r = d.rcItem;
    InflateRect(&r, -2, -2);
    FrameRect(d.hDC, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
}

// Whether OK and Cancel end the dialog (the modal test's); a modeless
// dialog stays to be clicked again.
inline bool& EndOnButtons() {
  static bool b = false;
  return b;
}

inline INT_PTR CALLBACK PeerDialogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND:
      Notes().push_back({LOWORD(w), HIWORD(w)});
      if (EndOnButtons() && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) EndDialog(h, LOWORD(w));
      return TRUE;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(l);
      Notes().push_back({static_cast<int>(hdr->idFrom), hdr->code});
      return FALSE;
    }
    case WM_DRAWITEM: DrawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(l)); return TRUE;
    case WM_MEASUREITEM: reinterpret_cast<MEASUREITEMSTRUCT*>(l)->itemHeight = 16; return TRUE;
    default: return FALSE;
  }
}

inline HMODULE Self() { return qv::win::ModuleFromAddress(reinterpret_cast<const void*>(&Self)); }

// The viewport's mouse messages as they came.
struct MouseNote {
  UINT message;
  WPARAM keys;
  int x, y;
  bool operator==(const MouseNote&) const = default;
};
inline std::vector<MouseNote>& MouseNotes() {
  static std::vector<MouseNote> v;
  return v;
}

// A viewport: a white page with a red frame and a blue diagonal.
inline LRESULT CALLBACK ViewportProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      MouseNotes().push_back({m, w, GET_X_LPARAM(l), GET_Y_LPARAM(l)});
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT r;
      GetClientRect(h, &r);
      FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      HPEN red = CreatePen(PS_SOLID, 3, RGB(200, 0, 0));
      HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 220));
      HGDIOBJ old = SelectObject(dc, red);
      SelectObject(dc, GetStockObject(NULL_BRUSH));
      Rectangle(dc, 10, 10, r.right - 10, r.bottom - 10);
      SelectObject(dc, blue);
      MoveToEx(dc, 10, 10, nullptr);
      LineTo(dc, r.right - 10, r.bottom - 10);
      SelectObject(dc, old);
      DeleteObject(red);
      DeleteObject(blue);
      EndPaint(h, &ps);
      return 0;
    }
    default: return DefWindowProc(h, m, w, l);
  }
}

// A window class of the tests, registered on first use; returns its name.
inline const char* TestClass(const char* name, WNDPROC proc, UINT style = 0, HCURSOR cursor = nullptr,
                             HBRUSH background = nullptr) {
  WNDCLASSA wc{};
  if (GetClassInfo(nullptr, name, &wc)) return name;
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.hCursor = cursor;
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  RegisterClass(&wc);
  return name;
}

// A plain parent window that records its children's notifications.
inline LRESULT CALLBACK ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND || m == WM_NOTIFY) return PeerDialogProc(h, m, w, l);
  return DefWindowProc(h, m, w, l);
}

inline const char* ParentClass() {
  return TestClass("QtPeerParent", ParentProc, 0, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
}

inline const char* ViewportClass() {
  return TestClass("QtPeerViewport", ViewportProc, CS_DBLCLKS, LoadCursor(nullptr, IDC_CROSS));
}

class PeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCommonControls();
    qv::win::ResetInput();
    ASSERT_TRUE(qv::qt::AttachBackEnd());
    Notes().clear();
    MouseNotes().clear();
    EndOnButtons() = false;
  }
  void TearDown() override {
    for (HWND h : made_)
      if (IsWindow(h)) DestroyWindow(h);
    qv::qt::DetachBackEnd();
    qv::win::ResetInput();
    QCoreApplication::processEvents();
  }

  // The test dialog, modeless, with items in its lists.
  HWND MakeDialog() {
    HWND d = CreateDialog(Self(), "PEERDLG", nullptr, PeerDialogProc);
    made_.push_back(d);
    for (const char* s : {"Line", "Arc", "Circle"})
      SendDlgItemMessage(d, 106, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    for (const char* s : {"Layer 0", "Walls", "Doors", "Windows", "Roof"})
      SendDlgItemMessage(d, 107, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    for (COLORREF c : {RGB(255, 0, 0), RGB(0, 160, 0), RGB(0, 0, 255)})
      SendDlgItemMessage(d, 108, LB_ADDSTRING, 0, static_cast<LPARAM>(c));
    Notes().clear();
    qv::qt::PumpMessages();
    return d;
  }
  HWND MakeViewportFrame(HWND* viewport) {
    HWND f = CreateWindowEx(0, ViewportClass(), "Drawing", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 320, 240,
                            nullptr, nullptr, nullptr, nullptr);
    made_.push_back(f);
    *viewport = CreateWindowEx(WS_EX_CLIENTEDGE, ViewportClass(), "", WS_CHILD | WS_VISIBLE, 8, 8, 200, 150, f,
                               nullptr, nullptr, nullptr);
    qv::qt::PumpMessages();
    return f;
  }
  void Keep(HWND h) { made_.push_back(h); }

  static QWidget* W(HWND h) { return qv::qt::PeerWidget(h); }
  // The peer widget's point for a client point of the core window.
  static QPoint At(HWND h, int x, int y) {
    POINT p{x, y};
    ClientToScreen(h, &p);
    return PeerOffset(h, p);
  }
  static QPoint PeerOffset(HWND h, POINT screen) {
    // The peer's top-left corner is the window's (or, for a captioned
    // top-level window, its client area's) screen point.
    RECT r;
    GetWindowRect(h, &r);
    POINT o{r.left, r.top};
    if (!(GetWindowLongPtr(h, GWL_STYLE) & WS_CHILD) && (GetWindowLongPtr(h, GWL_STYLE) & WS_CAPTION) == WS_CAPTION) {
      o = POINT{0, 0};
      ClientToScreen(h, &o);
    }
    return QPoint(screen.x - o.x, screen.y - o.y);
  }
  static void Click(HWND h, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mouseClick(W(h), Qt::LeftButton, mods, at);
  }
  static void Click(HWND h) { Click(h, W(h)->rect().center()); }

 private:
  std::vector<HWND> made_;
};

}  // namespace qttest
