// Bitmap records as OLE graphics: the DIB records' bitmaps (1, 4, 8 and 24
// bits) and META_STRETCHBLT's device bitmap reach the application's OLE
// handler as packed DIBs over the mapped destination; a DIB the engine's
// check refuses or a handler that refuses gives -8 and adds nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "gdi/gdi.h"
#include "modlx/app_palette.h"
#include "wmf_exports.h"
#include "wmf_records.h"
#include "wmf_test_support.h"

namespace {

using wmftest::Metafile;
using namespace wmf;

void Put16(std::vector<uint8_t>& b, uint16_t v) { Metafile::Word(b, v); }
void Put32(std::vector<uint8_t>& b, uint32_t v) { Metafile::Dword(b, v); }

// A packed DIB of the size and bit count; its colour table has `used`
// entries (0: the bit count's), the image bytes count up from 1.
std::vector<uint8_t> Dib(int32_t width, int32_t height, uint16_t bits, uint32_t used = 0, uint32_t compression = 0) {
  std::vector<uint8_t> b;
  Put32(b, 40);
  Put32(b, static_cast<uint32_t>(width));
  Put32(b, static_cast<uint32_t>(height));
  Put16(b, 1);
  Put16(b, bits);
  Put32(b, compression);
  for (int i = 0; i < 3; ++i) Put32(b, 0);
  Put32(b, used);
  Put32(b, 0);
  const uint32_t table = used ? used : bits == 24 ? 0 : 1u << bits;
  for (uint32_t i = 0; i < 4 * table; ++i) b.push_back(static_cast<uint8_t>(0x80 + i));
  const size_t row = 4 * ((static_cast<size_t>(width) * bits + 31) / 32);
  for (size_t i = 0; i < row * static_cast<size_t>(height); ++i) b.push_back(static_cast<uint8_t>(i + 1));
  return b;
}

// The record's parameters: the destination words at `dest`, the DIB at `at`.
std::vector<uint8_t> DibParams(size_t at, size_t dest, const std::vector<uint8_t>& dib, int16_t x, int16_t y,
                               int16_t w, int16_t h) {
  std::vector<uint8_t> p(at, 0);
  auto put = [&](size_t o, int16_t v) { p[o] = static_cast<uint8_t>(v), p[o + 1] = static_cast<uint8_t>(v >> 8); };
  put(dest, h), put(dest + 2, w), put(dest + 4, y), put(dest + 6, x);
  p.insert(p.end(), dib.begin(), dib.end());
  return p;
}

class WmfBitmapTest : public wmftest::ReaderTest {
 protected:
  void SetUp() override { ASSERT_EQ(AppSetOleHandler(d_.app, &ole_), 1); }
  void TearDown() override { AppSetOleHandler(d_.app, nullptr); }
  std::vector<double> Frame(GraphicRecord* g) {
    VertexRecord* v[6] = {};
    if (!OleGraphicGetVertices(g, v)) return {};
    std::vector<double> out;
    for (int i = 1; i < 6; ++i) out.push_back(VertexGetX(v[i])), out.push_back(VertexGetY(v[i]));
    return out;
  }
  wmftest::RecordingOle ole_;
};

TEST_F(WmfBitmapTest, DibRecordsOfEveryBitCountBecomeOleGraphics) {
  struct Record {
    uint16_t function;
    size_t at, dest;
  };
  const Record records[] = {{kDibBitBlt, 16, 8}, {kDibStretchBlt, 20, 12}, {kStretchDib, 22, 14}};
  struct Case {
    int32_t width, height;
    uint16_t bits;
    uint32_t used;
  };
  for (const Record& r : records) {
    for (const Case& c : {Case{9, 2, 1, 0}, Case{3, 3, 4, 0}, Case{5, 1, 8, 0}, Case{5, 2, 8, 2}, Case{3, 2, 24, 0}}) {
      SCOPED_TRACE(testing::Message() << std::hex << r.function << std::dec << " bits " << c.bits << " used "
                                      << c.used);
      const std::vector<uint8_t> dib = Dib(c.width, c.height, c.bits, c.used);
      Metafile m;
      m.Raw(r.function, DibParams(r.at, r.dest, dib, 10, 20, 30, 40));
      ole_.pictures.clear();
      ASSERT_EQ(Play(m), 0);
      ASSERT_EQ(Count(), 1);
      EXPECT_EQ(GraphicGetKind(At(0)), GRAPHIC_KIND_OLE);
      // The handler got the DIB as the record holds it: header, the table
      // of its published size, the image.
      ASSERT_EQ(ole_.pictures.size(), 1u);
      EXPECT_EQ(ole_.pictures[0].bytes, dib);
      // The frame from (X(10), Y(20)) to (X(40), Y(60)).
      const std::vector<double> f = Frame(At(0));
      ASSERT_EQ(f.size(), 10u);
      EXPECT_DOUBLE_EQ(std::min(f[0], f[4]), 10);
      EXPECT_DOUBLE_EQ(std::max(f[0], f[4]), 40);
      EXPECT_DOUBLE_EQ(std::min(f[1], f[5]), -60);
      EXPECT_DOUBLE_EQ(std::max(f[1], f[5]), -20);
      double x1, y1, x2, y2;
      reader_->bounds(&x1, &y1, &x2, &y2);
      EXPECT_EQ((std::vector<double>{x1, y1, x2, y2}), (std::vector<double>{10, -60, 40, -20}));
    }
  }
}

TEST_F(WmfBitmapTest, RefusedBitmapsGiveMinusEightAndAddNothing) {
  struct Case {
    const char* what;
    std::vector<uint8_t> dib;
    int32_t answer;
    size_t pictures;
  };
  std::vector<uint8_t> planes = Dib(4, 4, 8);
  planes[12] = 2;
  const Case cases[] = {
      {"the handler refuses", Dib(4, 4, 8), 0, 1},
      {"compressed: the engine's check refuses", Dib(4, 4, 8, 0, 1), 1, 0},
      {"two planes: the engine's check refuses", planes, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ole_.answer = c.answer;
    ole_.pictures.clear();
    Metafile m;
    m.Rec(kRectangle, {5, 5, 0, 0}).Raw(kDibBitBlt, DibParams(16, 8, c.dib, 0, 0, 4, 4));
    const std::vector<uint8_t> bytes = m.Bytes();
    const int32_t before = d_.Count();
    EXPECT_EQ(ReadMetafile(bytes.data(), bytes.size(), "b.wmf", d_.Root(), d_.drawing, d_.app), kOleError);
    EXPECT_EQ(d_.Count(), before);
    EXPECT_EQ(ole_.pictures.size(), c.pictures);
  }
  // Without a handler nothing takes the picture either.
  AppSetOleHandler(d_.app, nullptr);
  Metafile m;
  m.Raw(kDibBitBlt, DibParams(16, 8, Dib(4, 4, 8), 0, 0, 4, 4));
  EXPECT_EQ(Play(m), kOleError);
}

TEST_F(WmfBitmapTest, AnImportedBitmapIsPlacedIntoTheDrawing) {
  Metafile m;
  m.Rec(kRectangle, {100, 100, 0, 0}).Raw(kDibBitBlt, DibParams(16, 8, Dib(2, 2, 24), 0, 0, 50, 50));
  const std::vector<uint8_t> bytes = m.Bytes();
  ASSERT_EQ(ReadMetafile(bytes.data(), bytes.size(), "b.wmf", d_.Root(), d_.drawing, d_.app), 0);
  ASSERT_EQ(d_.Count(), 2);
  EXPECT_EQ(GraphicGetKind(d_.At(1)), GRAPHIC_KIND_OLE);
}

// META_STRETCHBLT's parameters with a device bitmap: destination at 12 to
// 18, the bitmap's head from 20, its rows (top first) from 30.
std::vector<uint8_t> StretchBltParams(int16_t width, int16_t height, uint16_t stride, uint8_t planes, uint8_t bits,
                                      const std::vector<uint8_t>& rows) {
  std::vector<uint8_t> p(20, 0);
  p[12] = 8, p[14] = 8, p[16] = 2, p[18] = 1;  // height, width, y, x
  Put16(p, 0);
  Put16(p, static_cast<uint16_t>(width));
  Put16(p, static_cast<uint16_t>(height));
  Put16(p, stride);
  p.push_back(planes);
  p.push_back(bits);
  p.insert(p.end(), rows.begin(), rows.end());
  return p;
}

TEST_F(WmfBitmapTest, StretchBltDecodesItsDeviceBitmapFromThePublishedLayout) {
  // One bit, 3 by 2, rows of two bytes: black and white, rows turned over.
  Metafile one;
  one.Raw(kStretchBlt, StretchBltParams(3, 2, 2, 1, 1, {0xA0, 0, 0x40, 0}));
  ASSERT_EQ(Play(one), 0);
  ASSERT_EQ(ole_.pictures.size(), 1u);
  const std::vector<uint8_t>& b = ole_.pictures[0].bytes;
  ASSERT_EQ(b.size(), 40u + 8 + 8);
  EXPECT_EQ(b[14], 1);
  EXPECT_EQ((std::vector<uint8_t>(b.begin() + 40, b.begin() + 48)), (std::vector<uint8_t>{0, 0, 0, 0, 255, 255, 255, 0}));
  EXPECT_EQ(b[48], 0x40);  // the bottom row first
  EXPECT_EQ(b[52], 0xA0);
  // Eight bits: colours from the application's palette.
  struct {
    LOGPALETTE head;
    PALETTEENTRY more[1];
  } lp{{0x300, 2, {{10, 20, 30, 0}}}, {{40, 50, 60, 0}}};
  HPALETTE pal = CreatePalette(&lp.head);
  AppSetPalette(d_.app, pal);
  Metafile eight;
  eight.Raw(kStretchBlt, StretchBltParams(2, 1, 2, 1, 8, {1, 0}));
  ole_.pictures.clear();
  ASSERT_EQ(Play(eight), 0);
  ASSERT_EQ(ole_.pictures.size(), 1u);
  const std::vector<uint8_t>& e = ole_.pictures[0].bytes;
  ASSERT_EQ(e.size(), 40u + 1024 + 4);
  EXPECT_EQ((std::vector<uint8_t>(e.begin() + 40, e.begin() + 48)), (std::vector<uint8_t>{30, 20, 10, 0, 60, 50, 40, 0}));
  EXPECT_EQ(e[40 + 1024], 1);
  AppSetPalette(d_.app, nullptr);
  DeleteObject(pal);
  // What is not decoded.
  struct Case {
    const char* what;
    std::vector<uint8_t> params;
    int32_t result;
  };
  const Case cases[] = {
      {"16 bits", StretchBltParams(1, 1, 2, 1, 16, {0, 0}), kUnknown},
      {"two planes", StretchBltParams(1, 1, 2, 2, 1, {0, 0}), kUnknown},
      {"rows past the record", StretchBltParams(4, 4, 2, 1, 1, {0, 0}), kReadError},
      {"a row narrower than its pixels", StretchBltParams(17, 1, 2, 1, 1, {0, 0}), kReadError},
      {"width 0", StretchBltParams(0, 1, 2, 1, 1, {0, 0}), kReadError},
      {"without a bitmap", std::vector<uint8_t>(22, 0), kOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Metafile m;
    m.Raw(kStretchBlt, c.params);
    EXPECT_EQ(Play(m), c.result);
    EXPECT_EQ(Count(), 0);
  }
}

}  // namespace
