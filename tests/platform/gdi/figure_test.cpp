// Arcs and chords, paths, pattern brushes and the invalid regions of
// headless windows.
#include <gtest/gtest.h>

#include "gdi_test_util.h"

namespace {

using gditest::MemoryDc;
using gditest::Picture;
using Rows = std::vector<std::string>;

// Counts the characters other than '.', whatever colour they stand for: the rows "......" and
// ".#o#o#" give 5.
int CountInk(const Rows& rows) {
  int n = 0;
  for (const auto& r : rows)
    for (char c : r) n += c != '.';
  return n;
}

TEST(ArcTest, FullArcIsTheEllipseOutline) {
  MemoryDc arc(24, 20), ellipse(24, 20);
  // Ellipse fills its inside with the current brush and Arc does not, so the null brush leaves
  // only the outline to compare.
  SelectObject(ellipse, GetStockObject(NULL_BRUSH));
  Ellipse(ellipse, 2, 3, 22, 17);
  EXPECT_TRUE(Arc(arc, 2, 3, 22, 17, 30, 10, 30, 10));  // start and end on one ray
  EXPECT_EQ(Picture(arc), Picture(ellipse));
}

// The 21 by 21 box has its middle at pixel (10, 10), so the point (20, 10) lies due right of it
// and (10, 0) straight above.
TEST(ArcTest, QuarterRunsCounterClockwiseOnTheDevice) {
  MemoryDc dc(21, 21);
  // From the ray to the right round to the ray upwards: the top right quarter.
  Arc(dc, 0, 0, 21, 21, 20, 10, 10, 0);
  Rows pic = Picture(dc);
  // Without a least amount of ink the loop below would also pass on an empty picture.
  EXPECT_GT(CountInk(pic), 10);
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 21; ++x)
      if (pic[static_cast<size_t>(y)][static_cast<size_t>(x)] != '.') {
        // The quarter has x from 10 and y up to 10; one pixel of slack is allowed on either side
        // of the middle.
        EXPECT_GE(x, 9) << x << "," << y;
        EXPECT_LE(y, 11) << x << "," << y;
      }
  EXPECT_EQ(GetPixel(dc, 20, 10), 0u);  // the arc reaches both rays
  EXPECT_EQ(GetPixel(dc, 10, 0), 0u);
}

TEST(ArcTest, ChordFillsTheSegment) {
  MemoryDc dc(21, 21);
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  // Left ray to right ray, counter-clockwise: the lower half.
  Chord(dc, 0, 0, 21, 21, 0, 10, 20, 10);
  EXPECT_EQ(GetPixel(dc, 10, 15), 0u);
  EXPECT_EQ(GetPixel(dc, 10, 5), RGB(255, 255, 255));
  EXPECT_EQ(Picture(dc)[10], std::string(21, '#'));  // the closing line
}

// The same four points are drawn directly and through a path, first stroked as an open line, then
// filled as a polygon, and the pictures must be equal.
TEST(PathTest, StrokeAndFillMatchTheDirectCalls) {
  POINT pts[] = {{1, 1}, {14, 3}, {8, 12}, {2, 9}};
  MemoryDc direct(16, 14), path(16, 14);
  Polyline(direct, pts, 4);
  EXPECT_TRUE(BeginPath(path));
  MoveToEx(path, 1, 1, nullptr);
  LineTo(path, 14, 3);
  LineTo(path, 8, 12);
  LineTo(path, 2, 9);
  EXPECT_EQ(CountInk(Picture(path)), 0);  // nothing drawn inside the bracket
  EXPECT_FALSE(StrokePath(path));         // the path is not ended yet
  EXPECT_TRUE(EndPath(path));
  EXPECT_TRUE(StrokePath(path));
  EXPECT_EQ(Picture(path), Picture(direct));
  EXPECT_FALSE(StrokePath(path));  // used up

  MemoryDc poly(16, 14), filled(16, 14);
  for (HDC dc : {poly.dc(), filled.dc()}) {
    // Polygon outlines with the current pen but FillPath does not stroke; the null pen takes the
    // outline away so that the two fills can be compared.
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
  }
  Polygon(poly, pts, 4);
  BeginPath(filled);
  Polygon(filled, pts, 4);
  EndPath(filled);
  EXPECT_TRUE(FillPath(filled));
  EXPECT_EQ(Picture(filled), Picture(poly));

  MemoryDc aborted(8, 8);
  BeginPath(aborted);
  Rectangle(aborted, 0, 0, 5, 5);
  // Aborting drops both the bracket and what was collected in it, so EndPath finds nothing open
  // and the rectangle never reaches the pixels.
  EXPECT_TRUE(AbortPath(aborted));
  EXPECT_FALSE(EndPath(aborted));
  EXPECT_FALSE(StrokeAndFillPath(aborted));
  EXPECT_EQ(CountInk(Picture(aborted)), 0);
}

TEST(PathTest, XorStrokeTwiceRestores) {
  MemoryDc dc(30, 30);
  // A pixel of its own colour makes the restoring more than a return to one uniform background.
  SetPixel(dc, 5, 5, RGB(1, 2, 3));
  auto before = qv::gdi::CopyPixels(dc);
  HPEN wide = CreatePen(PS_SOLID, 4, RGB(0, 128, 255));
  SelectObject(dc, wide);
  SelectObject(dc, GetStockObject(GRAY_BRUSH));
  SetROP2(dc, R2_XORPEN);
  for (int i = 0; i < 2; ++i) {
    // Painting uses the path up, so each pass builds it anew. The second XOR undoes the first only
    // if both passes touch the same pixels the same number of times.
    BeginPath(dc);
    Ellipse(dc, 2, 2, 20, 25);
    MoveToEx(dc, 0, 29, nullptr);
    LineTo(dc, 29, 0);
    Arc(dc, 5, 5, 28, 28, 28, 5, 5, 28);
    EndPath(dc);
    StrokeAndFillPath(dc);
    if (i == 0) {
      // Guards against passing because nothing was drawn at all.
      EXPECT_NE(qv::gdi::CopyPixels(dc), before);
    }
  }
  EXPECT_EQ(qv::gdi::CopyPixels(dc), before);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(wide);
}

TEST(PatternBrushTest, RepeatsFromTheDeviceOrigin) {
  const uint32_t bits[] = {0x000000, 0xFF0000, 0xFF0000, 0x000000};  // 2 by 2, 0x00RRGGBB
  HBITMAP bm = CreateBitmap(2, 2, 1, 32, bits);
  HBRUSH brush = CreatePatternBrush(bm);
  ASSERT_NE(brush, nullptr);
  DeleteObject(bm);  // the brush keeps its own copy
  MemoryDc dc(6, 4);
  SelectObject(dc, brush);
  SelectObject(dc, GetStockObject(NULL_PEN));
  // The pattern pixel is the device position modulo 2: (1, 1) takes bits[3], black, shown as '#',
  // and (2, 1) takes bits[2], red, shown as 'o'.
  Rectangle(dc, 1, 1, 7, 5);
  EXPECT_EQ(Picture(dc), (Rows{"......", ".#o#o#", ".o#o#o", ".#o#o#"}));
  EXPECT_EQ(GetPixel(dc, 2, 1), RGB(255, 0, 0));
  // A monochrome pattern paints black in the text colour and white in the
  // background colour.
  const uint8_t mono_bits[] = {0x80, 0, 0x00, 0};  // row 0: white, black
  // Rows of a one-bit bitmap are padded to 16 bits, so two pixels still take two bytes and row 1
  // begins at the third byte.
  HBITMAP mono = CreateBitmap(2, 2, 1, 1, mono_bits);
  HBRUSH mb = CreatePatternBrush(mono);
  SelectObject(dc, mb);
  SetTextColor(dc, RGB(0, 0, 255));
  SetBkColor(dc, RGB(0, 255, 0));
  PatBlt(dc, 0, 0, 2, 1, PATCOPY);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 255));
  // The pattern brush must leave the DC before it is deleted.
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(brush);
  DeleteObject(mb);
  DeleteObject(mono);
  EXPECT_EQ(CreatePatternBrush(nullptr), nullptr);
}

TEST(InvalidRegionTest, InvalidateValidateAndErase) {
  HWND wnd = qv::gdi::NewWindow(100, 50);
  // Recording has to be on before the first call for the list compared at the end to be complete.
  qv::gdi::SetWindowRecording(wnd, TRUE);
  RECT r{};
  EXPECT_FALSE(GetUpdateRect(wnd, &r, FALSE));
  RECT a{10, 10, 20, 20}, b{30, 5, 40, 15};
  EXPECT_TRUE(InvalidateRect(wnd, &a, FALSE));
  // The erase flag is still off after a request without erase; the next request sets it for the
  // whole update region.
  EXPECT_FALSE(qv::gdi::WindowUpdateErase(wnd));
  EXPECT_TRUE(InvalidateRect(wnd, &b, TRUE));
  EXPECT_TRUE(qv::gdi::WindowUpdateErase(wnd));
  EXPECT_TRUE(GetUpdateRect(wnd, &r, FALSE));
  // The update rectangle bounds both areas: left is min(10, 30), top min(10, 5) and right max(20,
  // 40).
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 5);
  EXPECT_EQ(r.right, 40);
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  // Two separate rectangles make a complex region; once the first is validated only the second is
  // left, a simple one.
  EXPECT_EQ(GetUpdateRgn(wnd, rgn, FALSE), COMPLEXREGION);
  EXPECT_TRUE(ValidateRect(wnd, &a));
  EXPECT_EQ(GetUpdateRgn(wnd, rgn, FALSE), SIMPLEREGION);
  EXPECT_TRUE(ValidateRect(wnd, nullptr));
  EXPECT_FALSE(GetUpdateRect(wnd, &r, FALSE));
  EXPECT_FALSE(qv::gdi::WindowUpdateErase(wnd));
  // A null rectangle is the whole client area; parts outside are dropped.
  RECT outside{-50, -50, 500, 10};
  InvalidateRect(wnd, &outside, FALSE);
  GetUpdateRect(wnd, &r, FALSE);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 100);
  EXPECT_EQ(r.bottom, 10);
  InvalidateRect(wnd, nullptr, FALSE);
  GetUpdateRect(wnd, &r, FALSE);
  EXPECT_EQ(r.bottom, 50);
  // Calls are logged with the arguments as passed, not as clipped: -50 and 500 stay. A null
  // rectangle is written as a single 0, the last number of an InvalidateRect is its erase flag,
  // and the queries do not appear.
  EXPECT_EQ(qv::gdi::WindowRecordedCalls(wnd),
            (std::vector<std::string>{"InvalidateRect 10 10 20 20 0", "InvalidateRect 30 5 40 15 1",
                                      "ValidateRect 10 10 20 20", "ValidateRect 0",
                                      "InvalidateRect -50 -50 500 10 0", "InvalidateRect 0 0"}));
  EXPECT_FALSE(InvalidateRect(reinterpret_cast<HWND>(0x4321), nullptr, FALSE));
  DeleteObject(rgn);
  qv::gdi::DisposeWindow(wnd);
}

}  // namespace

namespace {

// The coordinates span nearly the whole 32-bit range, where a width such as INT32_MAX - INT32_MIN
// no longer fits an int. The calls must come back, and the pixel at (8, 8), inside the huge filled
// figures, must be black.
TEST(FigureHostileTest, HugeArcsAndPathsAreCut) {
  MemoryDc dc(16, 16);
  HPEN wide = CreatePen(PS_SOLID, 3, 0);
  HPEN dash = CreatePen(PS_DASH, 0, 0);
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  for (HPEN pen : {wide, dash}) {
    SelectObject(dc, pen);
    Arc(dc, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0, 0, 5, INT32_MAX);
    Chord(dc, -2000000000, -2000000000, 2000000000, 2000000000, -1, 0, 1, 0);
    BeginPath(dc);
    MoveToEx(dc, INT32_MIN, 0, nullptr);
    LineTo(dc, INT32_MAX, 8);
    Ellipse(dc, -2000000000, -2000000000, 2000000000, 2000000000);
    EndPath(dc);
    StrokeAndFillPath(dc);
  }
  EXPECT_EQ(GetPixel(dc, 8, 8), 0u);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(wide);
  DeleteObject(dash);
}

}  // namespace
