// The DC object model: objects and selection, stock objects, recording,
// map modes, clipping, device capabilities, saved states, windows.
#include <gtest/gtest.h>

#include "gdi_test_util.h"

namespace {

using gditest::MemoryDc;
using Lines = std::vector<std::string>;

// The live count is taken before the first stock object is fetched and compared again after the
// loop, so neither fetching a stock object nor deleting one may change it.
TEST(StockObjectTest, SameHandleEveryTimeAndNeverDeleted) {
  int64_t live = qv::gdi::LiveObjectCount();
  const int kinds[] = {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH,
                       WHITE_PEN, BLACK_PEN, NULL_PEN, OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT,
                       SYSTEM_FONT, DEVICE_DEFAULT_FONT, DEFAULT_PALETTE, SYSTEM_FIXED_FONT};
  for (int k : kinds) {
    HGDIOBJ a = GetStockObject(k);
    ASSERT_NE(a, nullptr) << k;
    EXPECT_EQ(GetStockObject(k), a) << k;
    EXPECT_TRUE(qv::gdi::IsStockObject(a)) << k;
    EXPECT_TRUE(DeleteObject(a)) << k;  // harmless
    EXPECT_EQ(GetStockObject(k), a) << k;
    EXPECT_NE(GetObjectType(a), 0u) << k;
  }
  // The stock object numbers have a gap at 9, between NULL_PEN (8) and OEM_FIXED_FONT (10), so 9
  // must fail just like numbers off either end.
  EXPECT_EQ(GetStockObject(9), nullptr);
  EXPECT_EQ(GetStockObject(-1), nullptr);
  EXPECT_EQ(GetStockObject(99), nullptr);
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), static_cast<DWORD>(OBJ_PEN));
  EXPECT_EQ(GetObjectType(GetStockObject(GRAY_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));
  EXPECT_EQ(GetObjectType(GetStockObject(DEFAULT_PALETTE)), static_cast<DWORD>(OBJ_PAL));
  EXPECT_EQ(qv::gdi::LiveObjectCount(), live);
  // A deleted stock pen still draws.
  MemoryDc dc(2, 1);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  MoveToEx(dc, 0, 0, nullptr);
  // LineTo leaves out its end point. Drawing to x = 2 therefore paints pixels 0 and 1, which is
  // the whole surface.
  LineTo(dc, 2, 0);
  EXPECT_EQ(GetPixel(dc, 1, 0), 0u);
}

TEST(SelectionTest, ReturnsThePreviousObject) {
  MemoryDc dc(4, 4);
  // These three checks pin the defaults of a fresh memory DC. The selections below rely on them,
  // since SelectObject hands back whatever was there before.
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
  HPEN red = CreatePen(PS_SOLID, 0, RGB(255, 0, 0));
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  EXPECT_EQ(SelectObject(dc, red), GetStockObject(BLACK_PEN));
  EXPECT_EQ(SelectObject(dc, blue), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SelectObject(dc, GetStockObject(NULL_PEN)), red);
  // The red pen goes back in because the deletion checks below need it to be the selected pen.
  EXPECT_EQ(SelectObject(dc, red), GetStockObject(NULL_PEN));
  // Palettes are not selected with SelectObject; unknown handles fail.
  EXPECT_EQ(SelectObject(dc, GetStockObject(DEFAULT_PALETTE)), nullptr);
  EXPECT_EQ(SelectObject(dc, reinterpret_cast<HGDIOBJ>(0x1234)), nullptr);
  // Here the pen is valid and the DC handle is not; a bad DC must give null too.
  EXPECT_EQ(SelectObject(reinterpret_cast<HDC>(0x1234), red), nullptr);
  // A pen deleted while selected keeps drawing until it is replaced; its
  // handle is gone at once.
  int64_t live = qv::gdi::LiveObjectCount();
  // Deletion has two steps. The handle dies at once, so GetObjectType gives 0, but the pen behind
  // it still counts as live while the DC holds it. Only selecting another pen brings the count
  // down by one, and a second DeleteObject then fails because the handle was already given up.
  EXPECT_TRUE(DeleteObject(red));
  EXPECT_EQ(GetObjectType(red), 0u);
  MoveToEx(dc, 0, 0, nullptr);
  LineTo(dc, 3, 0);
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 0, 0));
  EXPECT_EQ(qv::gdi::LiveObjectCount(), live);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  EXPECT_EQ(qv::gdi::LiveObjectCount(), live - 1);
  EXPECT_FALSE(DeleteObject(red));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  EXPECT_TRUE(DeleteObject(blue));
}

TEST(BitmapTest, SelectionAndFormats) {
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HDC other = CreateCompatibleDC(screen);
  // Compatible with the screen: colour; with a fresh memory DC (holding
  // the default 1 by 1 monochrome bitmap): monochrome.
  HBITMAP colour = CreateCompatibleBitmap(screen, 10, 7);
  // This has to come before anything is selected into mem. The format follows the bitmap that mem
  // holds at the time, and that is still the default monochrome one.
  HBITMAP mono = CreateCompatibleBitmap(mem, 10, 7);
  struct Case {
    HBITMAP b;
    WORD bits;
    // Bytes per row as BITMAP reports them: 10 pixels of 32 bits take 40 bytes, while 10 pixels of
    // 1 bit are rounded up to a 16-bit word, which makes 2 bytes.
    LONG width_bytes;
  } cases[] = {{colour, 32, 40}, {mono, 1, 2}};
  for (const Case& c : cases) {
    BITMAP bm{};
    // A null buffer asks for the size needed. A buffer that is too short gets 0 back instead of a
    // partial copy.
    EXPECT_EQ(GetObject(c.b, 0, nullptr), static_cast<int>(sizeof bm));
    EXPECT_EQ(GetObject(c.b, 4, &bm), 0);
    ASSERT_EQ(GetObject(c.b, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 10);
    EXPECT_EQ(bm.bmHeight, 7);
    EXPECT_EQ(bm.bmPlanes, 1);
    EXPECT_EQ(bm.bmBitsPixel, c.bits);
    EXPECT_EQ(bm.bmWidthBytes, c.width_bytes);
  }
  HGDIOBJ first = SelectObject(mem, colour);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(qv::gdi::IsStockObject(first));  // the default bitmap
  EXPECT_EQ(GetCurrentObject(mem, OBJ_BITMAP), colour);
  // One bitmap is in one DC at a time, and cannot be deleted while there.
  EXPECT_EQ(SelectObject(other, colour), nullptr);
  EXPECT_FALSE(DeleteObject(colour));
  // Bitmaps go into memory DCs only.
  EXPECT_EQ(SelectObject(screen, mono), nullptr);
  // Putting the default bitmap back frees the colour bitmap, which is why the other DC accepts it
  // on the next step.
  EXPECT_EQ(SelectObject(mem, first), colour);
  EXPECT_NE(SelectObject(other, colour), nullptr);
  // The default bitmap is already selected in mem at this point and still goes into a second DC,
  // so the rule of one DC at a time does not bind it. The deletion that follows succeeds only
  // because the colour bitmap has left this DC.
  SelectObject(other, first);
  EXPECT_TRUE(DeleteObject(colour));
  EXPECT_TRUE(DeleteObject(mono));
  // Zero sizes give the default bitmap; oversized and bad formats fail.
  EXPECT_EQ(CreateCompatibleBitmap(screen, 0, 5), first);
  EXPECT_EQ(CreateBitmap(0, 0, 1, 1, nullptr), first);
  EXPECT_EQ(CreateCompatibleBitmap(screen, -1, 5), nullptr);
  EXPECT_EQ(CreateCompatibleBitmap(screen, 40000, 5), nullptr);
  // Each side is below the 40000 refused just above, but the product is 900 million pixels, or 3.6
  // billion bytes at 32 bits each. The total size is limited as well as the sides.
  EXPECT_EQ(CreateCompatibleBitmap(screen, 30000, 30000), nullptr);
  // Two planes are refused here, and 8 bits per pixel on the next line. The formats that these
  // tests create with success have one plane and 1 or 32 bits.
  EXPECT_EQ(CreateBitmap(4, 4, 2, 1, nullptr), nullptr);
  EXPECT_EQ(CreateBitmap(4, 4, 1, 8, nullptr), nullptr);
  EXPECT_TRUE(DeleteDC(mem));
  EXPECT_TRUE(DeleteDC(other));
  EXPECT_FALSE(DeleteDC(screen));  // window and screen DCs are released
  // The first release returns 1 and retires the handle, so releasing it again returns 0.
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 0);
}

TEST(PenTest, CreationAndDescription) {
  LOGBRUSH red{BS_SOLID, RGB(255, 0, 0), 0};
  // In the last two rows a single field is out of range. 0x300 lies in the end cap bits, where 0,
  // 0x100 and 0x200 are defined, and 0x20000 lies in the pen type bits, above PS_GEOMETRIC
  // (0x10000).
  struct Case {
    DWORD style, width;
    bool ok;
  } cases[] = {
      {PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND, 5, true},
      {PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT | PS_JOIN_MITER, 3, true},
      {PS_COSMETIC | PS_SOLID, 1, true},
      {PS_COSMETIC | PS_SOLID, 2, false},  // cosmetic pens are one pixel wide
      {PS_GEOMETRIC | 7, 2, false},        // user styles are not offered
      {PS_GEOMETRIC | PS_SOLID | 0x300, 2, false},
      {0x20000 | PS_SOLID, 2, false},
  };
  for (const Case& c : cases) {
    HPEN p = ExtCreatePen(c.style, c.width, &red, 0, nullptr);
    EXPECT_EQ(p != nullptr, c.ok) << std::hex << c.style;
    if (p) {
      // Pens from ExtCreatePen report a type of their own, OBJ_EXTPEN, whereas the stock pen
      // checked earlier reports OBJ_PEN.
      EXPECT_EQ(GetObjectType(p), static_cast<DWORD>(OBJ_EXTPEN));
      DeleteObject(p);
    }
  }
  // The colour of an extended pen comes from the LOGBRUSH, so a null one is an error.
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC, 2, nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(CreatePen(7, 1, 0), nullptr);
  EXPECT_EQ(CreatePen(-1, 1, 0), nullptr);
  HPEN p = CreatePen(PS_DASH, 3, RGB(1, 2, 3));
  LOGPEN lp{};
  ASSERT_EQ(GetObject(p, sizeof lp, &lp), static_cast<int>(sizeof lp));
  EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DASH));
  // The width is stored in a POINT, of which x alone carries the value.
  EXPECT_EQ(lp.lopnWidth.x, 3);
  EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
  DeleteObject(p);
  HBRUSH h = CreateHatchBrush(HS_FDIAGONAL, RGB(9, 8, 7));
  LOGBRUSH lb{};
  ASSERT_EQ(GetObject(h, sizeof lb, &lb), static_cast<int>(sizeof lb));
  EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_HATCHED));
  // For a hatched brush lbHatch holds the hatch style; the colour is in lbColor.
  EXPECT_EQ(lb.lbHatch, static_cast<ULONG_PTR>(HS_FDIAGONAL));
  DeleteObject(h);
}

TEST(RecordingTest, LogsEveryCallAndStillAnswers) {
  HDC dc = qv::gdi::CreateRecordingDC(20, 10);
  ASSERT_NE(dc, nullptr);
  HPEN pen = CreatePen(PS_SOLID, 0, RGB(255, 0, 0));
  // The number after "pen#" is not fixed, so the name is read while the pen exists and the
  // expected log lines are built from it. The rfind call with position 0 is a test for a prefix.
  const std::string pen_name = qv::gdi::ObjectName(pen);
  EXPECT_EQ(pen_name.rfind("pen#", 0), 0u);
  HGDIOBJ old = SelectObject(dc, pen);
  EXPECT_EQ(SetROP2(dc, R2_XORPEN), R2_COPYPEN);
  // This query leaves no entry in the log compared below, whereas GetClipBox and GetDeviceCaps do.
  // Adding another call before that comparison may therefore need a matching line in the expected
  // list.
  EXPECT_EQ(GetROP2(dc), R2_XORPEN);
  MoveToEx(dc, 1, 2, nullptr);
  // This paints x = 1 to 4 in row 2. Pixel (4,2) is the one checked later because the polyline and
  // the rectangle, which ends at x = 3, both miss it. It is XORed exactly once: white FFFFFF with
  // red FF0000 gives 00FFFF.
  LineTo(dc, 5, 2);
  POINT pts[] = {{0, 0}, {3, 4}};
  Polyline(dc, pts, 2);
  SetBkMode(dc, TRANSPARENT);
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, 0, 0, 4, 4);
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 20);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
  SelectObject(dc, old);
  // Constants are logged by value, so R2_XORPEN appears as 7, TRANSPARENT as 1 and LOGPIXELSX as
  // 88. Stock objects are logged by name.
  EXPECT_EQ(qv::gdi::RecordedCalls(dc),
            (Lines{"SelectObject " + pen_name, "SetROP2 7", "MoveToEx 1 2", "LineTo 5 2",
                   "Polyline 2 (0,0) (3,4)", "SetBkMode 1", "SelectObject NULL_BRUSH",
                   "Rectangle 0 0 4 4", "GetClipBox", "GetDeviceCaps 88", "SelectObject BLACK_PEN"}));
  // It draws as well.
  EXPECT_EQ(GetPixel(dc, 4, 2), RGB(0, 255, 255));  // red XOR white
  qv::gdi::ClearRecordedCalls(dc);
  EXPECT_TRUE(qv::gdi::RecordedCalls(dc).empty());
  DeleteObject(pen);
  EXPECT_TRUE(DeleteDC(dc));
  // Once the DC is deleted, asking for its calls gives an empty list instead of failing.
  EXPECT_TRUE(qv::gdi::RecordedCalls(dc).empty());
}

TEST(RecordingTest, WindowDcsAndObjectLog) {
  HWND wnd = qv::gdi::NewWindow(30, 20);
  // Recording is switched on before GetDC so that the GetDC call itself becomes the first entry.
  ASSERT_TRUE(qv::gdi::SetWindowRecording(wnd, TRUE));
  std::vector<std::string> objects;
  // The log writes into this local vector, so it has to be detached with SetObjectLog(nullptr)
  // before the vector goes out of scope. Anything logged after that point would go through a
  // dangling pointer.
  qv::gdi::SetObjectLog(&objects);
  HDC dc = GetDC(wnd);
  HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(dc, pen);
  SelectObject(dc, old);
  DeleteObject(pen);
  DeleteObject(GetStockObject(BLACK_PEN));
  GdiSetBatchLimit(128);
  // Setting 0 brings back the default limit, which reads as 20 below.
  GdiSetBatchLimit(0);
  EXPECT_EQ(ReleaseDC(wnd, dc), 1);
  qv::gdi::SetObjectLog(nullptr);
  std::string name = qv::gdi::ObjectName(old);
  // The window keeps its log after the DC is released, so ReleaseDC shows up as the last entry.
  // The pen's name is cut out of the creation entry: from "... -> pen#N", skipping the three
  // characters of "-> " leaves "pen#N".
  EXPECT_EQ(qv::gdi::WindowRecordedCalls(wnd),
            (Lines{"GetDC", "SelectObject " + objects[0].substr(objects[0].find("-> ") + 3),
                   "SelectObject BLACK_PEN", "ReleaseDC"}));
  // The five entries are one creation, two deletions and two batch limits. Selections belong to
  // the DC and go into the window's log instead.
  ASSERT_EQ(objects.size(), 5u);
  // PS_DOT is logged by its value, 2, followed by the width 1.
  EXPECT_EQ(objects[0].rfind("CreatePen 2 1 RGB(0,0,0) -> pen#", 0), 0u);
  EXPECT_EQ(objects[1], "DeleteObject " + objects[0].substr(objects[0].find("-> ") + 3));
  EXPECT_EQ(objects[2], "DeleteObject BLACK_PEN");
  EXPECT_EQ(objects[3], "GdiSetBatchLimit 128");
  EXPECT_EQ(GdiGetBatchLimit(), 20u);
  qv::gdi::DisposeWindow(wnd);
}

TEST(MapModeTest, ExtentsAndRoundTrips) {
  MemoryDc dc(100, 100);
  // Under MM_TEXT extents cannot be set, but origins can.
  EXPECT_EQ(GetMapMode(dc), MM_TEXT);
  SIZE old{};
  // The call reports success but changes nothing. The second call shows this: the previous extent
  // it returns is still 1, not 10.
  EXPECT_TRUE(SetWindowExtEx(dc, 10, 10, &old));
  EXPECT_EQ(old.cx, 1);
  SetWindowExtEx(dc, 10, 10, &old);
  EXPECT_EQ(old.cx, 1);
  POINT p[] = {{3, 4}, {-7, 12}};
  EXPECT_TRUE(LPtoDP(dc, p, 2));
  EXPECT_EQ(p[0].x, 3);
  EXPECT_EQ(p[1].y, 12);
  EXPECT_FALSE(LPtoDP(dc, nullptr, 1));
  EXPECT_FALSE(DPtoLP(dc, p, -1));
  // Map modes run from MM_TEXT (1) to MM_ANISOTROPIC (8). A return of 0 means failure, since no
  // mode has that number.
  EXPECT_EQ(SetMapMode(dc, 9), 0);
  EXPECT_EQ(SetMapMode(dc, 0), 0);

  // Each row follows device = (logical - window origin) * viewport extent / window extent +
  // viewport origin. MM_TEXT gives 15 - 10 + 1 = 6. In MM_HIENGLISH 1000 units are an inch, so x
  // is 96, and y grows upwards, so 500 becomes -48 + 100 = 52. The first anisotropic row gives 100
  // * 50 / 100 + 10 = 60.
  struct Case {
    int mode;
    SIZE wext, vext;  // asked for (scalable modes)
    POINT worg, vorg;
    POINT logical, device;
  } cases[] = {
      {MM_TEXT, {}, {}, {10, 20}, {1, 2}, {15, 25}, {6, 7}},
      {MM_LOMETRIC, {}, {}, {0, 0}, {0, 0}, {254, 254}, {96, -96}},   // 2.54 cm = 1 inch
      {MM_HIENGLISH, {}, {}, {0, 0}, {0, 100}, {1000, 500}, {96, 52}},
      {MM_TWIPS, {}, {}, {0, 0}, {0, 0}, {1440, -2880}, {96, 192}},
      {MM_ANISOTROPIC, {100, 200}, {50, -50}, {0, 0}, {10, 10}, {100, 200}, {60, -40}},
      {MM_ANISOTROPIC, {1000, 1000}, {500, 400}, {-500, 500}, {0, 0}, {0, 0}, {250, -200}},
      // Isotropic: the axis with the larger ratio is cut to the other's.
      {MM_ISOTROPIC, {100, 100}, {200, -50}, {0, 0}, {0, 0}, {100, 100}, {50, -50}},
  };
  for (const Case& c : cases) {
    EXPECT_NE(SetMapMode(dc, c.mode), 0);
    // MM_ISOTROPIC and MM_ANISOTROPIC are the two highest modes and the only ones that take
    // extents. The window extent is set first because isotropic mode adjusts the viewport extent
    // to fit it.
    if (c.mode >= MM_ISOTROPIC) {
      EXPECT_TRUE(SetWindowExtEx(dc, c.wext.cx, c.wext.cy, nullptr));
      EXPECT_TRUE(SetViewportExtEx(dc, c.vext.cx, c.vext.cy, nullptr));
    }
    // Origins outlive a change of map mode, so every case sets both of them, even to zero, to be
    // rid of the previous case's values.
    SetWindowOrgEx(dc, c.worg.x, c.worg.y, nullptr);
    SetViewportOrgEx(dc, c.vorg.x, c.vorg.y, nullptr);
    POINT q = c.logical;
    LPtoDP(dc, &q, 1);
    EXPECT_EQ(q.x, c.device.x) << c.mode;
    EXPECT_EQ(q.y, c.device.y) << c.mode;
    // The way back must be exact, which holds because the numbers in the table convert without a
    // remainder.
    DPtoLP(dc, &q, 1);
    EXPECT_EQ(q.x, c.logical.x) << c.mode;
    EXPECT_EQ(q.y, c.logical.y) << c.mode;
  }
  SIZE ext{};
  // This still reads the isotropic case. A viewport width of 200 was asked for, but the ratios
  // were 2 and 0.5, so the width was cut to 50 to match the height.
  GetViewportExtEx(dc, &ext);
  EXPECT_EQ(ext.cx, 50);
  EXPECT_EQ(ext.cy, -50);
  // A zero extent would mean a division by zero when converting. It is refused and the old extent
  // of 100 stays.
  EXPECT_FALSE(SetWindowExtEx(dc, 0, 5, nullptr));
  GetWindowExtEx(dc, &ext);
  EXPECT_EQ(ext.cx, 100);
  // Metric modes follow the DC's pixels per inch.
  qv::gdi::SetDeviceCaps(dc, LOGPIXELSX, 600);
  qv::gdi::SetDeviceCaps(dc, LOGPIXELSY, 600);
  SetMapMode(dc, MM_LOENGLISH);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  // MM_LOENGLISH counts hundredths of an inch, so 100 units are one inch, now 600 pixels. Y is
  // negative because it grows upwards in this mode.
  POINT inch{100, 100};
  LPtoDP(dc, &inch, 1);
  EXPECT_EQ(inch.x, 600);
  EXPECT_EQ(inch.y, -600);
  // Rounding of conversions that do not come out even: to the nearest.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 3, 3, nullptr);
  SetViewportExtEx(dc, 1, 1, nullptr);
  // Three logical units make one pixel. 2/3 goes to 1 and 4/3 to 1, while -2/3 goes to -1 and -1/3
  // to 0. Plain integer division would turn 2/3 into 0, and rounding down would turn -1/3 into -1.
  POINT r[] = {{1, 2}, {4, 5}, {-2, -1}};
  LPtoDP(dc, r, 3);
  EXPECT_EQ(r[0].x, 0);
  EXPECT_EQ(r[0].y, 1);
  EXPECT_EQ(r[1].x, 1);
  EXPECT_EQ(r[1].y, 2);
  EXPECT_EQ(r[2].x, -1);
  EXPECT_EQ(r[2].y, 0);
}

TEST(ClipTest, BoxesAndCombinations) {
  MemoryDc dc(50, 40);
  RECT box{};
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 50);
  EXPECT_EQ(box.bottom, 40);
  HRGN r = CreateRectRgn(10, 10, 30, 20);
  EXPECT_EQ(ExtSelectClipRgn(dc, r, RGN_COPY), SIMPLEREGION);
  GetClipBox(dc, &box);
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.bottom, 20);
  // The DC keeps a copy: changing the region later changes nothing.
  HRGN empty = CreateRectRgn(0, 0, 0, 0);
  // This empties r in place, while the DC still clips to 10..30.
  CombineRgn(r, empty, nullptr, RGN_COPY);
  GetClipBox(dc, &box);
  EXPECT_EQ(box.left, 10);
  // Cutting a hole makes the clip complex; cutting everything leaves none.
  HRGN hole = CreateRectRgn(15, 12, 20, 18);
  // The hole lies wholly inside the 10..30 by 10..20 clip, so what is left is a frame that no
  // single rectangle can describe. GetPixel honours the clip: (16,13) is in the hole and reads as
  // invalid, (12,13) is in the frame.
  EXPECT_EQ(ExtSelectClipRgn(dc, hole, RGN_DIFF), COMPLEXREGION);
  EXPECT_EQ(GetPixel(dc, 16, 13), CLR_INVALID);
  EXPECT_NE(GetPixel(dc, 12, 13), CLR_INVALID);
  EXPECT_EQ(IntersectClipRect(dc, 0, 0, 5, 5), NULLREGION);
  EXPECT_EQ(GetClipBox(dc, &box), NULLREGION);
  // A null region is an error when combining, but in SelectClipRgn it removes the clip and the
  // whole surface comes back.
  EXPECT_EQ(ExtSelectClipRgn(dc, nullptr, RGN_AND), RGN_ERROR);
  EXPECT_EQ(SelectClipRgn(dc, nullptr), SIMPLEREGION);
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 50);
  // Regions are in device units; the clip box is reported in logical ones.
  SetViewportOrgEx(dc, 10, 10, nullptr);
  HRGN d = CreateRectRgn(10, 10, 20, 20);
  // Selecting a region with SelectObject sets it as the clip. It spans 10..20 in device units, and
  // with the viewport origin at 10 the box reads 0..10.
  SelectObject(dc, d);
  GetClipBox(dc, &box);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 10);
  // A clip region larger than the surface is cut to it.
  HRGN big = CreateRectRgn(-100, -100, 1000, 1000);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  SelectClipRgn(dc, big);
  GetClipBox(dc, &box);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 50);
  EXPECT_EQ(ExtSelectClipRgn(dc, big, 0), RGN_ERROR);
  for (HRGN h : {r, empty, hole, d, big}) DeleteObject(h);
  // Region arithmetic.
  HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 0, 15, 10), c = CreateRectRgn(0, 0, 0, 0);
  // a covers x 0..10 and b covers 5..15 over the same rows. XOR leaves two separate pieces, 0..5
  // and 10..15, so it is complex although its box is the same as for OR.
  struct Case {
    int mode, kind;
    RECT box;
  } cases[] = {{RGN_AND, SIMPLEREGION, {5, 0, 10, 10}},
               {RGN_OR, SIMPLEREGION, {0, 0, 15, 10}},
               {RGN_XOR, COMPLEXREGION, {0, 0, 15, 10}},
               {RGN_DIFF, SIMPLEREGION, {0, 0, 5, 10}}};
  for (const Case& k : cases) {
    EXPECT_EQ(CombineRgn(c, a, b, k.mode), k.kind) << k.mode;
    RECT got;
    GetRgnBox(c, &got);
    EXPECT_EQ(got.left, k.box.left) << k.mode;
    EXPECT_EQ(got.right, k.box.right) << k.mode;
  }
  // c still holds the result of the last case, a minus b, which covers x 0..5. Appending a case or
  // reordering the table would break these two checks.
  EXPECT_FALSE(PtInRegion(c, 7, 5));
  EXPECT_TRUE(PtInRegion(c, 2, 5));
  EXPECT_EQ(CombineRgn(c, a, nullptr, RGN_AND), RGN_ERROR);
  for (HRGN h : {a, b, c}) DeleteObject(h);
}

TEST(DeviceCapsTest, DefaultsAndOverrides) {
  HDC screen = GetDC(nullptr);
  // HORZSIZE is in millimetres and agrees with the other values: 1920 pixels at 96 per inch are 20
  // inches, or 508 mm.
  struct Case {
    int index, value;
  } cases[] = {{TECHNOLOGY, DT_RASDISPLAY}, {LOGPIXELSX, 96},   {LOGPIXELSY, 96},
               {BITSPIXEL, 32},             {PLANES, 1},        {NUMCOLORS, -1},
               {SIZEPALETTE, 0},            {HORZRES, 1920},    {HORZSIZE, 508},
               {NUMPENS, -1}};
  for (const Case& c : cases) EXPECT_EQ(GetDeviceCaps(screen, c.index), c.value) << c.index;
  EXPECT_EQ(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE, 0);
  EXPECT_NE(GetDeviceCaps(screen, RASTERCAPS) & RC_BITBLT, 0);
  // A palette device, as a test sets it up for one DC.
  HDC mem = CreateCompatibleDC(screen);
  // The flag is added to the existing bits so that the other raster capabilities remain.
  qv::gdi::SetDeviceCaps(mem, RASTERCAPS, GetDeviceCaps(mem, RASTERCAPS) | RC_PALETTE);
  qv::gdi::SetDeviceCaps(mem, SIZEPALETTE, 256);
  EXPECT_EQ(GetDeviceCaps(mem, SIZEPALETTE), 256);
  EXPECT_EQ(GetDeviceCaps(screen, SIZEPALETTE), 0);
  // Set on a window: its DCs and the memory DCs made from them take it.
  HWND wnd = qv::gdi::NewWindow(10, 10);
  // The override is set before the DC is fetched, and the memory DC then takes it over from the
  // window DC.
  qv::gdi::SetWindowDeviceCaps(wnd, LOGPIXELSX, 600);
  HDC wdc = GetDC(wnd);
  HDC wmem = CreateCompatibleDC(wdc);
  EXPECT_EQ(GetDeviceCaps(wdc, LOGPIXELSX), 600);
  EXPECT_EQ(GetDeviceCaps(wmem, LOGPIXELSX), 600);
  // The width in millimetres follows the new resolution: 1920 / 600 * 25.4 is 81.28, reported as
  // 81.
  EXPECT_EQ(GetDeviceCaps(wdc, HORZSIZE), 81);
  // The screen's settings reach GetDC(0).
  qv::gdi::SetWindowDeviceCaps(nullptr, TECHNOLOGY, DT_RASPRINTER);
  HDC s2 = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(s2, TECHNOLOGY), DT_RASPRINTER);
  // A null window stands for the screen, whose settings are shared beyond this test. They are
  // cleared here so that later screen DCs get the defaults again, as s3 shows.
  qv::gdi::ClearScreenDeviceCaps();
  HDC s3 = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(s3, TECHNOLOGY), DT_RASDISPLAY);
  EXPECT_EQ(GetDeviceCaps(nullptr, TECHNOLOGY), 0);
  for (HDC d : {screen, s2, s3}) ReleaseDC(nullptr, d);
  DeleteDC(mem);
  DeleteDC(wmem);
  ReleaseDC(wnd, wdc);
  qv::gdi::DisposeWindow(wnd);
}

TEST(SaveDcTest, NestedStatesComeBack) {
  MemoryDc dc(10, 10);
  HPEN pen = CreatePen(PS_SOLID, 0, RGB(1, 1, 1));
  // SaveDC returns the new depth of the stack, starting at 1. The numbers are used below as
  // absolute levels for RestoreDC.
  EXPECT_EQ(SaveDC(dc), 1);
  SelectObject(dc, pen);
  SetROP2(dc, R2_XORPEN);
  SetMapMode(dc, MM_LOMETRIC);
  // Y grows upwards in MM_LOMETRIC, so the rectangle needs a negative bottom to reach down into
  // the surface. 100 units are 10 mm, about 38 pixels, so it covers the whole 10 by 10 bitmap.
  IntersectClipRect(dc, 0, 0, 100, -100);
  EXPECT_EQ(SaveDC(dc), 2);
  SetROP2(dc, R2_NOT);
  SetBkColor(dc, RGB(5, 5, 5));
  EXPECT_EQ(SaveDC(dc), 3);
  // A negative argument counts back from the top. -1 restores level 3, which was saved after
  // R2_NOT was set, so that mode stays.
  EXPECT_TRUE(RestoreDC(dc, -1));
  EXPECT_EQ(GetROP2(dc), R2_NOT);
  // A positive argument names a level. Level 2 was saved before R2_NOT and the new background
  // colour, so both are undone. The level is used up by this, which is why asking for it again
  // fails.
  EXPECT_TRUE(RestoreDC(dc, 2));
  EXPECT_EQ(GetROP2(dc), R2_XORPEN);
  EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
  EXPECT_EQ(GetMapMode(dc), MM_LOMETRIC);
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_FALSE(RestoreDC(dc, 2));  // that level is gone
  EXPECT_FALSE(RestoreDC(dc, 0));
  EXPECT_FALSE(RestoreDC(dc, -5));
  EXPECT_TRUE(RestoreDC(dc, 1));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
  EXPECT_EQ(GetMapMode(dc), MM_TEXT);
  GetClipBox(dc, &box);
  EXPECT_EQ(box.right, 10);
  // Restoring level 1 emptied the stack, so there is nothing left to go back to.
  EXPECT_FALSE(RestoreDC(dc, -1));
  DeleteObject(pen);
}

TEST(SaveDcTest, BitmapsComeBackAndGoFree) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP a = CreateBitmap(2, 2, 1, 32, nullptr), b = CreateBitmap(2, 2, 1, 32, nullptr),
          c = CreateBitmap(2, 2, 1, 32, nullptr);
  HGDIOBJ first = SelectObject(dc, a);
  // Level 1 now holds a and the next save holds b, while c ends up as the current bitmap. Each of
  // the three is thus kept by a different holder.
  SaveDC(dc);
  SelectObject(dc, b);
  SaveDC(dc);
  SelectObject(dc, c);
  EXPECT_FALSE(DeleteObject(a));  // still held by a saved state
  // Going straight to level 1 drops level 2, which frees b, and replaces the current bitmap, which
  // frees c.
  EXPECT_TRUE(RestoreDC(dc, 1));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), a);
  EXPECT_TRUE(DeleteObject(b));  // its state was given up
  EXPECT_TRUE(DeleteObject(c));
  // A bitmap that is selected cannot be deleted, so the default one goes back in first.
  SelectObject(dc, first);
  EXPECT_TRUE(DeleteObject(a));
  DeleteDC(dc);
}

TEST(WindowTest, HeadlessWindows) {
  EXPECT_EQ(qv::gdi::NewWindow(0, 10), nullptr);
  EXPECT_EQ(qv::gdi::NewWindow(10, -1), nullptr);
  EXPECT_EQ(qv::gdi::NewWindow(40000, 10), nullptr);
  HWND wnd = qv::gdi::NewWindow(12, 8);
  ASSERT_NE(wnd, nullptr);
  RECT rc{};
  EXPECT_TRUE(qv::gdi::WindowClientRect(wnd, &rc));
  EXPECT_EQ(rc.right, 12);
  EXPECT_EQ(rc.bottom, 8);
  HDC dc = GetDC(wnd);
  EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_DC));
  EXPECT_EQ(GetPixel(dc, 11, 7), RGB(255, 255, 255));  // a new window is white
  EXPECT_EQ(GetPixel(dc, 12, 7), CLR_INVALID);
  SetPixel(dc, 3, 3, 0);
  // The DC draws straight into the window's buffer, so both copies show the new pixel with no
  // flush or release in between.
  EXPECT_EQ(qv::gdi::CopyWindowPixels(wnd), qv::gdi::CopyPixels(dc));
  EXPECT_EQ(ReleaseDC(nullptr, dc), 0);  // not the screen's
  // The DC is still out while the window is resized. It sees the new width at once, and the pixel
  // drawn at (3,3) is white again, so the old contents are not carried over.
  EXPECT_TRUE(qv::gdi::ResizeWindow(wnd, 20, 5));
  RECT clip;
  GetClipBox(dc, &clip);
  EXPECT_EQ(clip.right, 20);
  EXPECT_EQ(GetPixel(dc, 3, 3), RGB(255, 255, 255));
  // A DC still out when its window goes keeps working on the old buffer.
  EXPECT_TRUE(qv::gdi::DisposeWindow(wnd));
  EXPECT_FALSE(qv::gdi::IsHeadlessWindow(wnd));
  EXPECT_EQ(GetDC(wnd), nullptr);
  EXPECT_NE(SetPixel(dc, 1, 1, 0), CLR_INVALID);
  // The window handle is already unknown to GetDC, yet the DC can still be released against it.
  EXPECT_EQ(ReleaseDC(wnd, dc), 1);
  EXPECT_FALSE(qv::gdi::DisposeWindow(wnd));
}

TEST(ColorTest, PaletteFlagsMapToRgb) {
  MemoryDc dc(3, 1);
  SetPixel(dc, 0, 0, PALETTERGB(10, 20, 30));
  // No palette has been selected, so indexes are looked up in the default palette, where 13 is
  // red. Index 500 is past its end and gives black.
  SetPixel(dc, 1, 0, PALETTEINDEX(13));
  SetPixel(dc, 2, 0, PALETTEINDEX(500));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(10, 20, 30));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 2, 0), 0u);
}

}  // namespace

namespace {

TEST(PaletteTest, IndexColoursFollowTheSelectedPalette) {
  // LOGPALETTE declares room for a single entry. The array behind it supplies the other two, so
  // that three entries follow each other in memory as palNumEntries says.
  struct {
    LOGPALETTE head;
    PALETTEENTRY more[2];
  } lp{{0x300, 3, {{1, 2, 3, 0}}}, {{40, 50, 60, 0}, {200, 0, 100, 0}}};
  HPALETTE pal = CreatePalette(&lp.head);
  ASSERT_NE(pal, nullptr);
  PALETTEENTRY got[4]{};
  EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 3u);
  // Four entries are asked for from index 1 but only two remain, so two are copied. got[1] is
  // therefore palette entry 2, with red 200.
  EXPECT_EQ(GetPaletteEntries(pal, 1, 4, got), 2u);
  EXPECT_EQ(got[1].peRed, 200);
  MemoryDc dc(2, 1);
  HPALETTE old = SelectPalette(dc, pal, FALSE);
  EXPECT_EQ(old, GetStockObject(DEFAULT_PALETTE));
  SetPixel(dc, 0, 0, PALETTEINDEX(1));
  SetPixel(dc, 1, 0, PALETTEINDEX(3));  // past the end: black
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(40, 50, 60));
  EXPECT_EQ(GetPixel(dc, 1, 0), 0u);
  // Only palette devices realise palettes and have a system palette.
  EXPECT_EQ(RealizePalette(dc), 0u);
  EXPECT_EQ(GetSystemPaletteEntries(dc, 0, 0, nullptr), 0u);
  // RealizePalette starts to work once the DC claims to be a palette device; until then it
  // returned 0. The value replaces all raster capabilities, so RC_BITBLT is given again.
  qv::gdi::SetDeviceCaps(dc, RASTERCAPS, RC_BITBLT | RC_PALETTE);
  qv::gdi::SetDeviceCaps(dc, SIZEPALETTE, 256);
  EXPECT_EQ(RealizePalette(dc), 3u);
  PALETTEENTRY sys[256];
  // The palette's three entries are placed from slot 10 on, after ten static colours. Slot 11 is
  // thus entry 1 with red 40, and slot 13 is the first one left unused.
  ASSERT_EQ(GetSystemPaletteEntries(dc, 0, 256, sys), 256u);
  EXPECT_EQ(sys[9].peRed, 0xA6);   // static colours at both ends
  EXPECT_EQ(sys[255].peBlue, 255);
  EXPECT_EQ(sys[11].peRed, 40);    // the realised palette between them
  EXPECT_EQ(sys[13].peRed, 0);
  EXPECT_EQ(SelectPalette(dc, old, TRUE), pal);
  EXPECT_TRUE(DeleteObject(pal));
  // Refused palettes.
  LOGPALETTE bad{0x200, 1, {{0, 0, 0, 0}}};
  EXPECT_EQ(CreatePalette(&bad), nullptr);
  // The version is put right before the entry count is broken, so each refusal has a single cause.
  bad.palVersion = 0x300;
  bad.palNumEntries = 0;
  EXPECT_EQ(CreatePalette(&bad), nullptr);
  EXPECT_EQ(CreatePalette(nullptr), nullptr);
}

TEST(PaletteTest, AnimationChangesReservedEntriesInsideThePalette) {
  struct {
    LOGPALETTE head;
    PALETTEENTRY more[2];
  } lp{{0x300, 3, {{1, 1, 1, PC_RESERVED}}}, {{2, 2, 2, 0}, {3, 3, 3, PC_RESERVED}}};
  HPALETTE pal = CreatePalette(&lp.head);
  ASSERT_NE(pal, nullptr);
  const PALETTEENTRY colours[4] = {{10, 0, 0, PC_RESERVED}, {20, 0, 0, 0}, {30, 0, 0, 0}, {40, 0, 0, 0}};
  // From entry 0 for four entries: only the reserved ones change, and the
  // animation stops at the palette's end.
  EXPECT_TRUE(AnimatePalette(pal, 0, 4, colours));
  PALETTEENTRY got[3]{};
  ASSERT_EQ(GetPaletteEntries(pal, 0, 3, got), 3u);
  EXPECT_EQ(got[0].peRed, 10);
  // Entry 1 lacks PC_RESERVED and keeps its colour. Entry 2 had the flag and is changed, but the
  // new colour carries flags of 0, so it is no longer reserved.
  EXPECT_EQ(got[1].peRed, 2);
  EXPECT_EQ(got[2].peRed, 30);
  EXPECT_EQ(got[2].peFlags, 0);  // the flags come with the colour
  // Starting at 3 is already past the last entry, so there is nothing to animate and the call
  // fails.
  EXPECT_FALSE(AnimatePalette(pal, 3, 1, colours));
  EXPECT_FALSE(AnimatePalette(nullptr, 0, 1, colours));
  // Resizing: 1 to 256 entries, new ones black.
  struct Case {
    UINT size;
    BOOL ok;
    UINT entries;
  };
  // The cases build on one another: a refused size must leave the 5 entries from the first case.
  // The final resize to 1 drops everything but entry 0, so that growing to 4 afterwards shows the
  // old red 10 followed by black.
  for (const Case& c : {Case{5, TRUE, 5}, Case{0, FALSE, 5}, Case{257, FALSE, 5}, Case{256, TRUE, 256},
                        Case{1, TRUE, 1}}) {
    EXPECT_EQ(ResizePalette(pal, c.size), c.ok) << c.size;
    EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), c.entries) << c.size;
  }
  ASSERT_TRUE(ResizePalette(pal, 4));
  PALETTEENTRY four[4]{};
  ASSERT_EQ(GetPaletteEntries(pal, 0, 4, four), 4u);
  EXPECT_EQ(four[0].peRed, 10);
  EXPECT_EQ(four[3].peRed, 0);
  EXPECT_TRUE(DeleteObject(pal));
  EXPECT_FALSE(ResizePalette(pal, 4));
}

void CollectPoint(int x, int y, LPARAM data) {
  // LineDDA passes its last argument through to the callback untouched; here it carries the
  // address of the caller's vector.
  reinterpret_cast<std::vector<POINT>*>(data)->push_back(POINT{x, y});
}

TEST(LineDdaTest, SamePixelsAsLineTo) {
  for (POINT end : {POINT{7, 3}, POINT{-5, 9}, POINT{0, -6}, POINT{9, 9}}) {
    std::vector<POINT> pts;
    EXPECT_TRUE(LineDDA(10, 10, 10 + end.x, 10 + end.y, CollectPoint, reinterpret_cast<LPARAM>(&pts)));
    MemoryDc dc(24, 24);
    MoveToEx(dc, 10, 10, nullptr);
    LineTo(dc, 10 + end.x, 10 + end.y);
    size_t black = 0;
    for (uint32_t p : qv::gdi::CopyPixels(dc)) black += p == 0;
    // Equal counts together with every reported point being black mean the same pixels, as long as
    // no point is reported twice. Both calls leave out the end point: the line to (+7,+3) has 7
    // pixels, not 8.
    EXPECT_EQ(pts.size(), black);
    for (const POINT& p : pts) EXPECT_EQ(GetPixel(dc, p.x, p.y), 0u) << p.x << "," << p.y;
  }
  EXPECT_FALSE(LineDDA(0, 0, 1, 1, nullptr, 0));
}

}  // namespace
