// Pictures from a module's resources and from files: LoadBitmap of a
// bitmap file and a placeholder, LoadIcon of a module's icon drawn with its
// masks, the standard icons, LoadCursor of a module's cursor with its hot
// spot, LoadImage from files, and malformed images refused.
#include <gtest/gtest.h>

#include <string>

#include "gdi/gdi.h"
#include "gdi/headless.h"
#include "gdi/icon.h"
#include "gdi_test_util.h"
#include "win/icon_resource.h"
#include "win/metrics.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/system.h"

namespace {

HMODULE Self() { return qv::win::ModuleFromAddress(reinterpret_cast<const void*>(&Self)); }

uint32_t Px(HDC dc, int x, int y) {
  int32_t w = 0;
  std::vector<uint32_t> px = qv::gdi::CopyPixels(dc, &w);
  return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
}

// The bitmap's pixels through a memory DC.
std::vector<uint32_t> Pixels(HBITMAP b, int* w, int* h) {
  BITMAP bm{};
  GetObject(b, sizeof bm, &bm);
  *w = bm.bmWidth;
  *h = bm.bmHeight;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, b);
  std::vector<uint32_t> px = qv::gdi::CopyPixels(dc);
  SelectObject(dc, old);
  DeleteDC(dc);
  return px;
}

const std::string kResources = std::string(QV_SOURCE_ROOT) + "/tests/platform/gdi/resources/";

}  // namespace

TEST(LoadImageTest, BitmapsFromResourcesAndFiles) {
  struct Case {
    const char* what;
    HBITMAP bitmap;
    int w, h;
    std::vector<uint32_t> row0;
  } cases[] = {
      {"bitmap file", LoadBitmap(Self(), "PICTURE"), 4, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}},
      {"placeholder", LoadBitmap(Self(), MAKEINTRESOURCE(7)), 5, 3, {0, 0, 0, 0, 0}},
      {"from a file", static_cast<HBITMAP>(LoadImage(nullptr, (kResources + "test.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE)),
       4, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.bitmap, nullptr);
    int w = 0, h = 0;
    std::vector<uint32_t> px = Pixels(c.bitmap, &w, &h);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(std::vector<uint32_t>(px.begin(), px.begin() + w), c.row0);
    DeleteObject(c.bitmap);
  }
  // The placeholder's field: light grey inside its black border.
  HBITMAP p = LoadBitmap(Self(), MAKEINTRESOURCE(7));
  int w = 0, h = 0;
  std::vector<uint32_t> px = Pixels(p, &w, &h);
  EXPECT_EQ(px[1 * 5 + 1], 0xC0C0C0u);
  DeleteObject(p);
  EXPECT_EQ(LoadBitmap(Self(), "NOSUCH"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(LoadImage(nullptr, "/no/such/file.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
}

TEST(LoadImageTest, IconsAndCursorsDrawTheirMasks) {
  HICON icon = LoadIcon(Self(), "APPICON");
  ASSERT_NE(icon, nullptr);
  HICON from_file = static_cast<HICON>(LoadImage(nullptr, (kResources + "test.ico").c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
  ASSERT_NE(from_file, nullptr);
  for (HICON i : {icon, from_file}) {
    gditest::MemoryDc dc(16, 16);
    PatBlt(dc, 0, 0, 16, 16, WHITENESS);
    RECT all{0, 0, 16, 16};
    FillRect(dc, &all, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNSHADOW + 1)));
    ASSERT_TRUE(DrawIcon(dc, 0, 0, i));
    EXPECT_EQ(Px(dc, 0, 0), 0x7F7F7Fu);  // outside the square, on the cross: inverted
    EXPECT_EQ(Px(dc, 1, 0), 0x808080u);  // outside, off the cross: the screen shows
    EXPECT_EQ(Px(dc, 5, 5), 0xFFFFFFu);  // inside, on the cross: white
    EXPECT_EQ(Px(dc, 5, 6), 0x000000u);  // inside, off it: black
    DestroyIcon(i);
  }
  HCURSOR c = LoadCursor(Self(), "PENCURSOR");
  ASSERT_NE(c, nullptr);
  const qv::win::CursorImage* img = qv::win::FindCursor(c);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->width, 16);
  EXPECT_EQ(img->hot_x, 7);
  EXPECT_EQ(img->hot_y, 8);
  DestroyCursor(c);
  HCURSOR file_cursor = static_cast<HCURSOR>(LoadImage(nullptr, (kResources + "test.cur").c_str(), IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE));
  ASSERT_NE(file_cursor, nullptr);
  EXPECT_EQ(qv::win::FindCursor(file_cursor)->hot_y, 8);
  DestroyCursor(file_cursor);
  EXPECT_EQ(LoadIcon(Self(), "NOSUCHICON"), nullptr);
}

TEST(LoadImageTest, StandardIconsAreSharedColourPictures) {
  for (LPCSTR id : {IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK, IDI_WINLOGO}) {
    HICON a = LoadIcon(nullptr, id);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(LoadIcon(nullptr, id), a);
    const qv::win::CursorImage* img = qv::win::FindCursor(reinterpret_cast<HCURSOR>(a));
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->width, 32);
    EXPECT_EQ(img->colour.size(), 32u * 32u);
  }
  gditest::MemoryDc dc(32, 32);
  DrawIcon(dc, 0, 0, LoadIcon(nullptr, IDI_HAND));
  EXPECT_EQ(Px(dc, 16, 3), 0xC00000u);  // the red disc
  EXPECT_EQ(Px(dc, 0, 0), 0xFFFFFFu);   // the screen around it
  EXPECT_EQ(LoadIcon(nullptr, MAKEINTRESOURCE(5)), nullptr);
}

TEST(LoadImageTest, MalformedImagesAreRefused) {
  HRSRC r = FindResource(Self(), MAKEINTRESOURCE(1), RT_ICON);
  ASSERT_NE(r, nullptr);
  const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(Self(), r)));
  const size_t size = SizeofResource(Self(), r);
  qv::win::CursorImage img;
  for (size_t n = 0; n < size; ++n) EXPECT_FALSE(qv::win::ParseIconImage(bytes, n, false, &img)) << n;
  EXPECT_TRUE(qv::win::ParseIconImage(bytes, size, false, &img));
  std::vector<uint8_t> odd(bytes, bytes + size);
  odd[8] = 33;  // an odd doubled height
  EXPECT_FALSE(qv::win::ParseIconImage(odd.data(), odd.size(), false, &img));
  HRSRC g = FindResource(Self(), "APPICON", RT_GROUP_ICON);
  const auto* group = static_cast<const uint8_t*>(LockResource(LoadResource(Self(), g)));
  EXPECT_EQ(qv::win::PickGroupImage(group, SizeofResource(Self(), g), false, 32, 32), 1);
  EXPECT_EQ(qv::win::PickGroupImage(group, 19, false, 32, 32), -1);
  EXPECT_EQ(qv::win::PickGroupImage(group, SizeofResource(Self(), g), true, 32, 32), -1);
  HRSRC b = FindResource(Self(), "PICTURE", RT_BITMAP);
  const auto* dib = static_cast<const uint8_t*>(LockResource(LoadResource(Self(), b)));
  qv::win::PackedDib d;
  for (size_t n = 0; n < SizeofResource(Self(), b); ++n) EXPECT_FALSE(qv::win::ReadPackedDib(dib, n, &d)) << n;
  EXPECT_TRUE(qv::win::ReadPackedDib(dib, SizeofResource(Self(), b), &d));
  EXPECT_EQ(d.bits, 40u);
  EXPECT_EQ(d.bits_size, 24u);
}
