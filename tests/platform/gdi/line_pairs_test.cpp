// qv::gdi::PolylinePairs against one Polyline call per pair: the same pixels
// for every kind of pen, raster operation, clip and mapping, and the same
// log on a recording DC.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gdi/lines.h"
#include "gdi_test_util.h"

namespace {

using gditest::MemoryDc;

constexpr int kW = 40, kH = 30;

// Pairs that cross each other (so that exclusive-or pixels are toggled
// twice), of length 0 and 1, partly and wholly outside the buffer.
const std::vector<POINT>& Pairs() {
  // Points are read two by two: elements 2i and 2i + 1 are the ends of pair i, so the count must
  // stay even. These 24 points make 12 pairs.
  static const std::vector<POINT> pts = {
      {1, 1},   {38, 28}, {38, 1},  {1, 28},  {5, 5},   {5, 5},   {7, 9},    {8, 9},
      {-10, 3}, {50, 20}, {20, -5}, {22, 60}, {-9, -9}, {-2, -1}, {45, 2},   {60, 29},
      {3, 20},  {30, 20}, {12, 2},  {12, 27}, {0, 0},   {39, 0},  {-70, 40}, {90, -30},
  };
  return pts;
}

struct PenCase {
  int style, width;
};

// Gives a DC the state of one case; both DCs of a comparison must go through it with the same
// arguments. A clip of 0 leaves the DC unclipped. The background colour shows in the gaps of the
// dashed pens, since a new DC's background mode is OPAQUE.
void PrepareDc(HDC dc, HPEN pen, int rop, int clip, bool mapped) {
  SelectObject(dc, pen);
  SetROP2(dc, rop);
  SetBkColor(dc, RGB(0, 0, 255));
  if (clip == 1) {
    HRGN r = CreateRectRgn(4, 3, 33, 25);
    SelectClipRgn(dc, r);
    // SelectClipRgn copies the region, so the handle can be deleted at once.
    DeleteObject(r);
  } else if (clip == 2) {
    HRGN all = CreateRectRgn(2, 2, 15, 12);
    // Disjoint from the first rectangle, so the union is a region of two parts that no single box
    // describes.
    HRGN two = CreateRectRgn(20, 14, 38, 27);
    CombineRgn(all, all, two, RGN_OR);
    SelectClipRgn(dc, all);
    DeleteObject(two);
    DeleteObject(all);
  }
  // Clip regions are in device units, so the shift moves the lines but not the clip: (1,1)-(38,28)
  // lands on (4,-1)-(41,26).
  if (mapped) SetViewportOrgEx(dc, 3, -2, nullptr);
}

TEST(PolylinePairsTest, DrawsWhatOnePolylinePerPairDraws) {
  const std::vector<POINT>& pts = Pairs();
  const size_t pairs = pts.size() / 2;
  const PenCase pens[] = {{PS_SOLID, 0}, {PS_DOT, 0}, {PS_DASHDOT, 1}, {PS_SOLID, 3}, {PS_NULL, 0}};
  const int rops[] = {R2_COPYPEN, R2_XORPEN, R2_NOTXORPEN, R2_MERGEPEN, R2_NOT};
  for (const PenCase& pc : pens)
    for (int rop : rops)
      for (int clip : {0, 1, 2})
        for (bool mapped : {false, true}) {
          MemoryDc together(kW, kH), apart(kW, kH);
          // A pattern underneath, so that the raster operations show.
          for (HDC dc : {together.dc(), apart.dc()})
            for (int y = 0; y < kH; y += 3) {
              // Painted before PrepareDc, while no clip or origin shift is set, so rows 0, 3, ...
              // 27 are filled over their full width.
              RECT r{0, y, kW, y + 1};
              HBRUSH b = CreateSolidBrush(RGB(200, 30, 90));
              FillRect(dc, &r, b);
              DeleteObject(b);
            }
          HPEN pen = CreatePen(pc.style, pc.width, RGB(10, 140, 60));
          PrepareDc(together.dc(), pen, rop, clip, mapped);
          PrepareDc(apart.dc(), pen, rop, clip, mapped);
          EXPECT_TRUE(qv::gdi::PolylinePairs(together.dc(), pts.data(), pairs));
          // A separate call per pair starts the dash pattern afresh each time. For i = 3 it reads
          // points 6 and 7, the line (7,9)-(8,9).
          for (size_t i = 0; i < pairs; ++i) Polyline(apart.dc(), pts.data() + 2 * i, 2);
          EXPECT_EQ(qv::gdi::CopyPixels(together.dc()), qv::gdi::CopyPixels(apart.dc()))
              << "style " << pc.style << " width " << pc.width << " rop " << rop << " clip " << clip
              << " mapped " << mapped;
          // The pen has to be out of both DCs before DeleteObject can free it.
          for (HDC dc : {together.dc(), apart.dc()}) SelectObject(dc, GetStockObject(BLACK_PEN));
          DeleteObject(pen);
        }
}

TEST(PolylinePairsTest, ARecordingDcLogsOnePolylinePerPair) {
  const POINT pts[] = {{0, 0}, {5, 5}, {1, 6}, {6, 1}};
  HDC together = qv::gdi::CreateRecordingDC(8, 8), apart = qv::gdi::CreateRecordingDC(8, 8);
  EXPECT_TRUE(qv::gdi::PolylinePairs(together, pts, 2));
  Polyline(apart, pts, 2);
  Polyline(apart, pts + 2, 2);
  EXPECT_EQ(qv::gdi::RecordedCalls(together), qv::gdi::RecordedCalls(apart));
  // Equal logs could both be wrong, so the text of the last entry is pinned too: the second pair,
  // pts[2] and pts[3].
  EXPECT_EQ(qv::gdi::RecordedCalls(together).back(), "Polyline 2 (1,6) (6,1)");
  DeleteDC(together);
  DeleteDC(apart);
}

TEST(PolylinePairsTest, NothingToDrawFails) {
  MemoryDc dc(4, 4);
  const POINT pts[] = {{0, 0}, {3, 3}};
  EXPECT_FALSE(qv::gdi::PolylinePairs(dc.dc(), nullptr, 1));
  EXPECT_FALSE(qv::gdi::PolylinePairs(dc.dc(), pts, 0));
  EXPECT_FALSE(qv::gdi::PolylinePairs(nullptr, pts, 1));
  // A drawn pts line would have blackened part of the diagonal.
  EXPECT_EQ(gditest::Picture(dc.dc()), (std::vector<std::string>{"....", "....", "....", "...."}));
}

}  // namespace
