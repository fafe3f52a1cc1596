// Image lists: sizes and counts, strips cut into images, mask colours and
// mask bitmaps, icons, colour depths, and drawing plain, transparent and
// blended at 50 % against a table of expected pixels.
#include <gtest/gtest.h>

#include "comctl/imagelist.h"
#include "gdi/headless.h"
#include "gdi/icon.h"

namespace {

// A 32-bit bitmap of w by h whose pixel (x, y) is f(x, y) (0x00RRGGBB).
template <typename F>
HBITMAP MakeBitmap(int w, int h, F f) {
  std::vector<uint32_t> px(static_cast<size_t>(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[static_cast<size_t>(y * w + x)] = f(x, y);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  HDC screen = GetDC(nullptr);
  HBITMAP b = CreateDIBitmap(screen, &bi.bmiHeader, CBM_INIT, px.data(), &bi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  return b;
}

uint32_t Px(HDC dc, int x, int y) {
  int32_t w = 0;
  std::vector<uint32_t> px = qv::gdi::CopyPixels(dc, &w);
  return px[static_cast<size_t>(y * w + x)];
}

class ImageListTest : public ::testing::Test {
 protected:
  void SetUp() override { live_ = qv::comctl::LiveImageLists(); }
  void TearDown() override {
    for (HBITMAP b : bitmaps_) DeleteObject(b);
    EXPECT_EQ(qv::comctl::LiveImageLists(), live_);
  }
  HBITMAP Keep(HBITMAP b) {
    bitmaps_.push_back(b);
    return b;
  }
  std::vector<HBITMAP> bitmaps_;
  size_t live_ = 0;
};

TEST_F(ImageListTest, AStripBecomesImagesAndWhiteIsTheMaskColour) {
  HIMAGELIST l = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 5, 1);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(l), 0);
  // Five images: image i has a black square of side i + 4 on white.
  HBITMAP strip = Keep(MakeBitmap(80, 16, [](int x, int y) -> uint32_t {
    const int i = x / 16, lx = x % 16;
    return (lx < i + 4 && y < i + 4) ? 0x000000u : 0xFFFFFFu;
  }));
  EXPECT_EQ(ImageList_AddMasked(l, strip, RGB(255, 255, 255)), 0);
  EXPECT_EQ(ImageList_GetImageCount(l), 5);
  int cx = 0, cy = 0;
  ASSERT_TRUE(ImageList_GetIconSize(l, &cx, &cy));
  EXPECT_EQ(cx, 16);
  EXPECT_EQ(cy, 16);
  struct Case {
    int image, x, y;
    bool opaque;
  };
  for (const Case& c : {Case{0, 3, 3, true}, Case{0, 4, 4, false}, Case{4, 7, 7, true}, Case{4, 8, 0, false}}) {
    bool op = !c.opaque;
    uint32_t rgb = 1;
    ASSERT_TRUE(qv::comctl::ImagePixel(l, c.image, c.x, c.y, &rgb, &op));
    EXPECT_EQ(op, c.opaque) << c.image << " " << c.x;
    EXPECT_EQ(rgb, 0u);  // masked pixels are kept black
  }
  // The caller's bitmap keeps its white.
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, strip);
  EXPECT_EQ(Px(mem, 10, 10), 0xFFFFFFu);
  SelectObject(mem, old);
  DeleteDC(mem);
  // A second strip appends; a narrow bitmap adds nothing.
  EXPECT_EQ(ImageList_Add(l, strip, nullptr), 5);
  EXPECT_EQ(ImageList_GetImageCount(l), 10);
  EXPECT_EQ(ImageList_Add(l, Keep(MakeBitmap(10, 16, [](int, int) { return 0u; })), nullptr), -1);
  EXPECT_TRUE(ImageList_Remove(l, 0));
  EXPECT_EQ(ImageList_GetImageCount(l), 9);
  EXPECT_TRUE(ImageList_RemoveAll(l));
  EXPECT_EQ(ImageList_GetImageCount(l), 0);
  EXPECT_TRUE(ImageList_Destroy(l));
  EXPECT_FALSE(ImageList_Destroy(l));
}

TEST_F(ImageListTest, DrawBlendsHalfWithTheHighlightColour) {
  // One 4 by 1 image: white, black, red, and a masked pixel.
  HIMAGELIST l = ImageList_Create(4, 1, ILC_COLOR24 | ILC_MASK, 1, 1);
  HBITMAP b = Keep(MakeBitmap(4, 1, [](int x, int) -> uint32_t {
    const uint32_t c[] = {0xFFFFFF, 0x000000, 0xFF0000, 0xFF00FF};
    return c[x];
  }));
  ASSERT_EQ(ImageList_AddMasked(l, b, RGB(255, 0, 255)), 0);
  struct Case {
    UINT style;
    uint32_t want[4];
  };
  // Under the image the DC is green (0x00FF00); highlight is RGB(10, 36, 106).
  const Case cases[] = {
      {ILD_NORMAL, {0xFFFFFF, 0x000000, 0xFF0000, 0x00FF00}},
      {ILD_TRANSPARENT, {0xFFFFFF, 0x000000, 0xFF0000, 0x00FF00}},
      {ILD_BLEND50, {0x8491B4, 0x051235, 0x841235, 0x00FF00}},
      {ILD_BLEND25, {0xC1C8D9, 0x02091A, 0xC1091A, 0x00FF00}},
      {ILD_MASK, {0x000000, 0x000000, 0x000000, 0xFFFFFF}},
  };
  HDC dc = qv::gdi::CreateRecordingDC(6, 3);
  for (const Case& c : cases) {
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    HGDIOBJ old = SelectObject(dc, green);
    PatBlt(dc, 0, 0, 6, 3, PATCOPY);
    SelectObject(dc, old);
    DeleteObject(green);
    ASSERT_TRUE(ImageList_Draw(l, 0, dc, 1, 1, c.style));
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Px(dc, 1 + x, 1), c.want[x]) << "style " << c.style << " x " << x;
    EXPECT_EQ(Px(dc, 0, 1), 0x00FF00u);
    EXPECT_EQ(Px(dc, 5, 1), 0x00FF00u);
  }
  // A background colour fills the masked pixels; a blend colour of our own.
  ImageList_SetBkColor(l, RGB(0, 0, 255));
  ASSERT_TRUE(ImageList_Draw(l, 0, dc, 1, 1, ILD_NORMAL));
  EXPECT_EQ(Px(dc, 4, 1), 0x0000FFu);
  ASSERT_TRUE(ImageList_DrawEx(l, 0, dc, 1, 1, 0, 0, CLR_NONE, RGB(0, 0, 0), ILD_BLEND50));
  EXPECT_EQ(Px(dc, 1, 1), 0x7F7F7Fu);
  EXPECT_EQ(Px(dc, 4, 1), 0x0000FFu);  // left as it was
  DeleteDC(dc);
  ImageList_Destroy(l);
}

TEST_F(ImageListTest, IconsDepthsAndMaskBitmaps) {
  // A 32 by 32 icon: the left half white, the right half transparent.
  std::vector<uint8_t> and_mask(32 * 4, 0), xor_mask(32 * 4, 0);
  for (int y = 0; y < 32; ++y) {
    and_mask[static_cast<size_t>(y * 4 + 2)] = and_mask[static_cast<size_t>(y * 4 + 3)] = 0xFF;
    xor_mask[static_cast<size_t>(y * 4)] = xor_mask[static_cast<size_t>(y * 4 + 1)] = 0xFF;
  }
  HCURSOR icon = CreateCursor(nullptr, 0, 0, 32, 32, and_mask.data(), xor_mask.data());
  ASSERT_NE(icon, nullptr);
  HIMAGELIST big = ImageList_Create(32, 32, ILC_COLOR | ILC_MASK, 0, 1);
  EXPECT_EQ(ImageList_AddIcon(big, reinterpret_cast<HICON>(icon)), 0);
  EXPECT_EQ(ImageList_AddIcon(big, reinterpret_cast<HICON>(icon)), 1);
  uint32_t rgb = 0;
  bool op = false;
  ASSERT_TRUE(qv::comctl::ImagePixel(big, 1, 3, 3, &rgb, &op));
  EXPECT_TRUE(op);
  EXPECT_EQ(rgb, 0xFFFFFFu);
  ASSERT_TRUE(qv::comctl::ImagePixel(big, 1, 20, 3, &rgb, &op));
  EXPECT_FALSE(op);
  EXPECT_EQ(ImageList_AddIcon(big, nullptr), -1);
  DestroyCursor(icon);
  ImageList_Destroy(big);

  // Colour depths: the 16-colour lists take the nearest of their colours.
  struct Depth {
    UINT flags;
    uint32_t in, want;
  };
  for (const Depth& d : {Depth{ILC_COLOR24, 0x123456, 0x123456}, Depth{ILC_COLOR4, 0x123456, 0x000080},
                         Depth{ILC_COLOR, 0xC8C8C8, 0xC0C0C0}, Depth{ILC_COLOR8, 0x336699, 0x336699},
                         Depth{ILC_COLOR16, 0x123456, 0x103152}}) {
    HIMAGELIST l = ImageList_Create(1, 1, d.flags, 1, 1);
    ASSERT_EQ(ImageList_Add(l, Keep(MakeBitmap(1, 1, [&](int, int) { return d.in; })), nullptr), 0);
    ASSERT_TRUE(qv::comctl::ImagePixel(l, 0, 0, 0, &rgb, &op));
    EXPECT_EQ(rgb, d.want) << d.flags;
    EXPECT_TRUE(op);
    ImageList_Destroy(l);
  }

  // A mask bitmap: its white pixels are the transparent ones; a list
  // without a mask draws everything.
  HBITMAP img = Keep(MakeBitmap(2, 1, [](int, int) { return 0x00FF00u; }));
  HBITMAP mask = Keep(MakeBitmap(2, 1, [](int x, int) { return x ? 0xFFFFFFu : 0u; }));
  for (UINT flags : {ILC_COLOR24 | ILC_MASK, ILC_COLOR24}) {
    HIMAGELIST l = ImageList_Create(2, 1, flags, 1, 1);
    ASSERT_EQ(ImageList_Add(l, img, mask), 0);
    ASSERT_TRUE(qv::comctl::ImagePixel(l, 0, 1, 0, &rgb, &op));
    EXPECT_EQ(op, !(flags & ILC_MASK));
    ImageList_Destroy(l);
  }
}

TEST_F(ImageListTest, BadArgumentsFailQuietly) {
  EXPECT_EQ(ImageList_Create(0, 16, ILC_COLOR, 1, 1), nullptr);
  EXPECT_EQ(ImageList_Create(16, 100000, ILC_COLOR, 1, 1), nullptr);
  HIMAGELIST bogus = reinterpret_cast<HIMAGELIST>(static_cast<uintptr_t>(0x1234));
  EXPECT_EQ(ImageList_GetImageCount(bogus), 0);
  EXPECT_EQ(ImageList_Add(bogus, nullptr, nullptr), -1);
  EXPECT_FALSE(ImageList_Draw(bogus, 0, nullptr, 0, 0, 0));
  HIMAGELIST l = ImageList_Create(16, 16, ILC_COLOR24, -5, -5);
  EXPECT_EQ(ImageList_Add(l, nullptr, nullptr), -1);
  EXPECT_EQ(ImageList_AddMasked(l, reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(0x99)), 0), -1);
  HDC dc = qv::gdi::CreateRecordingDC(4, 4);
  EXPECT_FALSE(ImageList_Draw(l, 0, dc, 0, 0, ILD_NORMAL));
  EXPECT_FALSE(ImageList_Draw(l, -1, dc, 0, 0, ILD_NORMAL));
  EXPECT_FALSE(ImageList_Remove(l, 3));
  EXPECT_FALSE(ImageList_GetIconSize(l, nullptr, nullptr));
  EXPECT_FALSE(ImageList_GetImageInfo(l, 0, nullptr));
  DeleteDC(dc);
  ImageList_Destroy(l);
}

}  // namespace
