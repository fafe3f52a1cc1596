// Device-independent bitmaps, stretching blits and printer DCs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "gdi_test_util.h"
#include "support/test_env.h"

namespace {

using gditest::MemoryDc;
using gditest::Picture;
using Rows = std::vector<std::string>;

// A packed DIB in one buffer: header, colour table, bits.
struct Dib {
  std::vector<uint8_t> bytes;
  // The pointer leads into the vector's storage, so it must be fetched again after anything that
  // makes the vector grow.
  const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(bytes.data()); }
  const void* bits() const { return bytes.data() + offset; }
  // Where the pixel rows start, after the header and colour table. Being an offset and not a
  // pointer, it stays right when the Dib is copied.
  size_t offset = 0;
};

Dib MakeDib(int w, int h, int bits, const std::vector<uint32_t>& colours,
            const std::vector<std::vector<uint8_t>>& rows_bottom_up) {
  Dib d;
  BITMAPINFOHEADER hd{};
  hd.biSize = 40;
  hd.biWidth = w;
  // A positive height means that the rows are stored bottom row first, which is the order the
  // caller has to pass them in.
  hd.biHeight = h;
  hd.biPlanes = 1;
  hd.biBitCount = static_cast<WORD>(bits);
  hd.biClrUsed = static_cast<DWORD>(colours.size());
  d.bytes.resize(40);
  std::memcpy(d.bytes.data(), &hd, 40);
  for (uint32_t c : colours) {
    // The table stores blue, green, red and a zero byte, so 0xFF0000 becomes 0, 0, 0xFF, 0.
    uint8_t q[4] = {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16), 0};
    d.bytes.insert(d.bytes.end(), q, q + 4);
  }
  d.offset = d.bytes.size();
  // Rows are padded to 4 bytes. Two pixels of 24 bits are 48 bits, and (48 + 31) / 32 * 4 gives 8,
  // so the 6 bytes passed in get 2 zero bytes added.
  size_t row = static_cast<size_t>((w * bits + 31) / 32 * 4);
  for (const auto& r : rows_bottom_up) {
    std::vector<uint8_t> padded = r;
    padded.resize(row, 0);
    d.bytes.insert(d.bytes.end(), padded.begin(), padded.end());
  }
  return d;
}

TEST(DibTest, StretchDIBitsDrawsEachBitCountBottomRowLast) {
  // 2 by 2 images: top row red, white; bottom row black, blue.
  const uint32_t red = 0xFF0000, blue = 0x0000FF;  // 0xRRGGBB
  // Below 8 bits the leftmost pixel sits in the highest bits. 0x40 is binary 01 followed by
  // padding, so black then white, and 0x12 is entry 1 then entry 2, red then white.
  struct Case {
    int bits;
    std::vector<uint32_t> table;
    std::vector<std::vector<uint8_t>> rows;  // bottom row first
  } cases[] = {
      {1, {0x000000, 0xFFFFFF}, {{0x00}, {0x40}}},  // bottom black black, top black white
      {4, {0x000000, red, 0xFFFFFF, blue}, {{0x03}, {0x12}}},
      {8, {0x000000, red, 0xFFFFFF, blue}, {{0, 3}, {1, 2}}},
      {24, {}, {{0, 0, 0, 0xFF, 0, 0}, {0, 0, 0xFF, 0xFF, 0xFF, 0xFF}}},
      {32, {}, {{0, 0, 0, 0, 0xFF, 0, 0, 0}, {0, 0, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    Dib dib = MakeDib(2, 2, c.bits, c.table, c.rows);
    MemoryDc dc(4, 4);
    // The result counts source rows, so it is 2 although 4 rows are painted.
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 4, 4, 0, 0, 2, 2, dib.bits(), dib.info(), DIB_RGB_COLORS, SRCCOPY), 2);
    // Pixels come row by row from the top as 0xRRGGBB, so at a width of 4, px[5] is (1,1) and
    // px[8] is (0,2).
    std::vector<uint32_t> px = qv::gdi::CopyPixels(dc);
    // The one-bit image has no red or blue. Black takes their place in the expected values.
    bool mono = c.bits == 1;
    EXPECT_EQ(px[0], mono ? 0u : red);  // top left, doubled
    EXPECT_EQ(px[5], mono ? 0u : red);
    EXPECT_EQ(px[2], 0xFFFFFFu);
    EXPECT_EQ(px[8], 0u);                                 // bottom left
    EXPECT_EQ(px[15], mono ? 0u : blue);        // bottom right
  }
}

TEST(DibTest, MonochromeBitmapReportsBitCountOneAndBlackWhiteTable) {
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateCompatibleBitmap(mem, 9, 3);  // monochrome on a fresh memory DC
  ASSERT_NE(bm, nullptr);
  // The fill of 0xCC makes it visible that GetDIBits really wrote the pixels: block[48] must turn
  // to 0.
  std::vector<uint8_t> block(sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD) + 64, 0xCC);
  auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
  std::memset(info, 0, sizeof(BITMAPINFOHEADER));
  info->bmiHeader.biSize = 40;
  // With no buffer for the bits and a bit count of 0, the call only describes the bitmap in the
  // header. The second call then relies on the values filled in here.
  ASSERT_EQ(GetDIBits(mem, bm, 0, 3, nullptr, info, DIB_RGB_COLORS), 1);
  EXPECT_EQ(info->bmiHeader.biBitCount, 1);
  EXPECT_EQ(info->bmiHeader.biWidth, 9);
  EXPECT_EQ(info->bmiHeader.biHeight, 3);
  EXPECT_EQ(info->bmiHeader.biSizeImage, 12u);  // 4 bytes a row
  // The bits go after the 40-byte header and two colours of 4 bytes each, 48 bytes in all.
  void* bits = block.data() + 48;
  EXPECT_EQ(GetDIBits(mem, bm, 0, 3, bits, info, DIB_RGB_COLORS), 3);
  EXPECT_EQ(std::memcmp(&info->bmiColors[0], "\0\0\0\0", 4), 0);
  EXPECT_EQ(std::memcmp(&info->bmiColors[1], "\xFF\xFF\xFF\0", 4), 0);
  EXPECT_EQ(block[48], 0);  // black pixels: bits clear
  DeleteObject(bm);
  DeleteDC(mem);
}

TEST(DibTest, RoundTripThroughGetDIBitsAndCreateDIBitmap) {
  MemoryDc src(5, 3);
  SetPixel(src, 0, 0, RGB(255, 0, 0));
  SetPixel(src, 4, 2, RGB(0, 0, 255));
  HBITMAP bm = static_cast<HBITMAP>(GetCurrentObject(src, OBJ_BITMAP));
  for (int bits : {4, 8, 24, 32}) {
    SCOPED_TRACE(bits);
    // This is large enough for every pass: the header, the largest table of 256 colours, and 5 by
    // 3 pixels at 4 bytes each.
    std::vector<uint8_t> block(40 + 256 * 4 + 5 * 3 * 4 + 64, 0);
    auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
    // Width and height stay 0. The same header goes on to CreateDIBitmap, so the round trip
    // depends on GetDIBits having filled in the size.
    info->bmiHeader.biSize = 40;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = static_cast<WORD>(bits);
    // A table is present up to 8 bits: 16 colours take 64 bytes and 256 take 1024. The pixels must
    // start behind it or the table would overwrite them.
    size_t table = bits <= 8 ? (size_t{1} << bits) * 4 : 0;
    uint8_t* px = block.data() + 40 + table;
    ASSERT_EQ(GetDIBits(src, bm, 0, 3, px, info, DIB_RGB_COLORS), 3);
    HDC screen = GetDC(nullptr);
    HBITMAP back = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, px, info, DIB_RGB_COLORS);
    ASSERT_NE(back, nullptr);
    MemoryDc dst(5, 3);
    HDC tmp = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(tmp, back);
    BitBlt(dst, 0, 0, 5, 3, tmp, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(dst, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dst, 4, 2), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dst, 2, 1), RGB(255, 255, 255));
    // The bitmap has to leave the DC before it can be deleted.
    SelectObject(tmp, old);
    DeleteDC(tmp);
    DeleteObject(back);
    ReleaseDC(nullptr, screen);
  }
}

TEST(DibTest, MalformedHeadersAreRefused) {
  Dib dib = MakeDib(2, 2, 8, {0, 0xFFFFFF}, {{0, 1}, {1, 0}});
  // This points into dib.bytes, so each change is seen by the next draw. Every field is restored
  // before another is broken, so each refusal has one cause, and the first draw proves that the
  // unchanged header is accepted.
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(dib.bytes.data());
  MemoryDc dc(2, 2);
  auto draw = [&] { return StretchDIBits(dc, 0, 0, 2, 2, 0, 0, 2, 2, dib.bits(), dib.info(), DIB_RGB_COLORS, SRCCOPY); };
  EXPECT_EQ(draw(), 2);
  h->biCompression = 1;
  EXPECT_EQ(draw(), 0);
  h->biCompression = 0;
  h->biBitCount = 7;
  EXPECT_EQ(draw(), 0);
  h->biBitCount = 8;
  // An 8-bit image can address 256 colours, so a table of 257 is refused.
  h->biClrUsed = 257;
  EXPECT_EQ(draw(), 0);
  h->biClrUsed = 2;
  h->biWidth = 40000;
  EXPECT_EQ(draw(), 0);
  h->biWidth = 2;
  // A size of 20 is shorter than the 40-byte header that the other fields need.
  h->biSize = 20;
  EXPECT_EQ(draw(), 0);
}

TEST(StretchTest, StretchBltScalesAndMirrors) {
  MemoryDc src(2, 1);
  SetPixel(src, 0, 0, RGB(0, 0, 0));
  MemoryDc dst(4, 2);
  EXPECT_TRUE(StretchBlt(dst, 0, 0, 4, 2, src, 0, 0, 2, 1, SRCCOPY));
  EXPECT_EQ(Picture(dst), (Rows{"##..", "##.."}));
  PatBlt(dst, 0, 0, 4, 2, WHITENESS);
  // A negative width runs leftwards from x = 3, so the black source pixel lands on columns 3 and
  // 2. The height is 1, so the second row stays white from the PatBlt.
  EXPECT_TRUE(StretchBlt(dst, 3, 0, -4, 1, src, 0, 0, 2, 1, SRCCOPY));  // mirrored
  EXPECT_EQ(Picture(dst), (Rows{"..##", "...."}));
}

TEST(StretchTest, BitBltStretchesWhenTheMappingsDiffer) {
  MemoryDc src(2, 2);
  SetPixel(src, 0, 0, RGB(0, 0, 0));
  MemoryDc dst(4, 4);
  SetMapMode(dst, MM_ANISOTROPIC);
  SetWindowExtEx(dst, 1, 1, nullptr);
  SetViewportExtEx(dst, 2, 2, nullptr);  // a logical unit is two pixels
  // The size is in the destination's logical units, so 2 by 2 covers 4 by 4 pixels and the one
  // black source pixel becomes a 2 by 2 block.
  EXPECT_TRUE(BitBlt(dst, 0, 0, 2, 2, src, 0, 0, SRCCOPY));
  EXPECT_EQ(Picture(dst), (Rows{"##..", "##..", "....", "...."}));
}

TEST(PrinterTest, PdfPagesAtThePrinterResolution) {
  std::string pdf = qvtest::NewTempDir("printer") + "/out.pdf";
  // 850 by 1100 pixels at 100 per inch are 8.5 by 11 inches. At 72 points per inch that is the
  // "612 792" looked for in the file.
  HDC dc = qv::gdi::CreatePdfPrinterDC(pdf, 850, 1100, 100);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 100);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 100);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 850);
  EXPECT_EQ(StartPage(dc), 0);  // no document yet
  ASSERT_EQ(StartDocA(dc, nullptr), 1);
  ASSERT_EQ(StartPage(dc), 1);
  // The default black pen draws the left edge at x = 100, so (100,150) is black until EndPage
  // clears the surface.
  Rectangle(dc, 100, 100, 300, 200);
  EXPECT_EQ(GetPixel(dc, 100, 150), RGB(0, 0, 0));
  ASSERT_EQ(EndPage(dc), 1);
  EXPECT_EQ(GetPixel(dc, 100, 150), RGB(255, 255, 255));  // a fresh page
  // Nothing is drawn on the second page, but it still counts as written.
  ASSERT_EQ(StartPage(dc), 1);
  ASSERT_EQ(EndPage(dc), 1);
  ASSERT_EQ(EndDoc(dc), 1);
  EXPECT_EQ(qv::gdi::PrinterPagesWritten(dc), 2);
  EXPECT_TRUE(DeleteDC(dc));
  // The file is read only after EndDoc and DeleteDC, when the printer DC is finished with it.
  std::ifstream in(pdf, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(text.size(), 5u);
  EXPECT_EQ(text.substr(0, 5), "%PDF-");
  // Two pages of 8.5 by 11 inches.
  EXPECT_NE(text.find("/Count 2"), std::string::npos);
  EXPECT_NE(text.find("612 792"), std::string::npos);
}

}  // namespace
