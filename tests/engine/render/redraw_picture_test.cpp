// Redrawn pictures against reference PNGs: a drawing with lines, a dashed
// polyline and a filled polygon on two layers, thick pens with round ends
// and joins, centred and pixel patterns.  The references lie in
// reference/ beside this file; with QV_WRITE_REFERENCES set in the
// environment a missing or differing reference is written instead.
#include "draw_fixture.h"

#include <cstdlib>
#include <cstdio>

namespace qv::test {
namespace {

std::string ReferencePath(const std::string& name) {
  return std::string(QV_TEST_SOURCE_DIR) + "/reference/" + name + ".png";
}

// Pixels that differ by more than the tolerance in some channel.
size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance) {
  size_t n = 0;
  for (size_t i = 0; i < a.size(); ++i)
    for (int shift : {0, 8, 16}) {
      const int ca = (a[i] >> shift) & 0xFF, cb = (b[i] >> shift) & 0xFF;
      if (std::abs(ca - cb) > tolerance) {
        ++n;
        break;
      }
    }
  return n;
}

class RedrawPictureTest : public DrawTest {
 protected:
  // Redraws the drawing into a headless window and compares the picture.
  void Compare(const std::string& name, Viewport* v) {
    DrawingRedraw(drawing_, v, nullptr, 1);
    int32_t w = 0, h = 0;
    const std::vector<uint32_t> got = gdi::CopyWindowPixels(v->window, &w, &h);
    int32_t rw = 0, rh = 0;
    const std::string path = ReferencePath(name);
    const std::vector<uint32_t> want = gdi::ReadPng(path, &rw, &rh);
    const bool same_size = rw == w && rh == h && !want.empty();
    // At most 0.2% of the pixels may differ by more than 8 levels.
    const size_t allowed = static_cast<size_t>(w) * h / 500;
    const bool ok = same_size && Differing(got, want, 8) <= allowed;
    if (!ok && std::getenv("QV_WRITE_REFERENCES")) {
      EXPECT_TRUE(gdi::SaveWindowPng(v->window, path));
      return;
    }
    ASSERT_TRUE(same_size) << path;
    EXPECT_LE(Differing(got, want, 8), allowed) << path;
  }
};

TEST_F(RedrawPictureTest, LinesADashedPolylineAndAFilledPolygonOnTwoLayers) {
  const uint16_t fill = Layer("Fill", RGB(0, 160, 0), 1);
  const uint16_t outline = Layer("Outline", RGB(220, 0, 0), 2);
  const int16_t dashed = Style("DASHED", {1.5, -0.75});
  GraphicRecord* polygon =
      NewPolyline({{8, 6}, {32, 8}, {26, 24}, {12, 20}, {8, 6}}, Pen(RGB(0, 90, 0)));
  polygon->layer = fill;
  polygon->text_flags |= 1;
  const int16_t solid = 1;
  const int32_t green = RGB(120, 220, 120);
  GraphicSetBrush(polygon,
                  BrushSetAttributes(0, nullptr, nullptr, &green, nullptr, nullptr, nullptr, &solid));
  GraphicRecord* frame =
      NewPolyline({{2, 2}, {38, 2}, {38, 28}, {2, 28}, {2, 2}}, Pen(MODLX_COLOR_BYLAYER, 0.3f));
  frame->layer = outline;
  GraphicRecord* zigzag =
      NewPolyline({{4, 14}, {10, 26}, {16, 4}, {22, 26}, {28, 4}, {34, 26}, {37, 14}},
                  Pen(RGB(0, 0, 200), 0, 0, dashed));
  zigzag->layer = outline;
  NewPolyline({{4, 4}, {36, 26}}, Pen(MODLX_COLOR_BYLAYER, 0.3f))->layer = fill;
  Compare("two_layers", NewView(400, 300, 96, true));
}

TEST_F(RedrawPictureTest, ThickPensHaveRoundEndsAndJoins) {
  // Device widths of 2, 6 and 12 pixels on a 96 dpi screen.
  const float widths[] = {0.02f, 0.0625f, 0.125f};
  for (int i = 0; i < 3; ++i) {
    const double y = 5 + i * 8;
    NewPolyline({{4, y}, {20, y + 4}, {34, y}}, Pen(RGB(40 * i, 0, 160), widths[i], 2));
  }
  Compare("thick_pens", NewView(400, 300, 96, true));
}

TEST_F(RedrawPictureTest, CentredAndPixelPatterns) {
  const int16_t centred = Style("CENTRE", {2, -0.5, 0.5, -0.5}, 1);
  NewPolyline({{3, 25}, {37, 25}, {37, 5}}, Pen(0, 0, 0, centred));
  NewPolyline({{3, 18}, {30, 10}}, Pen(RGB(0, 0, 255), 0, 0, MODLX_LINESTYLE_PIXEL_DOTTED));
  NewPolyline({{3, 8}, {30, 2}}, Pen(RGB(255, 0, 0), 0, 0, -5));
  Compare("patterns", NewView(400, 300, 96, true));
}

}  // namespace
}  // namespace qv::test
