// Painting platform/win windows on their pixel buffers: UpdateWindow,
// BeginPaint with the background erase, GetUpdateRgn, ScrollWindow and
// cursors from bitmaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gdi/gdi.h"
#include "gdi/headless.h"
#include "gdi/icon.h"
#include "win/menu.h"
#include "win/message.h"
#include "win/metrics.h"

namespace {

int g_paints = 0;
RECT g_painted{};
BOOL g_erase_left = TRUE;

LRESULT PaintProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_PAINT) {
    ++g_paints;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    g_painted = ps.rcPaint;
    g_erase_left = ps.fErase;
    // A black dot at the top left of what is to be painted.
    SetPixel(dc, ps.rcPaint.left, ps.rcPaint.top, RGB(0, 0, 0));
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

const char* PaintClass() {
  static const char* name = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = PaintProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_HIGHLIGHT + 1));
    wc.lpszClassName = "GdiTestPaint";
    RegisterClass(&wc);
    return "GdiTestPaint";
  }();
  return name;
}

uint32_t Px(HWND h, int x, int y) {
  int32_t w = 0;
  std::vector<uint32_t> px = qv::gdi::CopyWindowPixels(h, &w);
  return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
}

constexpr uint32_t kHighlight = 0x0A246A;  // RGB(10, 36, 106) as a pixel
constexpr uint32_t kWhite = 0xFFFFFF;

}  // namespace

TEST(WindowPaintTest, UpdateWindowPaintsOnlyWithAPendingRegion) {
  HWND h = CreateWindowEx(0, PaintClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr,
                          nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  g_paints = 0;
  // Shown: all of it is to be painted, the background erased first.
  EXPECT_TRUE(UpdateWindow(h));
  EXPECT_EQ(g_paints, 1);
  EXPECT_FALSE(g_erase_left);  // the class brush erased it
  EXPECT_EQ(Px(h, 39, 29), kHighlight);
  EXPECT_EQ(Px(h, 0, 0), 0u);
  EXPECT_TRUE(UpdateWindow(h));
  EXPECT_EQ(g_paints, 1);  // nothing pending: no WM_PAINT

  // Only the invalid part is erased and painted.
  HDC dc = GetDC(h);
  RECT all{0, 0, 40, 30};
  HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  SelectObject(dc, white);
  PatBlt(dc, 0, 0, 40, 30, PATCOPY);
  ReleaseDC(h, dc);
  RECT part{10, 5, 20, 15};
  InvalidateRect(h, &part, TRUE);
  EXPECT_TRUE(UpdateWindow(h));
  EXPECT_EQ(g_paints, 2);
  EXPECT_EQ(g_painted.left, 10);
  EXPECT_EQ(g_painted.bottom, 15);
  EXPECT_EQ(Px(h, 15, 10), kHighlight);
  EXPECT_EQ(Px(h, 25, 10), kWhite);
  EXPECT_EQ(Px(h, 10, 5), 0u);
  RECT r;
  EXPECT_FALSE(GetUpdateRect(h, &r, FALSE));
  (void)all;

  // GetUpdateRect with erase erases at once and leaves the region.
  InvalidateRect(h, &all, TRUE);
  EXPECT_TRUE(GetUpdateRect(h, &r, TRUE));
  EXPECT_FALSE(qv::gdi::WindowUpdateErase(h));
  EXPECT_EQ(Px(h, 25, 10), kHighlight);
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetUpdateRgn(h, rgn, FALSE), SIMPLEREGION);
  DeleteObject(rgn);
  DestroyWindow(h);
  EXPECT_EQ(qv::gdi::CopyWindowPixels(h).size(), 0u);
}

TEST(WindowPaintTest, ManySmallInvalidationsKeepABoundedRegionCoveringThemAll) {
  HWND h = CreateWindowEx(0, PaintClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                          nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  ASSERT_TRUE(UpdateWindow(h));
  // A few separate rectangles stay separate: only they are painted.
  RECT a{10, 10, 20, 20}, b{100, 100, 110, 110};
  InvalidateRect(h, &a, FALSE);
  InvalidateRect(h, &b, FALSE);
  EXPECT_EQ(qv::win::UpdateRegion(h).size(), 2u);
  ASSERT_TRUE(UpdateWindow(h));
  // Thousands of disjoint pixels (graphic by graphic) keep a bounded region
  // that still holds every one of them.
  std::vector<RECT> dots;
  for (int y = 50; y < 250; y += 4)
    for (int x = 30; x < 330; x += 4) dots.push_back(RECT{x, y, x + 1, y + 1});
  for (const RECT& d : dots) InvalidateRect(h, &d, FALSE);
  const std::vector<RECT> region = qv::win::UpdateRegion(h);
  EXPECT_LE(region.size(), 64u);
  for (const RECT& d : dots) {
    POINT p{d.left, d.top};
    bool inside = false;
    for (const RECT& r : region) inside = inside || PtInRect(&r, p);
    ASSERT_TRUE(inside) << p.x << "," << p.y;
  }
  RECT bounds;
  ASSERT_TRUE(GetUpdateRect(h, &bounds, FALSE));
  EXPECT_EQ(bounds.left, 30);
  EXPECT_EQ(bounds.top, 50);
  EXPECT_EQ(bounds.right, 327);
  EXPECT_EQ(bounds.bottom, 247);
  DestroyWindow(h);
}

TEST(WindowPaintTest, AnAreaTheRegionCoversKeepsTheRegionAndStillAsksForTheErase) {
  HWND h = CreateWindowEx(0, PaintClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                          nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  ASSERT_TRUE(UpdateWindow(h));
  RECT big{10, 10, 200, 200}, inside{20, 20, 30, 30}, across{150, 150, 250, 250};
  InvalidateRect(h, &big, FALSE);
  EXPECT_FALSE(qv::win::UpdateErase(h));
  InvalidateRect(h, &inside, TRUE);
  std::vector<RECT> region = qv::win::UpdateRegion(h);
  ASSERT_EQ(region.size(), 1u);
  EXPECT_TRUE(EqualRect(&region[0], &big));
  EXPECT_TRUE(qv::win::UpdateErase(h));
  // An area reaching out of the region still grows it.
  InvalidateRect(h, &across, FALSE);
  RECT bounds;
  ASSERT_TRUE(GetUpdateRect(h, &bounds, FALSE));
  EXPECT_EQ(bounds.right, 250);
  EXPECT_EQ(bounds.bottom, 250);
  DestroyWindow(h);
}

TEST(WindowPaintTest, DispatchedPaintFromTheQueue) {
  HWND h = CreateWindowEx(0, PaintClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                          nullptr, nullptr);
  g_paints = 0;
  MSG m;
  int paints_seen = 0;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_PAINT && m.hwnd == h) ++paints_seen;
    DispatchMessage(&m);
  }
  EXPECT_EQ(paints_seen, 1);  // validated by the painting: not again
  EXPECT_EQ(g_paints, 1);
  DestroyWindow(h);
}

TEST(WindowPaintTest, ScrollWindowMovesPixelsAndInvalidatesTheStrip) {
  HWND h = qv::gdi::NewWindow(20, 10);
  HDC dc = GetDC(h);
  SetPixel(dc, 5, 5, RGB(0, 0, 0));
  ReleaseDC(h, dc);
  EXPECT_TRUE(ScrollWindow(h, 3, 0, nullptr, nullptr));
  EXPECT_EQ(Px(h, 8, 5), 0u);
  RECT r;
  ASSERT_TRUE(GetUpdateRect(h, &r, FALSE));
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 3);
  EXPECT_EQ(r.bottom, 10);
  EXPECT_TRUE(qv::gdi::WindowUpdateErase(h));
  qv::gdi::DisposeWindow(h);
}

TEST(WindowPaintTest, ScreenSizeIsTheSystemMetric) {
  const int old = qv::win::SetSystemMetric(SM_CXSCREEN, 640);
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 640);
  ReleaseDC(nullptr, screen);
  qv::win::SetSystemMetric(SM_CXSCREEN, old);
}

TEST(WindowPaintTest, CursorFromMaskBitmap) {
  // 16 by 2: the AND rows over the XOR rows in one monochrome bitmap.
  const uint8_t bits[4 * 2] = {0xFF, 0xFF, 0x00, 0x00, 0x0F, 0x00, 0xF0, 0x00};
  HBITMAP mask = CreateBitmap(16, 4, 1, 1, bits);
  ASSERT_NE(mask, nullptr);
  ICONINFO info{FALSE, 3, 1, mask, nullptr};
  HICON icon = CreateIconIndirect(&info);
  ASSERT_NE(icon, nullptr);
  const qv::win::CursorImage* image = qv::win::FindCursor(reinterpret_cast<HCURSOR>(icon));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->height, 2);
  EXPECT_EQ(image->hot_x, 3);
  EXPECT_EQ(image->and_mask, (std::vector<uint8_t>{0xFF, 0xFF, 0x00, 0x00}));
  EXPECT_EQ(image->xor_mask, (std::vector<uint8_t>{0x0F, 0x00, 0xF0, 0x00}));
  EXPECT_TRUE(DestroyIcon(icon));
  info.hbmMask = nullptr;
  EXPECT_EQ(CreateIconIndirect(&info), nullptr);
  DeleteObject(mask);
}

// A menu bar's highlighted item (its pop-up open) is drawn pressed in.
TEST(WindowPaintTest, AHighlightedMenuBarItemIsDrawnPressedIn) {
  HWND w = CreateWindowEx(0, PaintClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 80, nullptr, nullptr, nullptr, nullptr);
  HMENU bar = CreateMenu();
  for (const char* name : {"&File", "&View"}) AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), name);
  ASSERT_TRUE(SetMenu(w, bar));
  const int bar_height = GetSystemMetrics(SM_CYMENU);
  auto picture = [&] {
    int32_t pw = 0, ph = 0;
    std::vector<uint32_t> px = qv::gdi::CopyWindowTreePixels(w, &pw, &ph);
    px.resize(static_cast<size_t>(pw) * static_cast<size_t>(bar_height));  // the bar's rows
    return px;
  };
  const std::vector<uint32_t> plain = picture();
  const uint32_t shadow = 0x808080;
  EXPECT_EQ(std::count(plain.begin(), plain.end(), shadow), 0);
  ASSERT_TRUE(HiliteMenuItem(w, bar, 1, MF_BYPOSITION | MF_HILITE));
  const std::vector<uint32_t> open = picture();
  // The edge's shadow along the item's top, from its left end, not at the
  // bar's left where the first item is.
  size_t first = 0;
  while (first < 200 && open[first] != shadow) ++first;
  EXPECT_GT(first, 10u);
  EXPECT_LT(first, 200u);
  EXPECT_GT(std::count(open.begin(), open.begin() + 200, shadow), 10);
  ASSERT_TRUE(HiliteMenuItem(w, bar, 1, MF_BYPOSITION | MF_UNHILITE));
  EXPECT_EQ(picture(), plain);
  SetMenu(w, nullptr);
  DestroyMenu(bar);
  DestroyWindow(w);
}
