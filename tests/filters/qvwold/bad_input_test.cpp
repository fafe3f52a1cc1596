// Hostile 2.x files: a header cut short, unit indices outside the table,
// huge counts and lengths, wrong tag words, a file cut at every byte, and
// the fuzz target's seeds (written here with QVW20_WRITE_SEEDS=1, read
// back every run).
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "old_test_support.h"

namespace oldfile {
namespace {

using BadInputTest = OldImportTest;

// A file of every record kind the reader knows.
Bytes Rich() {
  File f;
  f.header[68] = 0;
  Writer names;
  names.S16(10305).S16(1).S32(0).U8(0).U8(0).U8(3).Text("Doors").U8(0);
  f.Add(names.b);
  Writer setup;
  setup.S16(10032).SetUpBody({});
  f.Add(setup.b);
  Head h;
  h.pen = 0, h.brush = 0, h.layer = 3, h.info = "info";
  h.precision = 2;
  Record text(10009);
  Writer::Style st;
  st.font = 12;
  st.font_name = "Arial";
  st.extra = 3;
  text.WithHead(h).TextStyle(st).Text("Hello\r\n").Point(1, 1).U8(1).U8(2);
  Record poly(10019);
  poly.WithHead(h).Pen(0xFF, 2, 24).Brush(0xFF00, 33, 0.5, 0.1, 1).S16(0).VertexList({{0, 0}, {5, 0}, {5, 5}}).Real(0).U8(1);
  Record curve(10115);
  curve.WithHead(h).S16(0).S16(0).S16(0).VertexList({{0, 0}, {5, 0}, {5, 5}, {0, 5}}).Real(0).U8(0).S16(8);
  Record point(10110);
  point.WithHead(h).S16(0).U8(2);
  Record dl(10116);
  dl.WithHead(h).S16(0).S16(0).S16(0).VertexList({{0, 0}, {4, 0}, {4, 4}}).Real(0).S16(0).Real(0.2).Real(0).Real(0).U8(1).U8(0);
  Record ell(10014);
  ell.WithHead(h).S16(0).S16(0).Real(2).Real(1).Real(0).S16(0);
  Record list(10026);
  list.WithHead({}).S16(0).S16(1).Raw(Line(0, 0, 9, 9, 0, 3));
  Record group(10025);
  group.WithHead(h).S16(0).S16(0).S16(0).S16(2).Raw(Line(0, 0, 1, 1)).Raw(list.Done());
  Record unknown(10200);
  unknown.WithHead({}).Raw(Bytes(7, 0x55));
  Writer vl;
  vl.S16(10003).VertexList({{1, 1}, {2, 2}});
  f.Add(Page({text.Done(), poly.Done(), curve.Done(), point.Done(), dl.Done(), ell.Done(), group.Done(),
              unknown.Done(), vl.b},
             Table({TablePen(0xFF, 3, 48), TablePen(0xFF00, 6, 0)}), Table({TableBrush(0xFF, 33, 0.5, 0, 1)})));
  f.Add(Table({TableBrush(0xFF, 1)}));
  return f.Bytes_();
}

TEST_F(BadInputTest, TheRichFileReads) {
  ASSERT_EQ(Read(Rich()), 0);
  EXPECT_GE(Top().size(), 8u);
}

TEST_F(BadInputTest, HeaderShortOrUnitsOutsideTheTable) {
  Bytes b = Rich();
  EXPECT_EQ(Read(Bytes(b.begin(), b.begin() + 2100)), -8);
  EXPECT_EQ(Read(Bytes()), -8);
  // The header alone reads (no records), one stray byte after it too.
  EXPECT_EQ(Read(Bytes(b.begin(), b.begin() + 2101)), 0);
  EXPECT_EQ(Read(Bytes(b.begin(), b.begin() + 2102)), 0);
  for (size_t at : {61, 68}) {
    Bytes bad = b;
    bad[at] = 12;
    EXPECT_EQ(Read(bad), -8) << at;
  }
  // An unknown top-level kind.
  Bytes unknown(b.begin(), b.begin() + 2101);
  unknown.push_back(0x39);
  unknown.push_back(0x30);
  EXPECT_EQ(Read(unknown), -8);
}

TEST_F(BadInputTest, HugeCountsAndLengthsFail) {
  const auto page_with = [](const Bytes& g) {
    File f;
    f.Add(Page({g}, Table({}), Table({})));
    return f.Bytes_();
  };
  Writer vl;
  vl.S16(10003).S16(32767).S32(0).Point(1, 1);
  EXPECT_EQ(Read(page_with(vl.b)), -8);
  Writer neg;
  neg.S16(10003).S16(-1).S32(0);
  EXPECT_EQ(Read(page_with(neg.b)), -8);
  Record text(10009);
  text.WithHead({}).S16(0).S16(30000).Raw(Bytes(10, 'a'));
  EXPECT_EQ(Read(page_with(text.Done())), -8);
  Record group(10025);
  group.WithHead({}).S16(0).S16(0).S16(0).S16(32000).Raw(Line(0, 0, 1, 1));
  EXPECT_EQ(Read(page_with(group.Done())), -8);
  // A head whose information length is negative.
  Head h;
  Record r(10012);
  r.WithHead(h).S16(0);
  Bytes bad = r.Done();
  bad[2 + 4 + 24 + 1 + 2] = 0xFF;  // info length low byte
  bad[2 + 4 + 24 + 1 + 3] = 0xFF;
  EXPECT_EQ(Read(page_with(bad)), -8);
  // A wrong word where a pen may stand.
  Record wrong(10012);
  wrong.WithHead({}).S16(10007);
  EXPECT_EQ(Read(page_with(wrong.Done())), -8);
  // Bitmap sizes beyond the file.
  Record bitmap(10033);
  bitmap.WithHead({}).S16(0).S16(0).S32(0).S32(0).NoRect().U8(0).S16(0).S16(0).U8(0).S32(0x7FFFFFFF);
  EXPECT_EQ(Read(page_with(bitmap.Done())), -8);
  // A text style whose size ends before its fields.
  Record styled(10009);
  styled.WithHead({}).TextStyle({}).Text("x").Point(0, 0).U8(0).U8(0);
  Bytes s = styled.Done();
  const size_t size_at = s.size() - (2 + 1 + 18 + 2) - (4 + 15 + 15 + 1 + 6 + 1 + 1 + 1 + 1 + 2);
  s[size_at] = 3;
  EXPECT_EQ(Read(page_with(s)), -8);
  // A layer-name record that lies about its length.
  File names;
  Writer w;
  w.S16(10305).S16(1).S32(0).U8(0).U8(0).U8(1).S16(5000).Raw(Bytes(4, 'x'));
  names.Add(w.b);
  EXPECT_EQ(Read(names), -8);
  // A table entry with a zero-length string.
  File table;
  Writer t;
  t.S16(50).S16(1).S32(0).S16(10302).S16(0).Raw(Bytes(256, 0)).S16(0);
  table.Add(t.b);
  EXPECT_EQ(Read(table), -8);
}

TEST_F(BadInputTest, CutAtEveryByteNeverCrashes) {
  const Bytes b = Rich();
  for (size_t n = 2101; n < b.size(); ++n) {
    DrawingDispose(&drawing_);
    drawing_ = NewDrawing();
    const int32_t code = Read(Bytes(b.begin(), b.begin() + static_cast<long>(n)));
    EXPECT_TRUE(code == 0 || code == -8) << n;
    // The last table entry cut short.
    if (n + 1 == b.size()) {
      EXPECT_EQ(code, -8);
    }
  }
  // Flipped bytes neither.
  for (size_t at = 2101; at < b.size(); at += 3) {
    Bytes flipped = b;
    flipped[at] ^= 0xA5;
    DrawingDispose(&drawing_);
    drawing_ = NewDrawing();
    const int32_t code = Read(flipped);
    EXPECT_TRUE(code == 0 || code == -8) << at;
  }
}

// The fuzz target's seeds and the host's fixture.
TEST_F(BadInputTest, SeedsRead) {
  // The host's fixture: lines, an ellipse and a filled triangle in three
  // pens, within limits of 8 x 6 inches.
  File small;
  Writer setup;
  setup.S16(10032).SetUpBody({true, 0, 0, 8, 6, 0.5, 0, 0});
  small.Add(setup.b);
  Head ellipse_head;
  ellipse_head.ax = 1, ellipse_head.ay = 1, ellipse_head.bx = 5, ellipse_head.by = 3, ellipse_head.pen = 1;
  Record ellipse(10014);
  ellipse.WithHead(ellipse_head).S16(0).S16(0).Real(2).Real(1).Real(0).S16(0);
  Head filled;
  filled.pen = 2, filled.brush = 0;
  Record triangle(10019);
  triangle.WithHead(filled).S16(0).S16(0).S16(0).VertexList({{5, 4}, {7.5, 4}, {6, 5.5}}).Real(0).U8(1);
  small.Add(Page({Line(0, 0, 4, 3, 0), Line(4, 3, 8, 0, 0), ellipse.Done(), triangle.Done()},
                 Table({TablePen(0x0000FF, 1, 24), TablePen(0xFF0000, 2, 0), TablePen(0x008000, 1, 0)}),
                 Table({TableBrush(0x00C0C0, 1)})));
  struct Seed {
    const char* name;
    Bytes bytes;
  } seeds[] = {{"rich.qvw", Rich()}, {"small.qvw", small.Bytes_()}};
  for (const Seed& s : seeds) {
    const std::string path = std::string(QV_SOURCE_ROOT) + "/fuzz/seeds/qvw20_read/" + s.name;
    if (const char* w = std::getenv("QVW20_WRITE_SEEDS"); w && *w == '1') Save(path, s.bytes);
    std::ifstream in(path, std::ios::binary);
    Bytes committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(committed, s.bytes) << path;
    DrawingDispose(&drawing_);
    drawing_ = NewDrawing();
    EXPECT_EQ(Read(committed), 0) << path;
  }
}

}  // namespace
}  // namespace oldfile
