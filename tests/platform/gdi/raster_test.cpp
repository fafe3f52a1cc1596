// Pixel output: GDI's pixel rules, bitwise raster operations, fills, blits.
#include <gtest/gtest.h>

#include <cmath>

#include "gdi_test_util.h"
#include "support/test_env.h"

namespace {

using gditest::MemoryDc;
using gditest::Picture;
using Rows = std::vector<std::string>;

TEST(LineTest, LastPixelLeftOut) {
  MemoryDc dc(6, 4);
  MoveToEx(dc, 0, 0, nullptr);
  // A line covers its start but not its end, so (0,0) to (4,0) paints x = 0 to 3.
  EXPECT_TRUE(LineTo(dc, 4, 0));
  MoveToEx(dc, 5, 3, nullptr);
  LineTo(dc, 5, 0);  // upwards: (5,3) to (5,1)
  MoveToEx(dc, 0, 2, nullptr);
  LineTo(dc, 2, 3);  // shallow diagonal
  // The shallow line from (0,2) to (2,3) is at height 2.5 when x is 1, and the half goes
  // downwards, so its two pixels are (0,2) and (1,3).
  EXPECT_EQ(Picture(dc), (Rows{"####..", ".....#", "#....#", ".#...#"}));
  POINT pos;
  GetCurrentPositionEx(dc, &pos);
  // The current position moves to the end point although that pixel was not painted, so a
  // following LineTo would start there and fill it in.
  EXPECT_EQ(pos.x, 2);
  EXPECT_EQ(pos.y, 3);
  // A line to its own start draws nothing.
  MemoryDc empty(2, 2);
  MoveToEx(empty, 1, 1, nullptr);
  LineTo(empty, 1, 1);
  EXPECT_EQ(Picture(empty), (Rows{"..", ".."}));
}

TEST(LineTest, PolylineJoinsDrawEachVertexOnce) {
  MemoryDc dc(5, 5);
  SetROP2(dc, R2_XORPEN);
  // The exclusive-or makes double drawing visible: one touch turns a white pixel black and a
  // second touch would turn it white again.
  SelectObject(dc, GetStockObject(WHITE_PEN));  // white XOR white = black
  POINT pts[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  EXPECT_TRUE(Polyline(dc, pts, 4));
  // Each joint is the first pixel of the next segment and is toggled once,
  // so it is black like the rest; (0,4), the last point, is left out.
  EXPECT_EQ(Picture(dc), (Rows{"#####", "....#", "....#", "....#", ".####"}));
  EXPECT_FALSE(Polyline(dc, pts, 1));
  EXPECT_FALSE(Polyline(dc, nullptr, 3));
}

TEST(LineTest, DashedAndDottedPens) {
  MemoryDc dc(30, 2);
  HPEN dot = CreatePen(PS_DOT, 1, 0);
  HGDIOBJ old = SelectObject(dc, dot);
  SetBkMode(dc, TRANSPARENT);
  MoveToEx(dc, 0, 0, nullptr);
  LineTo(dc, 14, 0);
  // The opaque background mode paints the gaps in the background colour.
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(255, 0, 0));
  MoveToEx(dc, 0, 1, nullptr);
  LineTo(dc, 8, 1);
  // The dot pattern is three pixels on and three off, so 14 pixels give 3 on, 3 off, 3 on, 3 off
  // and 2 on. In the second row the gap shows as 'o', the letter for a colour that is neither
  // black nor white.
  EXPECT_EQ(Picture(dc)[0], "###...###...##................");
  EXPECT_EQ(Picture(dc)[1], "###ooo##......................");
  // A dash pattern runs on across the segments of a polyline.
  SelectObject(dc, old);
  // A pen must not be deleted while a DC still has it selected, so the old pen goes back in first.
  DeleteObject(dot);
  MemoryDc dash(30, 1);
  HPEN pen = CreatePen(PS_DASH, 0, 0);
  SelectObject(dash, pen);
  SetBkMode(dash, TRANSPARENT);
  POINT pts[] = {{0, 0}, {10, 0}, {29, 0}};
  Polyline(dash, pts, 3);
  // The dash is 18 pixels on and 6 off. Counting from x = 0 puts the gap at 18 to 23 and the next
  // dash at 24 to 28, with 29 left out as the end point. Had the pattern restarted at the vertex x
  // = 10, the gap would begin at 28.
  EXPECT_EQ(Picture(dash)[0], "##################......#####.");
  SelectObject(dash, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}

TEST(BoxTest, RightAndBottomEdgesLeftOut) {
  MemoryDc dc(6, 6);
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  EXPECT_TRUE(Rectangle(dc, 1, 1, 4, 5));
  EXPECT_EQ(Picture(dc), (Rows{"......", ".###..", ".###..", ".###..", ".###..", "......"}));

  // Outline in the pen, inside in the brush; corners given either way round.
  MemoryDc framed(6, 5);
  SelectObject(framed, GetStockObject(GRAY_BRUSH));
  // The corners are put in order first, giving (0,0) to (5,4). With right and bottom left out, the
  // outline runs over x = 0 to 4 and y = 0 to 3.
  Rectangle(framed, 5, 4, 0, 0);
  EXPECT_EQ(Picture(framed), (Rows{"#####.", "#ooo#.", "#ooo#.", "#####.", "......"}));

  // With the null pen the filled area is one pixel smaller.
  MemoryDc nopen(6, 5);
  SelectObject(nopen, GetStockObject(NULL_PEN));
  SelectObject(nopen, GetStockObject(BLACK_BRUSH));
  // The 5 by 4 box already loses its right and bottom edges; without a pen one more column and row
  // go, so 4 by 3 pixels are filled.
  Rectangle(nopen, 0, 0, 5, 4);
  EXPECT_EQ(Picture(nopen), (Rows{"####..", "####..", "####..", "......", "......"}));

  // The null brush leaves the inside alone.
  MemoryDc hollow(5, 5);
  SelectObject(hollow, GetStockObject(NULL_BRUSH));
  Rectangle(hollow, 0, 0, 4, 4);
  EXPECT_EQ(Picture(hollow), (Rows{"####.", "#..#.", "#..#.", "####.", "....."}));
}

TEST(BoxTest, EllipseStaysInsideItsBox) {
  // Odd and even diameters place the centre differently, on a pixel or between two, and both must
  // touch all four sides of the box.
  for (int size : {3, 8, 15, 40}) {
    MemoryDc dc(size + 4, size + 4);
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Ellipse(dc, 2, 2, 2 + size, 2 + size);
    Rows pic = Picture(dc);
    // The starting values lie outside the largest picture, 44 pixels wide, so an ellipse that
    // painted nothing fails the checks below.
    int minx = 1000, maxx = -1, miny = 1000, maxy = -1;
    for (int y = 0; y < size + 4; ++y)
      for (int x = 0; x < size + 4; ++x)
        if (pic[static_cast<size_t>(y)][static_cast<size_t>(x)] != '.') {
          minx = std::min(minx, x);
          maxx = std::max(maxx, x);
          miny = std::min(miny, y);
          maxy = std::max(maxy, y);
        }
    EXPECT_EQ(minx, 2) << size;
    EXPECT_EQ(miny, 2) << size;
    EXPECT_EQ(maxx, size + 1) << size;
    EXPECT_EQ(maxy, size + 1) << size;
    // Filled: the centre row is solid from edge to edge.
    const std::string& mid = pic[static_cast<size_t>(2 + size / 2)];
    // For an even size this is the lower of the two middle rows: size 8 covers rows 2 to 9 and row
    // 6 is tested.
    EXPECT_EQ(mid.substr(2, static_cast<size_t>(size)), std::string(static_cast<size_t>(size), '#'))
        << size;
  }
}

TEST(PolygonTest, FillModes) {
  // A five-pointed star: its centre is outside under ALTERNATE, inside
  // under WINDING.
  POINT star[5];
  for (int i = 0; i < 5; ++i) {
    // Each step turns by 144 degrees, from the top point at (20,2), so the edges cross. They wind
    // round the centre twice: an even count is outside under ALTERNATE, while a count other than
    // zero is inside under WINDING.
    double a = -M_PI / 2 + i * 4 * M_PI / 5;
    star[i] = POINT{static_cast<LONG>(std::lround(20 + 18 * std::cos(a))),
                    static_cast<LONG>(std::lround(20 + 18 * std::sin(a)))};
  }
  for (int mode : {ALTERNATE, WINDING}) {
    MemoryDc dc(40, 40);
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(SetPolyFillMode(dc, mode), ALTERNATE);
    EXPECT_TRUE(Polygon(dc, star, 5));
    EXPECT_EQ(GetPixel(dc, 20, 20), mode == WINDING ? 0u : RGB(255, 255, 255)) << mode;
    EXPECT_EQ(GetPixel(dc, 20, 5), 0u) << mode;  // inside the top point
  }
}

TEST(PolygonTest, SquareFillLeavesOutRightAndBottom) {
  MemoryDc dc(6, 6);
  SelectObject(dc, GetStockObject(NULL_PEN));
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  POINT sq[] = {{1, 1}, {4, 1}, {4, 4}, {1, 4}};
  Polygon(dc, sq, 4);
  // The fill covers x and y from 1 to 3. Unlike Rectangle with the null pen, Polygon does not give
  // up a further row and column.
  EXPECT_EQ(Picture(dc), (Rows{"......", ".###..", ".###..", ".###..", "......", "......"}));
  // With a pen the outline runs through every vertex pixel.
  MemoryDc outlined(6, 6);
  SelectObject(outlined, GetStockObject(NULL_BRUSH));
  Polygon(outlined, sq, 4);
  EXPECT_EQ(Picture(outlined), (Rows{"......", ".####.", ".#..#.", ".#..#.", ".####.", "......"}));
}

TEST(RopTest, BinaryOperationsAreBitwise) {
  // Destination 0x00F0F0 (R=0x00,G=0xF0,B=0xF0), pen 0x3C3C00.
  const COLORREF dst = RGB(0x00, 0xF0, 0xF0), pen = RGB(0x3C, 0x3C, 0x00);
  struct Case {
    int rop;
    // Works out the expected colour from pen and destination. Bitwise operations treat each bit
    // alone, so the byte order of COLORREF does not matter. XOR, for example, turns green 0xF0 and
    // 0x3C into 0xCC.
    uint32_t (*f)(uint32_t p, uint32_t d);
  } cases[] = {
      {R2_BLACK, [](uint32_t, uint32_t) { return 0u; }},
      {R2_NOTMERGEPEN, [](uint32_t p, uint32_t d) { return ~(p | d); }},
      {R2_MASKNOTPEN, [](uint32_t p, uint32_t d) { return ~p & d; }},
      {R2_NOTCOPYPEN, [](uint32_t p, uint32_t) { return ~p; }},
      {R2_MASKPENNOT, [](uint32_t p, uint32_t d) { return p & ~d; }},
      {R2_NOT, [](uint32_t, uint32_t d) { return ~d; }},
      {R2_XORPEN, [](uint32_t p, uint32_t d) { return p ^ d; }},
      {R2_NOTMASKPEN, [](uint32_t p, uint32_t d) { return ~(p & d); }},
      {R2_MASKPEN, [](uint32_t p, uint32_t d) { return p & d; }},
      {R2_NOTXORPEN, [](uint32_t p, uint32_t d) { return ~(p ^ d); }},
      {R2_NOP, [](uint32_t, uint32_t d) { return d; }},
      {R2_MERGENOTPEN, [](uint32_t p, uint32_t d) { return ~p | d; }},
      {R2_COPYPEN, [](uint32_t p, uint32_t) { return p; }},
      {R2_MERGEPENNOT, [](uint32_t p, uint32_t d) { return p | ~d; }},
      {R2_MERGEPEN, [](uint32_t p, uint32_t d) { return p | d; }},
      {R2_WHITE, [](uint32_t, uint32_t) { return ~0u; }},
  };
  for (const Case& c : cases) {
    MemoryDc dc(3, 1);
    SetPixel(dc, 0, 0, dst);
    HPEN p = CreatePen(PS_SOLID, 0, pen);
    HGDIOBJ old = SelectObject(dc, p);
    EXPECT_EQ(SetROP2(dc, c.rop), R2_COPYPEN);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 1, 0);
    // The mask drops the top byte, which the inverting operations set but which is no part of the
    // colour.
    EXPECT_EQ(GetPixel(dc, 0, 0), c.f(pen, dst) & 0xFFFFFF) << "rop " << c.rop;
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 255, 255)) << "rop " << c.rop;
    SelectObject(dc, old);
    DeleteObject(p);
  }
  MemoryDc dc(1, 1);
  // The valid modes run from R2_BLACK, 1, to R2_WHITE, 16. A value on either side returns 0 and
  // leaves the current mode as it was.
  EXPECT_EQ(SetROP2(dc, 0), 0);
  EXPECT_EQ(SetROP2(dc, 17), 0);
  EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
}

// Fills a buffer with a varied picture.
void Scribble(HDC dc, int w, int h) {
  // Both factors are odd, so within 64 columns no red repeats and within 48 rows no green does.
  // Every pixel of the window therefore has its own colour, and one restored wrongly shows up in
  // the comparison.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) SetPixel(dc, x, y, RGB(x * 37 % 256, y * 53 % 256, (x * y) % 256));
}

TEST(XorTest, DrawingTwiceRestoresTheBuffer) {
  HWND wnd = qv::gdi::NewWindow(64, 48);
  HDC dc = GetDC(wnd);
  Scribble(dc, 64, 48);
  const std::vector<uint32_t> before = qv::gdi::CopyWindowPixels(wnd);
  HPEN wide = CreatePen(PS_SOLID, 5, RGB(0x12, 0x80, 0xFE));
  LOGBRUSH lb{BS_SOLID, RGB(200, 10, 99), 0};
  HPEN round = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND, 7, &lb, 0, nullptr);
  HPEN dashed = CreatePen(PS_DASH, 1, RGB(1, 2, 3));
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(90, 0, 255));
  HBRUSH solid = CreateSolidBrush(RGB(7, 77, 177));
  POINT star[] = {{5, 40}, {30, 2}, {55, 40}, {2, 15}, {60, 15}};
  auto draw = [&](int rop) {
    SetROP2(dc, rop);
    SelectObject(dc, wide);
    MoveToEx(dc, -20, 3, nullptr);
    // This line starts left of the window and ends right of it, so cutting at the edges has to
    // give the same pixels on both passes.
    LineTo(dc, 70, 45);
    SelectObject(dc, round);
    Polyline(dc, star, 5);
    SelectObject(dc, dashed);
    SelectObject(dc, hatch);
    Polygon(dc, star, 5);
    Ellipse(dc, 10, 10, 41, 30);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, solid);
    Rectangle(dc, 40, 5, 63, 20);
    MoveToEx(dc, 0, 47, nullptr);
    LineTo(dc, 63, 0);
  };
  // Each of these undoes itself: (d ^ p) ^ p is d, and so are the inverted form and the double
  // NOT. Where shapes overlap, a pixel is changed several times per pass, but two equal passes
  // still cancel out.
  for (int rop : {R2_XORPEN, R2_NOTXORPEN, R2_NOT}) {
    draw(rop);
    // Without this check a pass that drew nothing would also count as restored.
    EXPECT_NE(qv::gdi::CopyWindowPixels(wnd), before) << rop;
    draw(rop);
    EXPECT_EQ(qv::gdi::CopyWindowPixels(wnd), before) << rop;
  }
  SelectObject(dc, GetStockObject(BLACK_PEN));
  // The solid brush is the one of the five still selected after the last pass. Putting a stock
  // brush in its place lets DeleteObject succeed.
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  for (HGDIOBJ o : {static_cast<HGDIOBJ>(wide), static_cast<HGDIOBJ>(round), static_cast<HGDIOBJ>(dashed),
                    static_cast<HGDIOBJ>(hatch), static_cast<HGDIOBJ>(solid)})
    EXPECT_TRUE(DeleteObject(o));
  ReleaseDC(wnd, dc);
  qv::gdi::DisposeWindow(wnd);
}

TEST(WideLineTest, CopyAndExclusiveOrCoverTheSamePixels) {
  // Copying wide lines go straight onto the pixels, the other raster
  // operations through a mask: both must cover the same pixels.
  LOGBRUSH lb{BS_SOLID, 0, 0};
  const DWORD styles[] = {PS_GEOMETRIC | PS_ENDCAP_ROUND | PS_JOIN_ROUND,
                          PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_MITER,
                          PS_GEOMETRIC | PS_ENDCAP_SQUARE | PS_JOIN_BEVEL};
  // The path has sharp corners, crosses itself and leaves the bitmap on the left, so joins,
  // overlaps and cutting are all compared.
  POINT pts[] = {{3, 30}, {20, 2}, {37, 33}, {-5, 12}};
  for (DWORD style : styles) {
    for (DWORD width : {2u, 3u, 6u}) {
      MemoryDc copy(40, 36), xored(40, 36);
      lb.lbColor = 0;
      HPEN black = ExtCreatePen(style, width, &lb, 0, nullptr);
      lb.lbColor = RGB(255, 255, 255);
      HPEN white = ExtCreatePen(style, width, &lb, 0, nullptr);
      HRGN clip = CreateRectRgn(1, 1, 38, 34);
      for (HDC dc : {copy.dc(), xored.dc()}) SelectClipRgn(dc, clip);
      SelectObject(copy, black);
      Polyline(copy, pts, 4);
      SelectObject(xored, white);
      SetROP2(xored, R2_XORPEN);
      Polyline(xored, pts, 4);
      // A white pen XORed onto white gives black, the same as copying a black pen. A pixel covered
      // twice, at a join or a crossing, would turn white again in the second picture, so equality
      // also shows that the stroke touches each pixel once.
      EXPECT_EQ(Picture(copy), Picture(xored)) << std::hex << style << " " << width;
      for (HDC dc : {copy.dc(), xored.dc()}) SelectObject(dc, GetStockObject(BLACK_PEN));
      DeleteObject(black);
      DeleteObject(white);
      // SelectClipRgn works on a copy of the region, so the caller keeps this handle and can
      // delete it while the DCs still clip.
      DeleteObject(clip);
    }
  }
}

TEST(ClipTest, OutputStaysInsideTheClipRegion) {
  MemoryDc dc(8, 4);
  HRGN a = CreateRectRgn(1, 0, 3, 4);
  HRGN b = CreateRectRgn(5, 1, 7, 3);
  // CombineRgn writes into an existing region, so the destination is created first, with an empty
  // box whose contents are replaced.
  HRGN both = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(CombineRgn(both, a, b, RGN_OR), COMPLEXREGION);
  EXPECT_EQ(SelectClipRgn(dc, both), COMPLEXREGION);
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  PatBlt(dc, 0, 0, 8, 4, PATCOPY);
  EXPECT_EQ(Picture(dc), (Rows{".##.....", ".##..##.", ".##..##.", ".##....."}));
  EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
  // Pixel (4,0) lies in the gap between the two boxes. Outside the clip region SetPixel paints
  // nothing, and both pixel calls answer CLR_INVALID.
  EXPECT_EQ(SetPixel(dc, 4, 0, 0), CLR_INVALID);
  for (HRGN r : {a, b, both}) DeleteObject(r);
}

TEST(HostileInputTest, HugeCoordinatesAreCutNotWalked) {
  MemoryDc dc(16, 16);
  HPEN wide = CreatePen(PS_SOLID, 3, 0);
  // Each of these would take billions of steps if walked end to end.
  MoveToEx(dc, INT32_MIN, INT32_MIN, nullptr);
  // The distance between these ends is 2^32 - 1, which does not fit in a signed 32-bit number, so
  // differences of coordinates need a wider type.
  LineTo(dc, INT32_MAX, INT32_MAX);
  POINT far_pts[] = {{-2000000000, 8}, {2000000000, 8}, {8, 2000000000}};
  Polyline(dc, far_pts, 3);
  SelectObject(dc, wide);
  Polyline(dc, far_pts, 3);
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  Polygon(dc, far_pts, 3);
  Ellipse(dc, -2000000000, -2000000000, 2000000000, 2000000000);
  Rectangle(dc, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  DeleteObject(wide);
  EXPECT_EQ(GetPixel(dc, 8, 8), 0u);
  // The diagonal crosses the buffer on its main diagonal.
  MemoryDc diag(16, 16);
  MoveToEx(diag, -1000000000, -1000000000, nullptr);
  LineTo(diag, 1000000000, 1000000000);
  // Cutting the line must not shift it: with a slope of exactly one it still has to meet pixel (i,
  // i) in each row.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(GetPixel(diag, i, i), 0u) << i;
  EXPECT_EQ(GetPixel(diag, 1, 0), RGB(255, 255, 255));
}

TEST(BlitTest, PatBltAndBitBlt) {
  MemoryDc a(4, 2), b(4, 2);
  SetPixel(a, 0, 0, RGB(10, 20, 30));
  SetPixel(a, 3, 1, RGB(40, 50, 60));
  EXPECT_TRUE(BitBlt(b, 0, 0, 4, 2, a, 0, 0, SRCCOPY));
  EXPECT_EQ(qv::gdi::CopyPixels(a), qv::gdi::CopyPixels(b));
  // SRCINVERT twice restores; DSTINVERT inverts; BLACKNESS and WHITENESS.
  BitBlt(b, 0, 0, 4, 2, a, 0, 0, SRCINVERT);
  EXPECT_EQ(GetPixel(b, 0, 0), 0u);
  PatBlt(b, 0, 0, 1, 1, DSTINVERT);
  EXPECT_EQ(GetPixel(b, 0, 0), RGB(255, 255, 255));
  PatBlt(b, 0, 0, 4, 2, WHITENESS);
  // Starting at (2,1) with size -2 by -1 covers x = 0 and 1 in row 0.
  PatBlt(b, 2, 1, -2, -1, BLACKNESS);  // negative sizes run the other way
  EXPECT_EQ(Picture(b)[0], "##..");
  EXPECT_FALSE(PatBlt(b, 0, 0, 1, 1, SRCCOPY));  // needs a source
  // Overlapping copy within one DC moves the pixels right by one.
  MemoryDc c(4, 1);
  SetPixel(c, 0, 0, 0);
  SetPixel(c, 1, 0, RGB(1, 1, 1));
  // The ranges overlap. A plain copy from left to right would overwrite pixel 1 before reading it
  // and leave pixel 2 black, so the source has to be read as it was before the call.
  BitBlt(c, 1, 0, 3, 1, c, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(c, 1, 0), 0u);
  EXPECT_EQ(GetPixel(c, 2, 0), RGB(1, 1, 1));
}

TEST(BlitTest, MonochromeConversions) {
  // A monochrome bitmap from bits: rows padded to 16 bits, set bits white.
  const uint8_t bits[] = {0xA0, 0x00, 0x50, 0x00};
  HBITMAP mono = CreateBitmap(4, 2, 1, 1, bits);
  ASSERT_NE(mono, nullptr);
  BITMAP bm{};
  ASSERT_EQ(GetObject(mono, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmBitsPixel, 1);
  EXPECT_EQ(bm.bmWidthBytes, 2);
  HDC mdc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mdc, mono);
  EXPECT_EQ(Picture(mdc), (Rows{".#.#", "#.#."}));
  // Monochrome to colour: black takes the text colour, white the background.
  MemoryDc colour(4, 2);
  SetTextColor(colour, RGB(255, 0, 0));
  SetBkColor(colour, RGB(0, 0, 255));
  BitBlt(colour, 0, 0, 4, 2, mdc, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(colour, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(colour, 1, 0), RGB(255, 0, 0));
  // Colour to monochrome: the source's background colour becomes white.
  SetBkColor(colour, RGB(255, 0, 0));
  BitBlt(mdc, 0, 0, 4, 2, colour, 0, 0, SRCCOPY);
  // The pixels that were black came out red in the colour bitmap, and red is now its background,
  // so they return as white and the picture is inverted.
  EXPECT_EQ(Picture(mdc), (Rows{"#.#.", ".#.#"}));
  // Pens on a monochrome bitmap draw black or white.
  HPEN light = CreatePen(PS_SOLID, 0, RGB(200, 200, 200));
  SelectObject(mdc, light);
  MoveToEx(mdc, 0, 0, nullptr);
  LineTo(mdc, 4, 0);
  // One bit per pixel cannot hold grey, so the light pen turns to white and wipes the black pixels
  // of the row.
  EXPECT_EQ(Picture(mdc)[0], "....");
  SelectObject(mdc, GetStockObject(BLACK_PEN));
  DeleteObject(light);
  // The bitmap has to leave the DC before either is deleted, so the one selected at first goes
  // back in.
  SelectObject(mdc, old);
  DeleteDC(mdc);
  DeleteObject(mono);
}

TEST(HatchTest, HatchBrushesLeaveGapsByBackgroundMode) {
  MemoryDc dc(16, 8);
  HBRUSH h = CreateHatchBrush(HS_HORIZONTAL, 0);
  SelectObject(dc, GetStockObject(NULL_PEN));
  SelectObject(dc, h);
  SetBkMode(dc, TRANSPARENT);
  // The null pen costs one column and one row, so a box of 17 by 9 is needed to fill all 16 by 8
  // pixels.
  Rectangle(dc, 0, 0, 17, 9);
  Rows pic = Picture(dc);
  EXPECT_EQ(pic[0], std::string(16, '#'));
  EXPECT_EQ(pic[1], std::string(16, '.'));
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(0, 255, 0));
  Rectangle(dc, 0, 0, 17, 9);
  EXPECT_EQ(Picture(dc)[1], std::string(16, 'o'));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(h);
  EXPECT_EQ(CreateHatchBrush(6, 0), nullptr);
}

TEST(MapModeOutputTest, ShapesFollowTheMapping) {
  MemoryDc dc(20, 20);
  // The extents can be set only in a mode that allows it, so the mode comes first. Device
  // coordinates are then 4 times the logical ones plus 2: 0 becomes 2 and 1 becomes 6.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 1, 1, nullptr);
  SetViewportExtEx(dc, 4, 4, nullptr);
  SetViewportOrgEx(dc, 2, 2, nullptr);
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  SelectObject(dc, GetStockObject(NULL_PEN));
  PatBlt(dc, 0, 0, 1, 1, PATCOPY);  // device (2,2)-(6,6)
  EXPECT_EQ(GetPixel(dc, 0, 0), 0u);  // logical (0,0) = device (2,2)
  POINT p{0, 0};
  LPtoDP(dc, &p, 1);
  EXPECT_EQ(p.x, 2);
  SetMapMode(dc, MM_TEXT);
  EXPECT_EQ(Picture(dc)[5].substr(0, 8), "..####..");
  // A pen of width 1 under a scale of 4 is 4 pixels wide.
  MemoryDc w(12, 12);
  SetMapMode(w, MM_ANISOTROPIC);
  SetViewportExtEx(w, 4, 4, nullptr);
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  SelectObject(w, pen);
  MoveToEx(w, 0, 1, nullptr);
  LineTo(w, 2, 1);
  SetMapMode(w, MM_TEXT);
  int black = 0;
  // Column 4 lies halfway along the line, which runs from device x = 0 to 8, so the ends of the
  // pen do not affect the count.
  for (int y = 0; y < 12; ++y) black += GetPixel(w, 4, y) == 0;
  EXPECT_EQ(black, 4);
  SelectObject(w, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}

TEST(PngTest, WindowPictureIsWritten) {
  HWND wnd = qv::gdi::NewWindow(8, 8);
  HDC dc = GetDC(wnd);
  SetPixel(dc, 1, 1, RGB(255, 0, 0));
  std::string path = qvtest::TempDir() + "/w.png";
  ASSERT_TRUE(qv::gdi::SaveWindowPng(wnd, path));
  ASSERT_TRUE(qv::gdi::SavePng(dc, path + "2"));
  std::string bytes = qvtest::ReadFile(path);
  ASSERT_GT(bytes.size(), 8u);
  // A PNG signature is eight bytes long, and the letters stand in its second to fourth bytes.
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  // The window and its DC share the same pixels, so both ways of saving must give identical files.
  EXPECT_EQ(bytes, qvtest::ReadFile(path + "2"));
  EXPECT_FALSE(qv::gdi::SaveWindowPng(wnd, "/nonexistent-folder/x.png"));
  ReleaseDC(wnd, dc);
  qv::gdi::DisposeWindow(wnd);
}

}  // namespace
