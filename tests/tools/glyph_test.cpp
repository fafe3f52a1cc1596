// The frame's glyphs in the tool host's view: the hit test per shape, the
// shapes' pixels, hiding XOR and copy glyphs, the fall-back without a glyph
// memory DC, missing DCs and windows, positions outside the view, and the
// logical half-size.
#include <gtest/gtest.h>

#include <memory>

#include "frame.h"
#include "gdi/headless.h"
#include "glyph.h"
#include "toolhost.h"
#include "win/window.h"

namespace tooltest {
namespace {

using namespace qv::tools;

// SetGlyphDCProc takes a plain function without arguments, so the DC it hands out has to live in a
// global, filled in SetUp and cleared in TearDown.
HDC g_memory = nullptr;
void* MemoryDC() { return g_memory; }

class GlyphTest : public testing::Test {
 protected:
  // The host comes first because the memory DC is made compatible with its view window. The
  // previous proc is read before it is replaced, so that TearDown can put it back.
  void SetUp() override {
    host = std::make_unique<qv::toolhost::ToolHost>();
    previous_ = GetGlyphDCProc();
    HDC dc = GetDC(host->view_window);
    g_memory = CreateCompatibleDC(dc);
    ReleaseDC(host->view_window, dc);
    SetGlyphDCProc(MemoryDC);
    ViewportAttachDC(host->view);
    // Something under the glyphs to restore.
    HDC view = ViewportGetDC(host->view);
    PatBlt(view, 0, 0, 800, 600, WHITENESS);
    // Vertical lines at x = 380, 383 ... 419 run through the area around device (400, 300). With
    // this pattern a restore that is shifted or merely paints white would show up in the pixel
    // comparisons.
    for (int x = 380; x < 420; x += 3) {
      MoveToEx(view, x, 280, nullptr);
      LineTo(view, x, 320);
    }
  }
  // The old proc returns before the DC is deleted, so no glyph can be handed a deleted DC. The
  // host goes last, since the view must still exist to be detached.
  void TearDown() override {
    ViewportDetachDC(host->view);
    SetGlyphDCProc(previous_);
    DeleteDC(g_memory);
    g_memory = nullptr;
    host.reset();
  }
  // A glyph at the view's centre (device 400, 300), shown.
  template <class G = CGlyph>
  std::unique_ptr<G> Shown(int32_t shape, COLORREF colour, int32_t xor_mode, double x = 40, double y = 30) {
    auto g = std::make_unique<G>(shape, colour, xor_mode);
    // The view maps ten pixels to a unit with y upwards from the bottom of 600 rows: (40, 30)
    // becomes (400, 600 - 300) = (400, 300), and (30, 50) becomes (300, 100).
    g->SetPosition(x, y);
    g->UpdateInViewport(host->view);
    return g;
  }
  // Pixels are stored row by row, 800 to a row, with red in the high byte of the three colour
  // bytes.
  uint32_t At(int x, int y) { return host->Pixels()[static_cast<size_t>(y) * 800 + x]; }

  std::unique_ptr<qv::toolhost::ToolHost> host;
  void* (*previous_)() = nullptr;
};

TEST_F(GlyphTest, HitTestPerShape) {
  // Offsets are in device pixels from the centre. Squares take |dx| and |dy| up to p inclusive;
  // diamonds take |dx| + |dy| up to p, so (1, p - 1) hits and (1, p) misses; circles reach p + 1
  // on the axis but not (p + 1, 1). Plus, cross and the unknown shapes 0 and 9 miss even at their
  // centre.
  const int32_t p = GripHalfSizePixels();
  struct Case {
    int32_t shape, dx, dy, hit;
  } cases[] = {
      {kGlyphPlus, 0, 0, 0},          {kGlyphCross, 0, 0, 0},       {0, 0, 0, 0},
      {9, 0, 0, 0},                   {kGlyphFilledSquare, p, p, 1}, {kGlyphSquare, -p, p, 1},
      {kGlyphFilledSquare, p + 1, 0, 0}, {kGlyphSquare, 0, -p - 1, 0}, {kGlyphFilledCircle, p, 1, 1},
      {kGlyphCircle, p + 1, 0, 1},    {kGlyphCircle, p + 1, 1, 0},  {kGlyphFilledCircle, 1, p + 1, 0},
      {kGlyphFilledDiamond, p, 0, 1}, {kGlyphDiamond, 1, p - 1, 1}, {kGlyphDiamond, 1, p, 0},
      {kGlyphFilledDiamond, p + 1, 0, 0},
  };
  for (const Case& c : cases) {
    auto g = Shown<CHandleGlyph>(c.shape, 0xFF0000, 1);
    ASSERT_EQ(g->device_x(), 400);
    ASSERT_EQ(g->device_y(), 300);
    EXPECT_EQ(g->HitTest(400 + c.dx, 300 + c.dy), c.hit) << c.shape << " " << c.dx << "," << c.dy;
    g->Hide(0);
  }
}

TEST_F(GlyphTest, HandleNumberAndPointerSizedDatum) {
  CHandleGlyph g(kGlyphFilledSquare, 0, 0);
  g.set_number(7);
  int anchor = 0;
  g.set_datum(reinterpret_cast<intptr_t>(&anchor));
  EXPECT_EQ(g.GetHandleNumber(), 7);
  EXPECT_EQ(reinterpret_cast<int*>(g.datum()), &anchor);
  // The round trip above would lose the upper half of an address if the datum's type were narrower
  // than a pointer.
  static_assert(sizeof(intptr_t) == sizeof(void*));
}

TEST_F(GlyphTest, FilledSquareHasABlackOutlineAndXorGlyphsAreWhite) {
  // A logical half-size of 0 falls back to the pixel size, so the outline is looked for at a real
  // distance from the centre.
  const int32_t h = GripHalfSizeLogical() ? GripHalfSizeLogical() : GripHalfSizePixels();
  auto g = Shown(kGlyphFilledSquare, 0x0000FF, 0, 30, 50);  // device 300, 100, over white
  // COLORREF keeps red in its low byte, the view's pixels keep it in the high one, so 0x0000FF
  // reads back as 0xFF0000.
  EXPECT_EQ(At(300, 100), 0xFF0000u);          // the fill: COLORREF red
  EXPECT_EQ(At(300 - h, 100), 0x000000u);      // the outline
  EXPECT_EQ(At(300 + h, 100), 0xFFFFFFu);      // right edge left out, as GDI fills
  // The white must be back before the next loop, which draws at the same place and counts on a
  // plain white background.
  g->Hide(1);
  // XOR: a white pen on white gives black, whatever the colour.
  for (int32_t shape : {kGlyphPlus, kGlyphCross, kGlyphSquare, kGlyphCircle, kGlyphDiamond}) {
    auto x = Shown(shape, 0x00FF00, 1, 30, 50);
    int black = 0, coloured = 0;
    const std::vector<uint32_t> px = host->Pixels();
    for (int yy = 100 - h; yy <= 100 + h; ++yy)
      for (int xx = 300 - h; xx <= 300 + h; ++xx) {
        const uint32_t c = px[static_cast<size_t>(yy) * 800 + xx];
        black += c == 0;
        // Anything neither black nor white counts as coloured, so a trace of the green passed to
        // Shown would fail the test.
        coloured += c != 0 && c != 0xFFFFFF;
      }
    EXPECT_GT(black, 0) << shape;
    EXPECT_EQ(coloured, 0) << shape;
    x->Hide(1);
  }
}

TEST_F(GlyphTest, HidingRestoresThePixelsExactly) {
  const std::vector<uint32_t> before = host->Pixels();
  // Each round must leave the view as it found it, because the next compares against the same
  // snapshot. The check that the pixels changed while shown keeps a glyph that never draws from
  // passing.
  for (int32_t xor_mode : {1, 0})
    for (int32_t shape = 1; shape <= 8; ++shape) {
      auto g = Shown(shape, 0x00FFFF, xor_mode);
      EXPECT_EQ(g->shown(), 1);
      EXPECT_NE(host->Pixels(), before) << shape << " xor " << xor_mode;
      g->Hide(1);
      EXPECT_EQ(g->shown(), 0);
      EXPECT_EQ(host->Pixels(), before) << shape << " xor " << xor_mode;
    }
  // Moving a shown copy glyph puts the pixels back at the old place.
  auto g = Shown(kGlyphFilledCircle, 0x00FF00, 0);
  // Moving keeps the glyph shown, now at device x 10 * 10 = 100. The comparison after the final
  // Hide covers the old and the new place at once.
  g->SetPosition(10, 10);
  EXPECT_EQ(g->shown(), 1);
  EXPECT_EQ(g->device_x(), 100);
  g->Hide(1);
  EXPECT_EQ(host->Pixels(), before);
}

TEST_F(GlyphTest, WithoutAGlyphDCNothingIsSavedAndHidingInvalidates) {
  SetGlyphDCProc(nullptr);
  // Empties the update region first, so that a pending rectangle found later can only come from
  // the glyph. Showing it must add none; hiding it must.
  ValidateRect(host->view_window, nullptr);
  auto g = Shown(kGlyphFilledSquare, 0xFF0000, 0);
  // Taken while the glyph is shown, to compare with the invalidated rectangle after hiding.
  const RECT grip = g->GripRect();
  RECT pending{};
  EXPECT_FALSE(GetUpdateRect(host->view_window, &pending, FALSE));
  g->Hide(0);
  ASSERT_TRUE(GetUpdateRect(host->view_window, &pending, FALSE));
  EXPECT_EQ(pending.left, grip.left);
  EXPECT_EQ(pending.top, grip.top);
  EXPECT_EQ(g->shown(), 0);
  ValidateRect(host->view_window, nullptr);
}

TEST_F(GlyphTest, NoDCOrAGoneWindowDrawsSavesAndRestoresNothing) {
  const std::vector<uint32_t> before = host->Pixels();
  CGlyph g(kGlyphFilledSquare, 0xFF0000, 0);
  g.SetPosition(40, 30);
  g.Draw(host->view_window, nullptr);
  EXPECT_EQ(g.shown(), 0);
  EXPECT_EQ(host->Pixels(), before);
  // A window that is gone.
  HWND gone = qv::gdi::NewWindow(100, 100);
  // The DC is obtained while the window still exists, so Draw gets a non-null DC and has to notice
  // the missing window itself.
  HDC dc = GetDC(gone);
  qv::gdi::DisposeWindow(gone);
  g.Draw(gone, dc);
  EXPECT_EQ(g.shown(), 0);
  // Shown in a window that then goes: hiding touches nothing.
  HWND other = qv::gdi::NewWindow(100, 100);
  HDC other_dc = GetDC(other);
  g.Draw(other, other_dc);
  ReleaseDC(other, other_dc);
  EXPECT_EQ(g.shown(), 1);
  qv::gdi::DisposeWindow(other);
  // Asks for a restore although the window is gone: the shown state must still be cleared, and the
  // main view must keep its pixels.
  g.Hide(1);
  EXPECT_EQ(g.shown(), 0);
  EXPECT_EQ(host->Pixels(), before);
}

TEST_F(GlyphTest, APositionOutsideTheViewIsNotDrawn) {
  const std::vector<uint32_t> before = host->Pixels();
  // At ten pixels a unit, x = 90 is device 900, beyond the width of 800, and y = -1 is device 610,
  // below the height of 600.
  const double outside[][2] = {{90, 30}, {40, -1}};
  for (const auto& p : outside) {
    auto g = Shown(kGlyphFilledSquare, 0xFF0000, 0, p[0], p[1]);
    EXPECT_EQ(g->shown(), 0) << p[0] << "," << p[1];
  }
  // Too far for device integers: nothing happens.
  auto far = Shown(kGlyphFilledSquare, 0xFF0000, 0, 1e300, 0);
  EXPECT_EQ(far->shown(), 0);
  EXPECT_EQ(host->Pixels(), before);
  // Another viewport's redraw leaves the glyph alone.
  auto g = Shown(kGlyphFilledSquare, 0xFF0000, 0);
  g->UpdateInViewport(host->second_view);
  EXPECT_EQ(g->shown(), 1);
  g->Hide(1);
}

TEST_F(GlyphTest, HalfSizesFromScreenAndExtents) {
  // The pairs sit on both sides of each step: up to 700 wide gives 3, 701 to 1100 gives 4, and
  // 1101 upwards gives 5.
  const int32_t screens[][2] = {{640, 3}, {700, 3}, {701, 4}, {800, 4}, {1100, 4}, {1101, 5}, {1280, 5}};
  for (const auto& s : screens) EXPECT_EQ(GripHalfSizeForScreen(s[0]), s[1]) << s[0];
  struct Case {
    int32_t pixels, window, viewport, logical;
  } cases[] = {{4, 1, 1, 4}, {4, 100000, 50000, 8}, {4, 70000, 140000, 2}, {5, 3, 0, 5}, {3, 65536 * 2, 65536, 6}};
  for (const Case& c : cases)
    EXPECT_EQ(LogicalHalfSize(c.pixels, c.window, c.viewport), c.logical) << c.window << "/" << c.viewport;
}

}  // namespace
}  // namespace tooltest
