// Pictures from a module's resources and from files: LoadBitmap of a
// bitmap file and a placeholder, LoadIcon of a module's icon drawn with its
// masks, the standard icons, LoadCursor of a module's cursor with its hot
// spot, LoadImage from files, and malformed images refused.
#include <gtest/gtest.h>

#include <algorithm>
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

// Loads bitmaps, icons and cursors from the running module's own resources, from files and from
// the system's set, then checks what was decoded by its pixels and fields. Self finds the module
// from the address of a function inside it, so the resource loads look in the binary these tests
// are linked into. Pixels copies a bitmap out through a memory DC and Px reads one pixel of a DC
// after an icon is drawn on it; both give 0xRRGGBB values, top row first. Unshared handles are
// freed by the test that loaded them, while the shared standard icons are left alone.
HMODULE Self() { return qv::win::ModuleFromAddress(reinterpret_cast<const void*>(&Self)); }

// CopyPixels reports the row width, so the index follows the DC's real size: in a 16-pixel-wide
// DC, (5, 6) is entry 6 * 16 + 5 = 101. The whole surface is copied on each call and the point is
// not range-checked, so x and y must lie inside it.
uint32_t Px(HDC dc, int x, int y) {
  int32_t w = 0;
  std::vector<uint32_t> px = qv::gdi::CopyPixels(dc, &w);
  return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
}

// The bitmap's pixels through a memory DC.
std::vector<uint32_t> Pixels(HBITMAP b, int* w, int* h) {
  BITMAP bm{};
  // The vector carries no dimensions of its own, so callers need the width from here to find a row
  // in it.
  GetObject(b, sizeof bm, &bm);
  *w = bm.bmWidth;
  *h = bm.bmHeight;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, b);
  std::vector<uint32_t> px = qv::gdi::CopyPixels(dc);
  // The bitmap has to leave the DC before it returns to the caller, since a bitmap still selected
  // into a DC cannot be deleted or selected elsewhere.
  SelectObject(dc, old);
  DeleteDC(dc);
  return px;
}

// Ends in a slash because the tests append bare file names to it.
const std::string kResources = std::string(QV_SOURCE_ROOT) + "/tests/platform/gdi/resources/";

}  // namespace

TEST(LoadImageTest, BitmapsFromResourcesAndFiles) {
  // The loads run while the array is initialised, before the first check, so a failed one shows up
  // as a null handle in the loop below.
  struct Case {
    const char* what;
    HBITMAP bitmap;
    int w, h;
    // The top row from left to right, as 0xRRGGBB.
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
    // The first w entries are the top row: for the 4 by 2 picture, entries 0 to 3 of 8.
    EXPECT_EQ(std::vector<uint32_t>(px.begin(), px.begin() + w), c.row0);
    DeleteObject(c.bitmap);
  }
  // The placeholder's field: light grey inside its black border.
  HBITMAP p = LoadBitmap(Self(), MAKEINTRESOURCE(7));
  int w = 0, h = 0;
  std::vector<uint32_t> px = Pixels(p, &w, &h);
  // Row 1, column 1 of a picture 5 wide is entry 6, the first pixel inside the one-pixel border.
  EXPECT_EQ(px[1 * 5 + 1], 0xC0C0C0u);
  DeleteObject(p);
  EXPECT_EQ(LoadBitmap(Self(), "NOSUCH"), nullptr);
  // The error has to be read straight after the failed load, before another call can replace it.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(LoadImage(nullptr, "/no/such/file.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
}

TEST(LoadImageTest, IconsAndCursorsDrawTheirMasks) {
  HICON icon = LoadIcon(Self(), "APPICON");
  ASSERT_NE(icon, nullptr);
  HICON from_file = static_cast<HICON>(LoadImage(nullptr, (kResources + "test.ico").c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
  ASSERT_NE(from_file, nullptr);
  // Both icons go through the same pixel checks, so the resource and the .ico file must decode to
  // the same picture at these points.
  for (HICON i : {icon, from_file}) {
    gditest::MemoryDc dc(16, 16);
    PatBlt(dc, 0, 0, 16, 16, WHITENESS);
    RECT all{0, 0, 16, 16};
    // FillRect takes a system colour index plus one in place of a brush handle; the one keeps
    // index 0 from looking like a null brush. This grey also keeps the inverted and the untouched
    // pixels below apart.
    FillRect(dc, &all, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNSHADOW + 1)));
    ASSERT_TRUE(DrawIcon(dc, 0, 0, i));
    // A pixel becomes (screen AND mask) XOR colour. Mask 1 with white inverts, 0x808080 ^ 0xFFFFFF
    // = 0x7F7F7F; mask 1 with black keeps the screen; mask 0 leaves just the icon's own colour.
    EXPECT_EQ(Px(dc, 0, 0), 0x7F7F7Fu);  // outside the square, on the cross: inverted
    EXPECT_EQ(Px(dc, 1, 0), 0x808080u);  // outside, off the cross: the screen shows
    EXPECT_EQ(Px(dc, 5, 5), 0xFFFFFFu);  // inside, on the cross: white
    EXPECT_EQ(Px(dc, 5, 6), 0x000000u);  // inside, off it: black
    DestroyIcon(i);
  }
  HCURSOR c = LoadCursor(Self(), "PENCURSOR");
  ASSERT_NE(c, nullptr);
  // This is a pointer to the decoded image, not a copy, so its fields are read before the cursor
  // is destroyed.
  const qv::win::CursorImage* img = qv::win::FindCursor(c);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->width, 16);
  EXPECT_EQ(img->hot_x, 7);
  EXPECT_EQ(img->hot_y, 8);
  DestroyCursor(c);
  HCURSOR file_cursor = static_cast<HCURSOR>(LoadImage(nullptr, (kResources + "test.cur").c_str(), IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE));
  ASSERT_NE(file_cursor, nullptr);
  // A .cur file keeps the hot spot in its directory entry, a cursor resource in front of the image
  // data, so this checks a different path from the one above.
  EXPECT_EQ(qv::win::FindCursor(file_cursor)->hot_y, 8);
  DestroyCursor(file_cursor);
  EXPECT_EQ(LoadIcon(Self(), "NOSUCHICON"), nullptr);
}

TEST(LoadImageTest, StandardIconsAreSharedColourPictures) {
  for (LPCSTR id : {IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK, IDI_WINLOGO}) {
    HICON a = LoadIcon(nullptr, id);
    ASSERT_NE(a, nullptr);
    // The second load must give the same handle, which is why the loop destroys none of them.
    EXPECT_EQ(LoadIcon(nullptr, id), a);
    // Icons are looked up through the cursor function too, hence the cast.
    const qv::win::CursorImage* img = qv::win::FindCursor(reinterpret_cast<HCURSOR>(a));
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->width, 32);
    EXPECT_EQ(img->colour.size(), 32u * 32u);
  }
  // Nothing is filled here: the corner check below relies on a new MemoryDc starting out white.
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
  // Every shorter length must be refused, so the parser has to check its bounds at each step. This
  // holds only while the resource has no spare bytes at its end.
  for (size_t n = 0; n < size; ++n) EXPECT_FALSE(qv::win::ParseIconImage(bytes, n, false, &img)) << n;
  // The full length is accepted, so the refusals above come from the length alone.
  EXPECT_TRUE(qv::win::ParseIconImage(bytes, size, false, &img));
  // The change is made in a copy, because the resource's bytes belong to the module.
  std::vector<uint8_t> odd(bytes, bytes + size);
  // Byte 8 is the low byte of the header's height, after the 4-byte size and the 4-byte width. The
  // height counts colour rows and mask rows together, so 33 cannot be halved.
  odd[8] = 33;  // an odd doubled height
  EXPECT_FALSE(qv::win::ParseIconImage(odd.data(), odd.size(), false, &img));
  HRSRC g = FindResource(Self(), "APPICON", RT_GROUP_ICON);
  const auto* group = static_cast<const uint8_t*>(LockResource(LoadResource(Self(), g)));
  EXPECT_EQ(qv::win::PickGroupImage(group, SizeofResource(Self(), g), false, 32, 32), 1);
  // A group is a 6-byte header and 14 bytes per entry, so 19 bytes cut the first entry one byte
  // short of 20.
  EXPECT_EQ(qv::win::PickGroupImage(group, 19, false, 32, 32), -1);
  // Just the flag differs from the first call, so the refusal depends on it and not on the bytes.
  EXPECT_EQ(qv::win::PickGroupImage(group, SizeofResource(Self(), g), true, 32, 32), -1);
  HRSRC b = FindResource(Self(), "PICTURE", RT_BITMAP);
  const auto* dib = static_cast<const uint8_t*>(LockResource(LoadResource(Self(), b)));
  qv::win::PackedDib d;
  for (size_t n = 0; n < SizeofResource(Self(), b); ++n) EXPECT_FALSE(qv::win::ReadPackedDib(dib, n, &d)) << n;
  EXPECT_TRUE(qv::win::ReadPackedDib(dib, SizeofResource(Self(), b), &d));
  // The pixels follow the 40-byte header directly, with no colour table. Four pixels of 3 bytes
  // make a 12-byte row, already a multiple of 4, and two rows make 24.
  EXPECT_EQ(d.bits, 40u);
  EXPECT_EQ(d.bits_size, 24u);
}

namespace {
// Comparing through a bool keeps a failed expectation from printing two whole pictures.
bool Same(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) { return a == b; }
}  // namespace

TEST(LoadImageTest, SystemBitmapsAreDrawnForTheCaller) {
  // The arrows are expected at the scroll bar's current width, so the test follows the metric and
  // not a fixed number.
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  struct Case {
    int id;
    // The check box picture is a grid of 13-pixel cells: 52 / 13 = 4 columns and 39 / 13 = 3 rows.
    int w, h;
  } cases[] = {{OBM_UPARROW, bar, bar},  {OBM_DNARROWD, bar, bar}, {OBM_LFARROWI, bar, bar}, {OBM_COMBO, bar, bar},
               {OBM_MNARROW, bar, bar},  {OBM_CHECK, 13, 13},      {OBM_CHECKBOXES, 52, 39}};
  for (const Case& c : cases) {
    HBITMAP a = LoadBitmap(nullptr, MAKEINTRESOURCE(c.id));
    HBITMAP b = LoadBitmap(nullptr, MAKEINTRESOURCE(c.id));
    ASSERT_NE(a, nullptr) << c.id;
    EXPECT_NE(a, b) << c.id;  // each the caller's own
    int w = 0, h = 0;
    const std::vector<uint32_t> px = Pixels(a, &w, &h);
    EXPECT_EQ(w, c.w) << c.id;
    EXPECT_EQ(h, c.h) << c.id;
    // If each pixel equalled the first one, the count would be the whole size, so a second colour
    // anywhere passes.
    EXPECT_NE(std::count(px.begin(), px.end(), px[0]), static_cast<long>(px.size())) << c.id;  // something drawn
    EXPECT_TRUE(DeleteObject(a));
    EXPECT_TRUE(DeleteObject(b));
  }
  // Plain, pressed and inactive arrows are three pictures; the inactive
  // one's arrow is not black.
  int w = 0, h = 0;
  std::vector<std::vector<uint32_t>> arrows;
  // The order fixes the indices used below: 0 plain, 1 pressed, 2 inactive. w and h keep the last
  // picture's size, so inner_black needs the three to be equally large.
  for (int id : {OBM_DNARROW, OBM_DNARROWD, OBM_DNARROWI}) {
    HBITMAP b = LoadBitmap(nullptr, MAKEINTRESOURCE(id));
    arrows.push_back(Pixels(b, &w, &h));
    DeleteObject(b);
  }
  EXPECT_FALSE(Same(arrows[0], arrows[1]));
  EXPECT_FALSE(Same(arrows[0], arrows[2]));
  // Counts black pixels while leaving out a 3-pixel margin, so that black in the button's edges
  // does not count as arrow. In a 16 by 16 picture, columns and rows 3 to 12 are looked at.
  const auto inner_black = [&](const std::vector<uint32_t>& px) {
    int n = 0;
    for (int y = 3; y < h - 3; ++y)
      for (int x = 3; x < w - 3; ++x) n += px[static_cast<size_t>(y * w + x)] == 0;
    return n;
  };
  EXPECT_GT(inner_black(arrows[0]), 0);
  EXPECT_EQ(inner_black(arrows[2]), 0);
  // The check box grid: an unchecked and a checked face differ.
  HBITMAP boxes = LoadBitmap(nullptr, MAKEINTRESOURCE(OBM_CHECKBOXES));
  std::vector<uint32_t> px = Pixels(boxes, &w, &h);
  DeleteObject(boxes);
  // Copies one 13 by 13 cell out of the grid. With w = 52, cell (1, 0) starts at entry 13 and cell
  // (0, 1) at 13 * 52 = 676. It reads px and w by reference, so both must still belong to the
  // grid.
  auto cell = [&](int col, int row) {
    std::vector<uint32_t> out;
    for (int y = 0; y < 13; ++y)
      for (int x = 0; x < 13; ++x) out.push_back(px[static_cast<size_t>((row * 13 + y) * w + col * 13 + x)]);
    return out;
  };
  EXPECT_FALSE(Same(cell(0, 0), cell(1, 0)));
  EXPECT_FALSE(Same(cell(0, 0), cell(0, 1)));  // a check box is no radio button
  // The caption buttons are not among them.
  EXPECT_EQ(LoadBitmap(nullptr, MAKEINTRESOURCE(32754)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

TEST(LoadImageTest, BlackAndWhiteAndSharedLoads) {
  // Red, green, blue and white by their brightness: black, white, black, white.
  struct Case {
    const char* what;
    HBITMAP bitmap;
  } cases[] = {
      {"resource", static_cast<HBITMAP>(LoadImage(Self(), "PICTURE", IMAGE_BITMAP, 0, 0, LR_MONOCHROME))},
      {"file", static_cast<HBITMAP>(LoadImage(nullptr, (kResources + "test.bmp").c_str(), IMAGE_BITMAP, 0, 0,
                                              LR_LOADFROMFILE | LR_MONOCHROME))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.bitmap, nullptr);
    BITMAP bm{};
    ASSERT_EQ(GetObject(c.bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
    // One bit per pixel shows a true monochrome bitmap, not a colour one that holds two colours.
    EXPECT_EQ(bm.bmBitsPixel, 1);
    int w = 0, h = 0;
    const std::vector<uint32_t> px = Pixels(c.bitmap, &w, &h);
    // With the usual brightness weights red comes to about 76 of 255, green to 150 and blue to 29,
    // so green alone of the three passes the middle. A plain average would give 85 for each.
    EXPECT_EQ(std::vector<uint32_t>(px.begin(), px.begin() + 4), (std::vector<uint32_t>{0, 0xFFFFFF, 0, 0xFFFFFF}));
    DeleteObject(c.bitmap);
  }
  HICON mono = static_cast<HICON>(LoadImage(nullptr, IDI_HAND, IMAGE_ICON, 0, 0, LR_MONOCHROME));
  ASSERT_NE(mono, nullptr);
  EXPECT_NE(mono, LoadIcon(nullptr, IDI_HAND));  // the shared colour one is left alone
  for (uint32_t c : qv::win::FindCursor(reinterpret_cast<HCURSOR>(mono))->colour) EXPECT_TRUE(c == 0 || c == 0xFFFFFF);
  // Entry 3 * 32 + 16 is pixel (16, 3), on the red disc; it would no longer be red had the
  // conversion been done in place.
  EXPECT_EQ(qv::win::FindCursor(reinterpret_cast<HCURSOR>(LoadIcon(nullptr, IDI_HAND)))->colour[3 * 32 + 16], 0xC00000u);
  DestroyIcon(mono);
  // Shared: the same handle while it lives, per flags; files and unshared loads anew.
  HANDLE a = LoadImage(Self(), "PICTURE", IMAGE_BITMAP, 0, 0, LR_SHARED);
  ASSERT_NE(a, nullptr);
  // LR_CREATEDIBSECTION does not set a shared load apart, whereas LR_MONOCHROME below does.
  EXPECT_EQ(LoadImage(Self(), "PICTURE", IMAGE_BITMAP, 0, 0, LR_SHARED | LR_CREATEDIBSECTION), a);
  HANDLE own = LoadImage(Self(), "PICTURE", IMAGE_BITMAP, 0, 0, 0);
  EXPECT_NE(own, a);
  DeleteObject(own);
  HANDLE shared_mono = LoadImage(Self(), "PICTURE", IMAGE_BITMAP, 0, 0, LR_SHARED | LR_MONOCHROME);
  EXPECT_NE(shared_mono, a);
  EXPECT_EQ(LoadImage(Self(), "PICTURE", IMAGE_BITMAP, 0, 0, LR_SHARED | LR_MONOCHROME), shared_mono);
  HANDLE icon = LoadImage(Self(), "APPICON", IMAGE_ICON, 32, 32, LR_SHARED);
  EXPECT_EQ(LoadImage(Self(), "APPICON", IMAGE_ICON, 32, 32, LR_SHARED), icon);
  const std::string file = kResources + "test.bmp";
  HANDLE f1 = LoadImage(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_SHARED);
  HANDLE f2 = LoadImage(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_SHARED);
  EXPECT_NE(f1, f2);
  DeleteObject(f1);
  DeleteObject(f2);
  // Gone: the next shared load makes it again.
  DeleteObject(a);
  HANDLE again = LoadImage(Self(), "PICTURE", IMAGE_BITMAP, 0, 0, LR_SHARED);
  ASSERT_NE(again, nullptr);
  // The handle is not compared with the deleted one, since a freed value may be used again; its
  // type shows that it names a live bitmap.
  EXPECT_EQ(GetObjectType(again), static_cast<DWORD>(OBJ_BITMAP));
  // LR_CREATEDIBSECTION keeps the picture's exact colours.
  HBITMAP exact = static_cast<HBITMAP>(LoadImage(Self(), "PICTURE", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  int w = 0, h = 0;
  const std::vector<uint32_t> px = Pixels(exact, &w, &h);
  EXPECT_EQ(std::vector<uint32_t>(px.begin(), px.begin() + 4),
            (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}));
  DeleteObject(exact);
}
