// One-pixel lines against a reference walker written here from GDI's rule:
// pixel k (0 <= k < n, n = max(|dx|, |dy|)) of a line lies k steps along
// the major axis from the start, its minor coordinate k * minor / n rounded
// to the nearest pixel with halves away from the start.  The reference
// evaluates that formula for each major coordinate inside the clip, so it
// copes with lines of billions of pixels.  Also the dash patterns of
// cosmetic styled pens along polylines, and exclusive-or lines drawn twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "gdi_test_util.h"

namespace {

using gditest::MemoryDc;

constexpr int kW = 24, kH = 20;
using Wide = __int128;

struct Seg {
  int x0, y0, x1, y1;
};

int64_t FloorDiv(Wide a, Wide b) {
  Wide q = a / b;
  if (a % b != 0 && a < 0) --q;
  return static_cast<int64_t>(q);
}

// The pixels of one line by the rule, each with its index along the line.
template <class F>
void ReferenceLine(const Seg& s, const RECT& box, F plot) {
  const int64_t dx = int64_t{s.x1} - s.x0, dy = int64_t{s.y1} - s.y0;
  const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const int64_t n = std::max(adx, ady);
  if (n == 0) return;
  const bool xmajor = adx >= ady;
  const int64_t major0 = xmajor ? s.x0 : s.y0, minor0 = xmajor ? s.y0 : s.x0;
  const int64_t step = (xmajor ? dx : dy) < 0 ? -1 : 1, mstep = (xmajor ? dy : dx) < 0 ? -1 : 1;
  const int64_t a = xmajor ? ady : adx;
  const int64_t lo = xmajor ? box.left : box.top, hi = xmajor ? box.right : box.bottom;
  for (int64_t m = lo; m < hi; ++m) {
    const int64_t k = (m - major0) * step;
    if (k < 0 || k >= n) continue;
    const int64_t minor = minor0 + mstep * FloorDiv(Wide{2} * k * a + n, Wide{2} * n);
    const int64_t x = xmajor ? m : minor, y = xmajor ? minor : m;
    if (x >= box.left && x < box.right && y >= box.top && y < box.bottom) plot(x, y, k);
  }
}

using Buffer = std::vector<std::string>;

Buffer White() { return Buffer(kH, std::string(kW, '.')); }

bool InRects(const std::vector<RECT>& rects, int64_t x, int64_t y) {
  for (const RECT& r : rects)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

RECT BoundsOf(const std::vector<RECT>& rects) {
  RECT b = rects[0];
  for (const RECT& r : rects)
    b = RECT{std::min(b.left, r.left), std::min(b.top, r.top), std::max(b.right, r.right),
             std::max(b.bottom, r.bottom)};
  return b;
}

// Selects the clip rectangles (none: the whole buffer).
void Clip(HDC dc, const std::vector<RECT>& rects) {
  HRGN all = CreateRectRgn(0, 0, 0, 0);
  for (const RECT& r : rects) {
    HRGN one = CreateRectRgnIndirect(&r);
    CombineRgn(all, all, one, RGN_OR);
    DeleteObject(one);
  }
  SelectClipRgn(dc, rects.empty() ? nullptr : all);
  DeleteObject(all);
}

std::vector<Seg> Table() {
  std::vector<Seg> t;
  // Lengths 0, 1 and 2 in all eight directions, and the octant edges.
  for (int len : {0, 1, 2, 7})
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) t.push_back({10, 9, 10 + dx * len, 9 + dy * len});
  // Every octant, shallow and steep, both halves of a rounding tie.
  const int d[][2] = {{9, 2}, {2, 9}, {-9, 2}, {-2, 9}, {9, -2}, {2, -9}, {-9, -2}, {-2, -9},
                      {8, 3}, {3, 8}, {-8, 3}, {-3, -8}, {6, 3}, {-6, -3}, {3, -6}, {-3, 6},
                      {13, 1}, {1, 13}, {-13, -1}, {-1, -13}};
  for (const auto& v : d) t.push_back({11, 10, 11 + v[0], 10 + v[1]});
  // Horizontal, vertical and diagonal through the whole buffer and beyond.
  t.push_back({-5, 4, 30, 4});
  t.push_back({30, 15, -5, 15});
  t.push_back({7, -3, 7, 25});
  t.push_back({16, 25, 16, -3});
  t.push_back({-4, -4, 28, 28});
  t.push_back({28, -4, -4, 28});
  // Partly and wholly outside the clip box.
  t.push_back({-30, -2, 40, 23});
  t.push_back({40, 1, -30, 18});
  t.push_back({-10, -10, -1, -1});
  t.push_back({25, 0, 40, 19});
  t.push_back({0, 25, 23, 40});
  t.push_back({-40, 30, 60, -15});
  t.push_back({3, -50, 20, 70});
  // Near the 32-bit limits: lines of up to 2^32 - 1 pixels.
  t.push_back({INT_MIN, INT_MIN, INT_MAX, INT_MAX});
  t.push_back({INT_MAX, INT_MAX, INT_MIN, INT_MIN});
  t.push_back({INT_MIN, 7, INT_MAX, 12});
  t.push_back({INT_MAX, 3, INT_MIN, 17});
  t.push_back({5, INT_MIN, 9, INT_MAX});
  t.push_back({18, INT_MAX, 2, INT_MIN});
  t.push_back({INT_MIN, INT_MAX, INT_MAX, INT_MIN});
  t.push_back({INT_MAX, 10, 0, 10});
  t.push_back({0, 0, INT_MAX, INT_MAX / 2});
  t.push_back({-1000000007, -999999991, 1000000009, 1000000003});
  t.push_back({INT_MIN + 5, 9, 12, 11});
  t.push_back({INT_MIN, INT_MIN, INT_MIN + 3, INT_MIN + 3});
  // Random lines around and across the buffer.
  std::mt19937 random(25);
  std::uniform_int_distribution<int> near(-30, 54), far(-200000, 200000);
  for (int i = 0; i < 400; ++i) t.push_back({near(random), near(random), near(random), near(random)});
  for (int i = 0; i < 100; ++i) t.push_back({far(random), near(random), far(random), near(random)});
  for (int i = 0; i < 100; ++i) t.push_back({near(random), far(random), near(random), far(random)});
  return t;
}

std::string Name(const Seg& s) {
  return "(" + std::to_string(s.x0) + "," + std::to_string(s.y0) + ")-(" + std::to_string(s.x1) + "," +
         std::to_string(s.y1) + ")";
}

// Each line of the table on a white buffer, once per clip, against the
// reference.
TEST(LineStepperTest, PixelsEqualTheReferenceWalkerInEveryClip) {
  const std::vector<std::vector<RECT>> clips = {
      {}, {{3, 2, 21, 17}}, {{0, 0, 9, 20}, {14, 5, 24, 12}}, {{-100, -100, 100, 100}}, {{30, 30, 40, 40}}};
  const std::vector<Seg> table = Table();
  MemoryDc dc(kW, kH);
  for (const auto& rects : clips) {
    Clip(dc, rects);
    const std::vector<RECT> effective = rects.empty() ? std::vector<RECT>{{0, 0, kW, kH}} : rects;
    RECT box = BoundsOf(effective);
    box = RECT{std::max<LONG>(box.left, 0), std::max<LONG>(box.top, 0), std::min<LONG>(box.right, kW),
               std::min<LONG>(box.bottom, kH)};
    for (const Seg& s : table) {
      Clip(dc, {});
      PatBlt(dc, 0, 0, kW, kH, WHITENESS);
      Clip(dc, rects);
      MoveToEx(dc, s.x0, s.y0, nullptr);
      LineTo(dc, s.x1, s.y1);
      Buffer want = White();
      if (box.left < box.right && box.top < box.bottom)
        ReferenceLine(s, box, [&](int64_t x, int64_t y, int64_t) {
          if (InRects(effective, x, y)) want[static_cast<size_t>(y)][static_cast<size_t>(x)] = '#';
        });
      ASSERT_EQ(gditest::Picture(dc), want) << Name(s) << " clip " << rects.size();
    }
  }
  Clip(dc, {});
}

// LineDDA walks the same pixels, unclipped.
TEST(LineStepperTest, LineDdaCallsBackThePixelsOfTheRule) {
  struct Got {
    std::vector<std::pair<int, int>> pts;
  };
  auto proc = [](int x, int y, LPARAM data) { reinterpret_cast<Got*>(data)->pts.push_back({x, y}); };
  for (const Seg& s : Table()) {
    if (std::abs(int64_t{s.x1} - s.x0) > 150 || std::abs(int64_t{s.y1} - s.y0) > 150) continue;
    const RECT all{std::min(s.x0, s.x1), std::min(s.y0, s.y1), std::max(s.x0, s.x1) + 1,
                   std::max(s.y0, s.y1) + 1};
    Got got;
    EXPECT_TRUE(LineDDA(s.x0, s.y0, s.x1, s.y1, proc, reinterpret_cast<LPARAM>(&got)));
    std::vector<std::pair<int, int>> want;
    ReferenceLine(s, all, [&](int64_t x, int64_t y, int64_t k) {
      want.resize(std::max<size_t>(want.size(), static_cast<size_t>(k) + 1));
      want[static_cast<size_t>(k)] = {static_cast<int>(x), static_cast<int>(y)};
    });
    EXPECT_EQ(got.pts, want) << Name(s);
  }
}

// The dash patterns of the cosmetic styles, in pixels on and off.
bool DashOn(int style, int64_t k) {
  static const std::vector<std::vector<int>> kPatterns = {
      {}, {18, 6}, {3, 3}, {9, 6, 3, 6}, {9, 3, 3, 3, 3, 3}};
  const std::vector<int>& p = kPatterns[static_cast<size_t>(style)];
  int period = 0;
  for (int l : p) period += l;
  int64_t pos = k % period;
  for (size_t i = 0; i < p.size(); ++i) {
    if (pos < p[i]) return i % 2 == 0;
    pos -= p[i];
  }
  return true;
}

// A polyline's pattern runs on from segment to segment: pixel k of a
// segment is pixel (length of the segments before) + k of the pattern,
// also where the clip cuts a segment's start off.
TEST(LineStepperTest, DashPatternsRunOnAcrossTheSegmentsOfAPolyline) {
  const std::vector<std::vector<POINT>> polylines = {
      {{-7, 2}, {22, 2}, {22, 17}, {1, 17}, {1, 5}, {20, 14}},
      {{0, 19}, {12, 0}, {12, 0}, {23, 19}, {-30, 10}},
      {{5, -40}, {5, 40}, {6, 40}, {18, -3}, {2, 11}, {23, 11}}};
  const std::vector<std::vector<RECT>> clips = {{}, {{2, 1, 20, 18}}, {{0, 0, 10, 20}, {13, 3, 24, 16}}};
  for (int style : {PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT}) {
    for (int mode : {TRANSPARENT, OPAQUE}) {
      for (const auto& rects : clips) {
        for (const auto& pts : polylines) {
          MemoryDc dc(kW, kH);
          HPEN pen = CreatePen(style, 1, RGB(0, 0, 0));
          HGDIOBJ old = SelectObject(dc, pen);
          SetBkMode(dc, mode);
          SetBkColor(dc, RGB(255, 0, 0));
          Clip(dc, rects);
          Polyline(dc, pts.data(), static_cast<int>(pts.size()));
          const std::vector<RECT> effective = rects.empty() ? std::vector<RECT>{{0, 0, kW, kH}} : rects;
          Buffer want = White();
          int64_t phase = 0;
          for (size_t i = 0; i + 1 < pts.size(); ++i) {
            const Seg s{pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y};
            ReferenceLine(s, RECT{0, 0, kW, kH}, [&](int64_t x, int64_t y, int64_t k) {
              if (!InRects(effective, x, y)) return;
              char& c = want[static_cast<size_t>(y)][static_cast<size_t>(x)];
              if (DashOn(style, phase + k)) c = '#';
              else if (mode == OPAQUE) c = 'o';
            });
            phase += std::max(std::abs(s.x1 - s.x0), std::abs(s.y1 - s.y0));
          }
          EXPECT_EQ(gditest::Picture(dc), want) << "style " << style << " mode " << mode << " clip "
                                                << rects.size() << " first point " << pts[0].x;
          SelectObject(dc, old);
          DeleteObject(pen);
        }
      }
    }
  }
}

// Exclusive-or lines drawn twice leave the buffer as it was: crossing
// segments toggle their shared pixels twice each time, dashes and gaps
// alike, inside simple and complex clips.
TEST(LineStepperTest, ExclusiveOrLinesDrawnTwiceRestoreTheBuffer) {
  MemoryDc dc(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) SetPixel(dc, x, y, RGB(x * 41 % 256, y * 59 % 256, (x ^ y) * 13 % 256));
  const std::vector<uint32_t> before = qv::gdi::CopyPixels(dc);
  const POINT star[] = {{2, 18}, {12, -5}, {22, 18}, {-3, 6}, {30, 6}, {2, 18}};
  const std::vector<std::vector<RECT>> clips = {{}, {{1, 1, 20, 19}}, {{0, 0, 8, 20}, {11, 2, 24, 17}}};
  for (int rop : {R2_XORPEN, R2_NOTXORPEN, R2_NOT}) {
    for (int style : {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOTDOT}) {
      for (const auto& rects : clips) {
        HPEN pen = CreatePen(style, 0, RGB(0x35, 0xC0, 0x7E));
        HGDIOBJ old = SelectObject(dc, pen);
        SetROP2(dc, rop);
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, RGB(0x0F, 0x55, 0xF0));
        Clip(dc, rects);
        auto draw = [&] {
          Polyline(dc, star, 6);
          MoveToEx(dc, INT_MIN, INT_MIN, nullptr);
          LineTo(dc, INT_MAX, INT_MAX);
          LineTo(dc, 3, 3);
        };
        draw();
        EXPECT_NE(qv::gdi::CopyPixels(dc), before) << rop << " " << style << " " << rects.size();
        draw();
        EXPECT_EQ(qv::gdi::CopyPixels(dc), before) << rop << " " << style << " " << rects.size();
        Clip(dc, {});
        SetROP2(dc, R2_COPYPEN);
        SelectObject(dc, old);
        DeleteObject(pen);
      }
    }
  }
}

}  // namespace

namespace {

// PolyPolyline draws what its polylines draw one by one, each starting its
// own dash pattern; a part of fewer than two points fails the call.
TEST(PolyPolylineTest, DrawsEachPartAsItsOwnPolyline) {
  const POINT pts[] = {{1, 1}, {22, 1}, {22, 18}, {-3, 9}, {30, 12}, {4, 19}, {4, 2}, {15, 15}};
  const DWORD counts[] = {3, 2, 3};
  for (int style : {PS_SOLID, PS_DASH, PS_DASHDOTDOT}) {
    MemoryDc one(kW, kH), parts(kW, kH);
    HPEN pen = CreatePen(style, 0, RGB(0, 0, 0));
    for (HDC dc : {one.dc(), parts.dc()}) {
      SelectObject(dc, pen);
      SetROP2(dc, R2_NOTXORPEN);
    }
    EXPECT_TRUE(PolyPolyline(one, pts, counts, 3));
    const POINT* part = pts;
    for (DWORD c : counts) {
      Polyline(parts, part, static_cast<int>(c));
      part += c;
    }
    EXPECT_EQ(gditest::Picture(one), gditest::Picture(parts)) << style;
    for (HDC dc : {one.dc(), parts.dc()}) SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
  }
  MemoryDc dc(4, 4);
  const DWORD short_part[] = {3, 1};
  EXPECT_FALSE(PolyPolyline(dc, pts, short_part, 2));
  EXPECT_FALSE(PolyPolyline(dc, pts, counts, 0));
  EXPECT_FALSE(PolyPolyline(dc, nullptr, counts, 1));
  EXPECT_EQ(gditest::Picture(dc), (std::vector<std::string>{"....", "....", "....", "...."}));
}

TEST(PolyPolylineTest, TheRecordingDcLogsItsParts) {
  HDC rec = qv::gdi::CreateRecordingDC(8, 8);
  const POINT pts[] = {{0, 0}, {5, 5}, {1, 6}, {6, 1}, {7, 7}};
  const DWORD counts[] = {2, 3};
  EXPECT_TRUE(PolyPolyline(rec, pts, counts, 2));
  ASSERT_FALSE(qv::gdi::RecordedCalls(rec).empty());
  EXPECT_EQ(qv::gdi::RecordedCalls(rec).back(), "PolyPolyline 2 | 2 (0,0) (5,5) | 3 (1,6) (6,1) (7,7)");
  DeleteDC(rec);
}

}  // namespace
