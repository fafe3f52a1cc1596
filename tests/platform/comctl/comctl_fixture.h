// A parent window for the common controls that records their WM_NOTIFY
// notifications (copied while they are sent) and their scroll messages, on
// top of the standard controls' logging parent.
#pragma once

#include <functional>
#include <vector>

#include "comctl/commctrl.h"
#include "gdi/headless.h"
#include "control_fixture.h"

namespace comctltest {

struct Note {
  UINT_PTR id;
  UINT code;
  HWND from;
  bool operator==(const Note&) const = default;
};

inline std::vector<Note>& Notes() {
  static std::vector<Note> v;
  return v;
}
// Called for each WM_NOTIFY while it is sent; its answer is the parent's.
inline std::function<LRESULT(NMHDR*)>& OnNotify() {
  static std::function<LRESULT(NMHDR*)> f;
  return f;
}

struct Scroll {
  UINT message;
  int code;
  int pos;
  bool operator==(const Scroll&) const = default;
};
inline std::vector<Scroll>& Scrolls() {
  static std::vector<Scroll> v;
  return v;
}

inline LRESULT NotifyParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_NOTIFY) {
    auto* hdr = reinterpret_cast<NMHDR*>(l);
    EXPECT_EQ(static_cast<UINT_PTR>(w), hdr->idFrom);
    Notes().push_back({hdr->idFrom, hdr->code, hdr->hwndFrom});
    if (OnNotify()) return OnNotify()(hdr);
    return 0;
  }
  if (m == WM_HSCROLL || m == WM_VSCROLL)
    Scrolls().push_back({m, static_cast<int>(LOWORD(w)), static_cast<int>(static_cast<SHORT>(HIWORD(w)))});
  return wintest::ParentProc(h, m, w, l);
}

inline const char* NotifyParentClass() {
  static const char* name = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = NotifyParentProc;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.lpszClassName = "ComctlTestParent";
    wc.style = CS_GLOBALCLASS;
    RegisterClass(&wc);
    return "ComctlTestParent";
  }();
  return name;
}

class ComctlTest : public wintest::ControlTest {
 protected:
  void SetUp() override {
    wintest::ControlTest::SetUp();
    Notes().clear();
    Scrolls().clear();
    OnNotify() = nullptr;
    // A parent that records notifications replaces the plain one.
    DestroyWindow(parent_);
    parent_ = CreateWindowEx(0, NotifyParentClass(), "parent", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 300,
                             nullptr, nullptr, nullptr, nullptr);
    windows_.push_back(parent_);
    wintest::Log().clear();
  }
  void TearDown() override {
    OnNotify() = nullptr;
    wintest::ControlTest::TearDown();
    EXPECT_EQ(qv::comctl::LiveImageLists(), lists_);
  }
  // The notification codes the parent got since the last call.
  std::vector<UINT> Codes() {
    std::vector<UINT> out;
    for (const Note& n : Notes()) out.push_back(n.code);
    Notes().clear();
    return out;
  }
  size_t lists_ = qv::comctl::LiveImageLists();
};

// A text of a window.
inline std::string TextOf(HWND h) {
  char buf[256] = {};
  GetWindowText(h, buf, sizeof buf);
  return buf;
}

// A new list of size-by-size images, one in each colour (0xRRGGBB).
inline HIMAGELIST SolidImages(int size, const std::vector<uint32_t>& colours) {
  const int n = static_cast<int>(colours.size());
  HIMAGELIST l = ImageList_Create(size, size, ILC_COLOR24, n, 1);
  std::vector<uint32_t> px(static_cast<size_t>(size * size * n));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size * n; ++x) px[static_cast<size_t>(y * size * n + x)] = colours[static_cast<size_t>(x / size)];
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), size * n, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  HDC screen = GetDC(nullptr);
  HBITMAP b = CreateDIBitmap(screen, &bi.bmiHeader, CBM_INIT, px.data(), &bi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  ImageList_Add(l, b, nullptr);
  DeleteObject(b);
  return l;
}

}  // namespace comctltest
