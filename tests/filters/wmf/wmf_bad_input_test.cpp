// Hostile metafiles: one fixture per case, each ending with its result
// code; none crashes, hangs or over-allocates, and a failed run adds
// nothing to the drawing.
#include <gtest/gtest.h>

#include "wmf_exports.h"
#include "wmf_records.h"
#include "wmf_test_support.h"

namespace {

using wmftest::Metafile;
using namespace wmf;

// One bad file: its complete bytes and the code that ReadMetafile must return for them.
struct Case {
  const char* what;
  std::vector<uint8_t> bytes;
  int32_t result;
};


std::vector<Case> Cases() {
  std::vector<Case> c;
  auto add = [&](const char* what, const Metafile& m, int32_t result) { c.push_back({what, m.Bytes(), result}); };
  // The size counts words and includes the record's own head of three: two for the size and one
  // for the function. Smaller values are refused; stepping by a size of 0 would leave the reader
  // on the same record for ever.
  for (uint32_t size : {0u, 1u, 2u}) {
    Metafile m;
    m.RawSized(kLineTo, {1, 0, 1, 0}, size);
    add("record size below three words", m, kNoMemory);
  }
  {
    Metafile m;
    // A size that is too large ends as kOk, unlike one below three words, and the allocation must
    // not follow the claimed size.
    m.Rec(kMoveTo, {0, 0}).RawSized(kLineTo, {5, 0, 5, 0}, 0x7FFFFFFF);
    add("record size far beyond the file", m, kOk);
  }
  {
    Metafile m;
    m.RawSized(kPolyline, {4, 0, 0, 0, 1, 0, 1, 0, 2, 0, 2, 0, 3, 0, 3, 0}, 0xFFFFFFFF);
    add("polyline with 4 points whose record is cut by the end of the file", m, kOk);
  }
  {
    Metafile m;
    // Three points need six words after the count, but four follow, enough for two points.
    m.Rec(kPolyline, {3, 0, 0, 1, 1});
    add("polyline count one past the record", m, kReadError);
  }
  {
    Metafile m;
    // The count is stored as the word 0xFFFF, which is 65535 unsigned and -1 signed; both readings
    // have to end in the read error.
    m.Rec(kPolyline, {-1, 0, 0, 1, 1});
    add("polyline count 65535", m, kReadError);
  }
  {
    Metafile m;
    m.Rec(kPolygon, {3, 0, 0, 1, 1});
    add("polygon count one past the record", m, kReadError);
  }
  {
    Metafile m;
    m.Rec(kPolygon, {-2, 0, 0, 1, 1});
    add("polygon count negative", m, kReadError);
  }
  {
    Metafile m;
    // Two polygons of two points each need eight coordinate words and six follow. Each count fits
    // by itself, so the sum is what has to be checked.
    m.Rec(kPolyPolygon, {2, 2, 2, 0, 0, 1, 1, 2, 2});
    add("poly-polygon point sum one past the record", m, kReadError);
  }
  {
    Metafile m;
    m.Rec(kPolyPolygon, {-1, 2});
    add("poly-polygon count negative", m, kReadError);
  }
  {
    Metafile m;
    // The table of counts is itself missing here, so it needs a bounds check before the counts are
    // added up.
    m.Rec(kPolyPolygon, {0x7FFF});
    add("poly-polygon counts past the record", m, kReadError);
  }
  {
    Metafile m;
    // Raw takes bytes where Rec takes words, so 5, 0 is the length word 5, low byte first.
    m.Raw(kTextOut, {5, 0, 'a', 'b', 0, 0});
    add("text-out length past the record", m, kReadError);
  }
  {
    Metafile m;
    m.Raw(kTextOut, {0xFF, 0xFF, 'a', 'b', 0, 0, 0, 0});
    add("text-out length negative", m, kReadError);
  }
  {
    Metafile m;
    m.Raw(kExtTextOut, {0, 0, 0, 0, 9, 0, 0, 0, 'a', 'b'});
    add("ext-text-out length past the record", m, kReadError);
  }
  {
    Metafile m;
    m.Raw(kDrawText, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'a', 'b'});
    add("draw-text without its zero", m, kReadError);
  }
  {
    Metafile m;
    // The string does have its ending zero in this fixture, which leaves the length of -1 as the
    // reason for the error.
    m.Raw(kDrawText, {0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 'a', 0});
    add("draw-text length negative", m, kReadError);
  }
  {
    Metafile m(0);
    m.Rec(kCreatePenIndirect, {0, 0, 0, 0, 0}).Rec(kCreatePenIndirect, {0, 0, 0, 0, 0}).Rec(kSelectObject, {1});
    add("object count 0: the second creation stores nothing", m, kOk);
  }
  {
    Metafile m(0xFFFF);
    // Indexes start at 0, so with 65535 objects the last valid one is 0xFFFE and 0xFFFF lies just
    // past the table.
    m.Rec(kSelectObject, {0xFFFF}).Rec(kDeleteObject, {0xFFFF}).Rec(kDeleteObject, {0x7000});
    add("object count 65535, index 0xFFFF", m, kOk);
  }
  {
    Metafile m(1);
    // With a table of one slot, index 0 is inside, 1 is at the size and 2 is past it; none of them
    // makes the file fail.
    m.Rec(kCreateBitmap, {1, 2, 3}).Rec(kSelectObject, {0}).Rec(kSelectObject, {1}).Rec(kSelectObject, {2});
    add("indexes at and past the table size", m, kOk);
  }
  {
    Metafile m;
    std::vector<uint8_t> big(60000, 0xAB);
    m.Raw(0x0626, big).Raw(0x0231, big).Raw(0x0940, {1, 2, 3});
    add("escape and other ignored records skipped by their size", m, kOk);
  }
  {
    Metafile m;
    // A scale by a zero divisor must not reach a division, and the file still plays to its end.
    m.Rec(kScaleWindowExt, {0, 1, 0, 1}).Rec(kScaleViewportExt, {0, 0, 0, 0}).Rec(kSetViewportExt, {0, 0});
    add("zero divisors and a zero viewport extent", m, kOk);
  }
  // DIB records (here META_DIBBITBLT, the bitmap at byte 16).
  struct Dib {
    const char* what;
    int32_t width, height;
    uint16_t bits;
    uint32_t used;
    // Bytes taken off the end of the finished parameters, so that the image is shorter than its
    // header says.
    int32_t cut;
    int32_t result;
  };
  static const Dib dibs[] = {
      {"1-bit bitmap that no OLE handler takes", 8, 2, 1, 0, 0, kOleError},
      {"24-bit bitmap that no OLE handler takes", 3, 3, 24, 0, 0, kOleError},
      {"bit count 0", 8, 2, 0, 0, 0, kUnknown},
      {"bit count 16", 8, 2, 16, 0, 0, kUnknown},
      {"bit count 32", 8, 2, 32, 0, 0, kUnknown},
      {"width 0", 0, 2, 1, 0, 0, kReadError},
      {"height negative", 8, -2, 1, 0, 0, kReadError},
      {"width above 32767", 40000, 1, 1, 0, 0, kReadError},
      {"colour count above the bit count", 8, 2, 1, 3, 0, kReadError},
      {"image a word short", 8, 2, 8, 0, 2, kReadError},
  };
  for (const Dib& d : dibs) {
    std::vector<uint8_t> p(16, 0);
    auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) p.push_back(static_cast<uint8_t>(v >> (8 * i))); };
    put32(40);
    put32(static_cast<uint32_t>(d.width));
    put32(static_cast<uint32_t>(d.height));
    Metafile::Word(p, 1);
    Metafile::Word(p, d.bits);
    for (int i = 0; i < 4; ++i) put32(i == 0 ? 0 : 0);
    put32(d.used);
    put32(0);
    // Entries of the colour table: `used` if given, else 2 to the power of the bit count, so 2 for
    // 1 bit and 256 for 8. Bit counts above 8 get none.
    const uint64_t colours = d.bits == 24 ? 0 : d.bits <= 8 ? (d.used ? d.used : 1u << d.bits) : 0;
    // Rows are padded to four bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 is 3, so a
    // row takes 12 bytes. A negative height counts as 0 below, which keeps the unsigned product
    // small.
    const uint64_t row = 4 * ((static_cast<uint64_t>(d.width > 0 ? d.width : 0) * d.bits + 31) / 32);
    const uint64_t image = row * static_cast<uint64_t>(d.height > 0 ? d.height : 0);
    p.resize(p.size() + static_cast<size_t>(4 * (colours <= 256 ? colours : 0) + (image < 100000 ? image : 0)));
    p.resize(p.size() - static_cast<size_t>(d.cut));
    Metafile m;
    m.Raw(kDibBitBlt, p);
    add(d.what, m, d.result);
  }
  {
    Metafile m;
    m.Rec(kDibBitBlt, {0, 0, 0, 0, 0, 0, 0, 0});
    add("bitmap record in its published form without a bitmap", m, kOk);
  }
  {
    std::vector<uint8_t> b = Metafile().Bytes();
    // Leaves the last record without its complete head of six bytes; the expected result is a
    // normal end and not an error.
    b.resize(b.size() - 3);
    c.push_back({"record head cut short at the end", b, kOk});
  }
  {
    std::vector<uint8_t> b = Metafile().Bytes();
    b[2] = 10;
    c.push_back({"header size word 10", b, kLoadError});
  }
  return c;
}

TEST(WmfBadInput, EachFixtureEndsWithItsCodeAndAFailureAddsNothing) {
  wmftest::Drawing d;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    // Counted anew for each case, since the drawing is shared and a fixture that ends with kOk may
    // leave graphics in it.
    const int32_t before = d.Count();
    const int32_t result = ReadMetafile(c.bytes.data(), c.bytes.size(), "bad.wmf", d.Root(), d.drawing, d.app);
    EXPECT_EQ(result, c.result);
    if (result < 0) {
      EXPECT_EQ(d.Count(), before);
    }
  }
}

TEST(WmfBadInput, EveryTruncationOfAFullFileIsSafe) {
  Metafile m(4);
  m.Rec(kCreatePenIndirect, {1, 2, 0, 0, 0}).Rec(kSelectObject, {0}).Rec(kPolyline, {3, 0, 0, 5, 5, 9, 0});
  m.Rec(kRectangle, {1, 2, 3, 4}).Rec(kEllipse, {9, 9, 0, 0}).Raw(kTextOut, {2, 0, 'h', 'i', 1, 0, 1, 0});
  m.Rec(kPolyPolygon, {1, 3, 0, 0, 4, 0, 4, 4}).Rec(kArc, {0, 5, 5, 0, 9, 9, 0, 0});
  const std::vector<uint8_t> full = m.Bytes(true);
  wmftest::Drawing d;
  // Tries every length from the empty file to the complete one, so a cut falls inside the header,
  // record heads and parameters alike.
  for (size_t n = 0; n <= full.size(); ++n) {
    const int32_t before = d.Count();
    const int32_t r = ReadMetafile(full.data(), n, "cut.wmf", d.Root(), d.drawing, d.app);
    EXPECT_LE(r, 0) << n;
    if (r < 0) {
      EXPECT_EQ(d.Count(), before) << n;
    }
  }
  // The loop accepts an error at any length, so a reader that refused everything would pass it.
  // This call shows that the uncut file does play.
  EXPECT_EQ(ReadMetafile(full.data(), full.size(), "full.wmf", d.Root(), d.drawing, d.app), 0);
}

}  // namespace
