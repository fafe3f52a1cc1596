// Device output: bitmaps, DIBs and metafile pictures of graphics, brush
// bitmap files and bitmap brush fills, drawing into a DC of another mapping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "core/brushstyle.h"
#include "draw_fixture.h"
#include "render/device_output.h"
#include "support/test_env.h"
#include "win/memory.h"

namespace qv::test {
namespace {

// The bitmap's pixels through a memory DC.
std::vector<uint32_t> PixelsOf(HBITMAP bm, int32_t* w, int32_t* h) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  std::vector<uint32_t> px = gdi::CopyPixels(dc, w, h);
  // The old object goes back before the DC is deleted, so the bitmap is no longer selected
  // anywhere when the caller deletes it; GDI will not delete a bitmap that a DC still holds. The
  // pixels have to be copied before this point.
  SelectObject(dc, old);
  DeleteDC(dc);
  return px;
}

// Fixture with two sources of input: a polygon circle put through NewPolyline, and bitmap files
// built byte by byte, so that the tests can compute each expected offset and size from the same
// arithmetic.
class DeviceOutputTest : public DrawTest {
 protected:
  // A red circle (a closed polygon of 64 sides) of radius r about (cx, cy).
  GraphicRecord* Circle(double cx, double cy, double r) {
    // 65 points at steps of pi/32: the last one, at 2 pi, falls on the first and closes the
    // outline.
    std::vector<Pt> pts;
    for (int i = 0; i <= 64; ++i)
      pts.push_back({cx + r * std::cos(i * M_PI / 32), cy + r * std::sin(i * M_PI / 32)});
    return NewPolyline(pts, Pen(RGB(255, 0, 0)));
  }

  // A bitmap file of a w by h image (24 bits), optionally without the file
  // header or with a core header.
  std::string BitmapFile(const std::string& name, int w, int h, bool file_header, bool core,
                         size_t cut = 0, int bits = 24) {
    std::string path = qvtest::NewTempDir("bmp") + "/" + name;
    // DIB rows are padded to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // = 4 units, 16 bytes; 5 pixels of 4 bits fit one unit, 4 bytes.
    size_t row = static_cast<size_t>((w * bits + 31) / 32 * 4);
    std::vector<uint8_t> image(row * static_cast<size_t>(h));
    // Only the first (blue) byte of a 24-bit pixel is set, to 16 * y + x, so a byte read back
    // tells its row and column. Row 0 comes first in the file, which for a positive height is the
    // bottom row of the picture. At other depths the image stays zero.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w && bits == 24; ++x) image[row * y + 3 * x] = static_cast<uint8_t>(16 * y + x);
    std::vector<uint8_t> header;
    // Appends the n low bytes of v, lowest first, as the bitmap format stores its numbers.
    auto put = [&](uint32_t v, int n) {
      for (int i = 0; i < n; ++i) header.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    // Up to 8 bits a pixel there is a colour table of 2^bits entries, of 3 bytes after a core
    // header and 4 after the 40-byte one: a 4-bit core file has 16 * 3 = 48 bytes of it.
    size_t head = (core ? 12 : 40), table = bits <= 8 ? (size_t{1} << bits) * (core ? 3 : 4) : 0;
    if (file_header) {
      // 0x4D42 gives the letters BM. The last field is the distance from the file's start to the
      // pixels, for a 4-bit core file 14 + 12 + 48 = 74.
      put(0x4D42, 2);
      put(static_cast<uint32_t>(14 + head + table + image.size()), 4);
      put(0, 4);
      put(static_cast<uint32_t>(14 + head + table), 4);
    }
    if (core) {
      // The core header holds width and height in 16 bits each; the longer one below uses 32, and
      // its image size is left 0, so a reader has to work it out from the dimensions.
      put(12, 4), put(w, 2), put(h, 2), put(1, 2), put(bits, 2);
    } else {
      put(40, 4), put(w, 4), put(h, 4), put(1, 2), put(bits, 2), put(0, 4), put(0, 4);
      put(0, 4), put(0, 4), put(0, 4), put(0, 4);
    }
    // Marks table bytes 1, 8, 15 and so on with 0xFF. The step of 7 fits neither 3-byte nor 4-byte
    // entries, so a byte that lands in the wrong place after widening shows up.
    for (size_t i = 0; i < table; ++i) header.push_back(static_cast<uint8_t>(i % 7 == 1 ? 0xFF : 0));
    header.insert(header.end(), image.begin(), image.end());
    // The cut is taken off the end, out of the pixels, while the sizes already written in the
    // headers still describe the full file.
    header.resize(header.size() - cut);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(header.data()),
                                                static_cast<std::streamsize>(header.size()));
    return path;
  }
};

TEST_F(DeviceOutputTest, BitmapOfACircleIsCentredBlackOnWhite) {
  GraphicRecord* circle = Circle(5, 5, 2);
  HBITMAP bm = GraphicMakeBitmap(circle, drawing_, 1, 1, 100, 50, 0, nullptr, 0, nullptr);
  ASSERT_NE(bm, nullptr);
  BITMAP info{};
  GetObject(bm, sizeof info, &info);
  EXPECT_EQ(info.bmBitsPixel, 1);  // monochrome unless screen-compatible
  int32_t w = 0, h = 0;
  std::vector<uint32_t> px = PixelsOf(bm, &w, &h);
  ASSERT_EQ(w, 100);
  ASSERT_EQ(h, 50);
  // The box starts inside out, so the first black pixel sets all four sides; with no black pixel
  // at all, right and bottom stay -1 and the checks below fail.
  int64_t left = w, right = -1, top = h, bottom = -1, other = 0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint32_t p = px[static_cast<size_t>(y * w + x)];
      if (p == 0) {
        left = std::min<int64_t>(left, x), right = std::max<int64_t>(right, x);
        top = std::min<int64_t>(top, y), bottom = std::max<int64_t>(bottom, y);
      } else if (p != 0xFFFFFF) {
        ++other;
      }
    }
  EXPECT_EQ(other, 0);
  // Fitted into the height with equal scales: 50 pixels across, centred.
  EXPECT_NEAR((left + right) / 2.0, 49.5, 1.5);
  EXPECT_NEAR((top + bottom) / 2.0, 24.5, 1.5);
  EXPECT_NEAR(static_cast<double>(right - left), static_cast<double>(bottom - top), 2.0);
  EXPECT_GE(bottom - top, 46);
  DeleteObject(bm);
  // A width of zero and a missing drawing both give a null bitmap.
  EXPECT_EQ(GraphicMakeBitmap(circle, drawing_, 1, 1, 0, 50, 0, nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(GraphicMakeBitmap(circle, nullptr, 1, 1, 10, 50, 0, nullptr, 0, nullptr), nullptr);
}

TEST_F(DeviceOutputTest, MaskWithTheSelectedBitFitsAndDrawsOnlySelectedChildren) {
  NewPolyline({{0, 0}, {1, 0}});                           // not selected
  GraphicRecord* picked = NewPolyline({{10, 10}, {20, 10}});  // selected, far away
  GraphicSetSelected(picked, 1);
  // The mask 5 is the 1 used elsewhere plus the selected bit 4. It must govern the fitting as well
  // as the drawing: were the line from 0 to 1 counted in the extents, the picked line from 10 to
  // 20 would fill only the right half and its left end could not reach column 1.
  HBITMAP bm = GraphicMakeBitmap(root_, drawing_, 1, 5, 50, 10, 0, nullptr, 0, nullptr);
  ASSERT_NE(bm, nullptr);
  int32_t w = 0, h = 0;
  std::vector<uint32_t> px = PixelsOf(bm, &w, &h);
  int64_t left = w, right = -1;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (px[static_cast<size_t>(y * w + x)] == 0) left = std::min<int64_t>(left, x), right = std::max<int64_t>(right, x);
  // Only the selected line, fitted across the bitmap.
  EXPECT_LE(left, 1);
  EXPECT_GE(right, 47);
  DeleteObject(bm);
  GraphicSetSelected(picked, 0);
}

TEST_F(DeviceOutputTest, DibOfAGraphicHasItsHeader) {
  GraphicRecord* circle = Circle(5, 5, 2);
  // Counted before the DIB is made and compared at the end, after everything is freed, so a global
  // block left behind by any of the conversions fails the test.
  int64_t blocks = win::LiveGlobalBlocks();
  int32_t size = 0;
  HGLOBAL dib = GraphicMakeDIB(circle, drawing_, 33, 20, 0, 0, &size);
  ASSERT_NE(dib, nullptr);
  auto* p = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
  EXPECT_EQ(p->biSize, 40u);
  EXPECT_EQ(p->biWidth, 33);
  EXPECT_EQ(p->biHeight, 20);
  EXPECT_EQ(p->biPlanes, 1);
  EXPECT_EQ(p->biBitCount, 1);
  EXPECT_EQ(p->biCompression, 0u);
  EXPECT_EQ(p->biSizeImage, 8u * 20);  // 33 bits padded to 8 bytes a row
  EXPECT_EQ(DibNumColors(p), 2);
  EXPECT_EQ(PaletteSize(p), 8);
  // The header, two palette entries of 4 bytes and 20 rows of 8 bytes, in one block.
  EXPECT_EQ(size, 40 + 8 + 160);
  EXPECT_EQ(GlobalSize(dib), static_cast<size_t>(size));
  // Back to a bitmap, stretched to keep the aspect inside 66 by 80.
  GlobalUnlock(dib);
  // From 33 by 20 the sides could grow by 2 and by 4; the smaller factor governs, so the width
  // reaches its full 66.
  SIZE want{66, 80};
  HBITMAP bm = BitmapFromDib(dib, nullptr, nullptr, &want, 1);
  ASSERT_NE(bm, nullptr);
  BITMAP info{};
  GetObject(bm, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 66);
  DeleteObject(bm);
  SIZE same_width{33, 80};  // one side equal: no stretching
  bm = BitmapFromDib(dib, nullptr, nullptr, &same_width, 0);
  GetObject(bm, sizeof info, &info);
  EXPECT_EQ(info.bmHeight, 20);
  DeleteObject(bm);
  HPALETTE pal = CreateDibPalette(dib);
  ASSERT_NE(pal, nullptr);
  PALETTEENTRY e[2];
  EXPECT_EQ(GetPaletteEntries(pal, 0, 2, e), 2u);
  EXPECT_EQ(e[1].peRed, 255);
  DeleteObject(pal);
  GlobalFree(dib);
  EXPECT_EQ(win::LiveGlobalBlocks(), blocks);
}

TEST_F(DeviceOutputTest, DibNumColorsFollowsTheColoursUsedField) {
  BITMAPINFOHEADER h{};
  // Eight bits would allow 256 colours, but a colours-used count that is not zero wins: 17 entries
  // of 4 bytes make 68. With 24 bits and a count of zero there is no table.
  h.biSize = 40;
  h.biBitCount = 8;
  h.biClrUsed = 17;
  EXPECT_EQ(DibNumColors(&h), 17);
  EXPECT_EQ(PaletteSize(&h), 68);
  h.biBitCount = 24;
  h.biClrUsed = 0;
  EXPECT_EQ(DibNumColors(&h), 0);
  // A core header has no colours-used field, so the depth alone decides: 4 bits give 16 entries,
  // of 3 bytes each, 48 in all.
  BITMAPCOREHEADER c{12, 4, 4, 1, 4};
  EXPECT_EQ(DibNumColors(&c), 16);
  EXPECT_EQ(PaletteSize(&c), 48);
}

TEST_F(DeviceOutputTest, MetafilePictureHeaderAndBothForms) {
  GraphicRecord* circle = Circle(5, 5, 2);
  NewPolyline({{0, 0}, {10, 10}});
  int32_t n1 = 0, n2 = 0;
  HGLOBAL a = GraphicMakeMetaFilePictDirect(root_, drawing_, 400, 300, 0, &n1);
  HGLOBAL b = GraphicMakeMetaFilePictIndirect(root_, drawing_, 400, 300, 0, &n2);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(n1, n2);
  ASSERT_EQ(GlobalSize(a), static_cast<size_t>(n1));
  auto* p = static_cast<const uint8_t*>(GlobalLock(a));
  auto* q = static_cast<const uint8_t*>(GlobalLock(b));
  // The block opens with four 16-bit fields, 8 bytes, and the metafile follows at once. They are
  // read byte by byte, which depends on neither the struct layout nor the alignment of this
  // platform.
  EXPECT_EQ(p[0] | (p[1] << 8), 8);  // MM_ANISOTROPIC
  EXPECT_EQ(p[2] | (p[3] << 8), 400);
  EXPECT_EQ(p[4] | (p[5] << 8), 300);
  // The Windows metafile behind: a memory metafile of version 0x300 whose
  // size in words is the rest of the block.
  EXPECT_EQ(p[8] | (p[9] << 8), 1);
  // The metafile header's own length in words: 9 words are 18 bytes, so the first record lies at 8
  // + 18 = 26, where the walk below starts.
  EXPECT_EQ(p[10] | (p[11] << 8), 9);
  EXPECT_EQ(p[12] | (p[13] << 8), 0x300);
  EXPECT_EQ(static_cast<uint32_t>(p[14] | (p[15] << 8) | (p[16] << 16) | (p[17] << 24)) * 2,
            static_cast<uint32_t>(n1 - 8));
  // Both routes must give the same metafile to the byte; the first 8 bytes are left out of the
  // comparison.
  EXPECT_EQ(std::memcmp(p + 8, q + 8, static_cast<size_t>(n1 - 8)), 0);
  // Lines went in as records: a LineTo or Polyline is there.
  bool drawn = false;
  // Each record starts with its length in words and a 16-bit function number, 6 bytes together;
  // the loop condition keeps that head within the block.
  for (int32_t at = 26; at + 6 <= n1;) {
    uint32_t size = static_cast<uint32_t>(p[at] | (p[at + 1] << 8) | (p[at + 2] << 16));
    int fn = p[at + 4] | (p[at + 5] << 8);
    // The record numbers of LineTo and Polyline.
    if (fn == 0x0213 || fn == 0x0325) drawn = true;
    // A record is at least the 3 words of its own head. A length of 0 would keep the walk on the
    // same spot for ever.
    if (size < 3) break;
    at += static_cast<int32_t>(size * 2);
  }
  EXPECT_TRUE(drawn);
  GlobalUnlock(a);
  GlobalUnlock(b);
  GlobalFree(a);
  GlobalFree(b);
  (void)circle;
  // Sizes that do not fit the 16-bit header are refused.
  int32_t n3 = 7;
  // 40000 is beyond 32767, the largest signed 16-bit number. The size starts at 7 so that the 0
  // afterwards proves it was written.
  EXPECT_EQ(GraphicMakeMetaFilePictDirect(root_, drawing_, 40000, 300, 0, &n3), nullptr);
  EXPECT_EQ(n3, 0);
}

TEST_F(DeviceOutputTest, DrawDcBitmapStretchesIntoADcOfAnotherMapping) {
  GraphicRecord* line = NewPolyline({{0, 5}, {10, 5}}, Pen(RGB(0, 0, 255)));
  HDC dc = gdi::CreateRecordingDC(100, 60);
  dcs_.push_back(dc);
  // The mode has to be set first: under the default MM_TEXT, GDI ignores changes to the extents.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 1, 1, nullptr);
  SetViewportExtEx(dc, 2, 2, nullptr);  // two pixels a logical unit
  RECT r{0, 0, 50, 25};
  EXPECT_EQ(GraphicDrawDCBitmap(line, drawing_, 1, 1, dc, &r, 0), 1);
  int32_t w = 0, h = 0;
  std::vector<uint32_t> px = gdi::CopyPixels(dc, &w, &h);
  // The pen is blue, yet black is searched for: the bitmap in between is monochrome. The line runs
  // at half the height, near pixel row 25 of 50, which the bounds 20 and 30 enclose.
  int64_t black_right = -1, black_bottom = -1;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (px[static_cast<size_t>(y * w + x)] == 0) {
        black_right = std::max<int64_t>(black_right, x);
        black_bottom = std::max<int64_t>(black_bottom, y);
      }
  // The 50 by 25 bitmap covers 100 by 50 pixels; the line runs across it.
  EXPECT_GE(black_right, 95);
  EXPECT_GT(black_bottom, 20);
  EXPECT_LT(black_bottom, 30);
  // A rectangle without width is answered with 0.
  RECT empty{0, 0, 0, 10};
  EXPECT_EQ(GraphicDrawDCBitmap(line, drawing_, 1, 1, dc, &empty, 0), 0);
}

TEST_F(DeviceOutputTest, BitmapFilesWithAndWithoutFileHeaderAndCoreHeaders) {
  struct Case {
    const char* name;
    bool file_header, core;
    int bits;
  } cases[] = {{"full.bmp", true, false, 24},
               {"bare.bmp", false, false, 24},
               {"core.bmp", true, true, 24},
               {"core4.bmp", true, true, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t size = 0;
    void* dib = engine::DibReadFile(BitmapFile(c.name, 5, 3, c.file_header, c.core, 0, c.bits).c_str(), &size);
    ASSERT_NE(dib, nullptr);
    auto* h = static_cast<const BITMAPINFOHEADER*>(dib);
    EXPECT_EQ(h->biSize, 40u);  // a core header is widened
    EXPECT_EQ(h->biWidth, 5);
    EXPECT_EQ(h->biHeight, 3);
    EXPECT_EQ(h->biBitCount, c.bits);
    // Expected totals: at 24 bits 40 + 3 * 16 = 88 bytes; at 4 bits 40 + 64 + 3 * 4 = 116, where
    // the table has grown from 48 to 64 bytes.
    const size_t row = static_cast<size_t>((5 * c.bits + 31) / 32 * 4);
    EXPECT_EQ(h->biSizeImage, row * 3);
    const size_t table = c.bits <= 8 ? 64 : 0;
    EXPECT_EQ(size, static_cast<int32_t>(40 + table + row * 3));
    const auto* bits = static_cast<const uint8_t*>(dib) + 40 + table;
    if (c.bits == 24) {
      // Two rows and one 3-byte pixel in: 16 * 2 + 1 = 33, which is 0x21.
      EXPECT_EQ(bits[row * 2 + 3], 0x21);  // row 2, pixel 1, blue
    } else {
      // Core entries widened from 3 to 4 bytes: file byte 3k + j is entry k, byte j.
      EXPECT_EQ(static_cast<const uint8_t*>(dib)[40 + 1], 0xFF);
      // File byte 8 is entry 2, byte 2, and moves to 2 * 4 + 2 = 10 in the widened table. Without
      // widening, place 10 would hold a zero.
      EXPECT_EQ(static_cast<const uint8_t*>(dib)[40 + 8 + 2], 0xFF);
      // The fourth byte, which the core entry does not have, is filled with zero.
      EXPECT_EQ(static_cast<const uint8_t*>(dib)[40 + 3], 0);
    }
    // The caller owns the block that DibReadFile returns and releases it here.
    MODLXDisposeEx(dib);
  }
  // A short file is read with the rest left zero.
  int32_t size = 0;
  // The ten missing bytes belong to the last 16-byte row.
  void* dib = engine::DibReadFile(BitmapFile("short.bmp", 5, 3, true, false, 10).c_str(), &size);
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(static_cast<const uint8_t*>(dib)[size - 1], 0);
  MODLXDisposeEx(dib);
  EXPECT_EQ(engine::DibReadFile("/nonexistent/file.bmp", &size), nullptr);
}

TEST_F(DeviceOutputTest, BadDibsAreRefused) {
  std::string good = BitmapFile("good.bmp", 4, 4, true, false);
  std::string bytes = qvtest::ReadFile(good);
  // Writes a copy of the good file with n bytes at one offset replaced, lowest byte first, so each
  // case has a single wrong field.
  auto variant = [&](size_t at, uint32_t value, int n) {
    std::string b = bytes;
    for (int i = 0; i < n; ++i) b[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
    return qvtest::WriteFile(qvtest::NewTempDir("bad") + "/x.bmp", b);
  };
  // Offsets count from the file's start, with the info header at 14: width at 18, height at 22,
  // colours used at 46. The value 0xFFFFFFFC is a height of -4; an image size of 5 is short of the
  // 4 * 12 = 48 bytes needed; 300 colours exceed the 256 that 8 bits can index.
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
    int n;
  } cases[] = {{"header size", 14, 64, 4},       {"width 0", 18, 0, 4},
               {"width too big", 18, 40000, 4},  {"negative height", 22, 0xFFFFFFFC, 4},
               {"planes", 26, 2, 2},              {"bit count", 28, 16, 2},
               {"compression", 30, 1, 4},         {"image size too small", 34, 5, 4},
               {"colours", 46, 300, 4},             {"bits offset past the end", 10, 100000, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts at 1, so the 0 expected below shows that a refusal resets the size.
    int32_t size = 1;
    EXPECT_EQ(engine::DibReadFile(variant(c.at, c.value, c.n).c_str(), &size), nullptr);
    EXPECT_EQ(size, 0);
  }
  // A huge image: computed in 64 bits and capped.
  std::string b = bytes;
  // At 32 bits a pixel this needs 32767 * 32767 * 4 = 4 294 705 156 bytes, past the range of a
  // signed 32-bit size.
  uint32_t w = 32767, h = 32767;
  std::memcpy(&b[18], &w, 4);
  std::memcpy(&b[22], &h, 4);
  // The depth, 32, lowest byte first. The length is given because the second byte is zero.
  std::memcpy(&b[28], "\x20\x00", 2);
  int32_t size = 0;
  EXPECT_EQ(engine::DibReadFile(qvtest::WriteFile(qvtest::NewTempDir("huge") + "/h.bmp", b).c_str(), &size),
            nullptr);
}

TEST_F(DeviceOutputTest, BrushPatternsAreCutToTheirTopEightByEight) {
  int32_t size = 0;
  void* big = engine::DibReadFile(BitmapFile("16.bmp", 16, 16, true, false).c_str(), &size);
  ASSERT_NE(big, nullptr);
  int32_t cut_size = 0;
  void* cut = engine::BrushPatternFromDib(big, size, &cut_size);
  ASSERT_NE(cut, nullptr);
  auto* h = static_cast<const BITMAPINFOHEADER*>(cut);
  EXPECT_EQ(h->biWidth, 8);
  EXPECT_EQ(h->biHeight, 8);
  // Eight pixels of 3 bytes make a row of 24, already a multiple of 4, so no padding is added; the
  // source's rows have 48.
  EXPECT_EQ(h->biSizeImage, 24u * 8);
  EXPECT_EQ(cut_size, 40 + 24 * 8);
  // Its first row is the source's row 8 (counted from the bottom).
  const auto* src = static_cast<const uint8_t*>(big) + 40;
  // Rows are stored from the bottom up, so the top eight of sixteen are rows 8 to 15. Only the
  // first 24 bytes of a source row are kept.
  EXPECT_EQ(std::memcmp(static_cast<const uint8_t*>(cut) + 40, src + 48 * 8, 24), 0);
  MODLXDisposeEx(cut);
  MODLXDisposeEx(big);
  void* narrow = engine::DibReadFile(BitmapFile("4x16.bmp", 4, 16, true, false).c_str(), &size);
  ASSERT_NE(narrow, nullptr);
  // Taller than 8 but narrower than 8: no full pattern can be cut from it, and the answer is null.
  EXPECT_EQ(engine::BrushPatternFromDib(narrow, size, &cut_size), nullptr);
  MODLXDisposeEx(narrow);
  void* small = engine::DibReadFile(BitmapFile("3x5.bmp", 3, 5, true, false).c_str(), &size);
  // With both sides under 8 nothing is cut: the result has the full size, 40 + 5 * 12 = 100 bytes,
  // and is a block of its own, released apart from its source.
  void* whole = engine::BrushPatternFromDib(small, size, &cut_size);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(cut_size, size);
  MODLXDisposeEx(whole);
  MODLXDisposeEx(small);
  EXPECT_EQ(engine::BrushPatternFromDib(nullptr, 40, &cut_size), nullptr);
}

TEST_F(DeviceOutputTest, BitmapBrushStyleFillsAPolygon) {
  TableRecord* styles = DrawingGetTable(drawing_, "_BrushStyles_");
  ASSERT_NE(styles, nullptr);
  // The image's blue runs from 0 to 16 * 7 + 7 = 119, with red and green zero, so no pixel of the
  // pattern can be mistaken for the white background.
  std::string file = BitmapFile("pat.bmp", 8, 8, true, false);
  int16_t id = static_cast<int16_t>(BrushStyleNew(styles, "Pattern", 0));
  ASSERT_GT(id, 0);
  // The file name is passed as an integer that holds its address, so the string must still exist
  // during the call.
  ASSERT_EQ(BrushStyleSetBitmap(styles, id, reinterpret_cast<intptr_t>(file.c_str())), 1);
  void* bitmap = nullptr;
  ASSERT_GT(BrushStyleGetBitmap(styles, id, &bitmap), 0);
  GraphicRecord* square = NewPolyline({{2, 2}, {2, 8}, {8, 8}, {8, 2}, {2, 2}});
  square->text_flags |= 1;  // closed
  const int32_t colour = RGB(0, 0, 0);
  const int16_t style = id;
  GraphicSetBrush(square, BrushSetAttributes(0, nullptr, nullptr, &colour, nullptr, nullptr, nullptr, &style));
  Viewport* v = NewView(100, 100);
  DrawingRedraw(drawing_, v, nullptr, 1);
  const Lines calls = Matching(gdi::RecordedCalls(v->dc), {"Polygon", "CreateDIBitmap"});
  ASSERT_FALSE(calls.empty());
  // The calls keep their order, so this shows the pattern's bitmap being created before a polygon
  // is output.
  EXPECT_EQ(calls.front().rfind("CreateDIBitmap", 0), 0u);
  // The image's pixels (blue rising with the row) show inside the square.
  EXPECT_NE(GetPixel(v->dc, 50, 50), RGB(255, 255, 255));
  // A pixel outside the square stays white, so the fill keeps to the outline.
  EXPECT_EQ(GetPixel(v->dc, 5, 5), RGB(255, 255, 255));
}

}  // namespace
}  // namespace qv::test
