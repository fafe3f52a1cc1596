// The line-style, brush-style, view, link, block and property-tree
// sections: their encodings, round trips, refilling blocks in place, blocks
// that insert themselves, symbol-form use counts and cut sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "graphic_records.h"
#include "native_file.h"
#include "ole/storage.h"
#include "support/test_env.h"
#include "table_sections.h"
#include "win/ui.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Body = int32_t (*)(qvw::NativeFileContext&);

// Two drawings share one app. Write stores a section of drawing_ into bytes and Read loads bytes
// into other_, so a test can tell what came through the file from what it set up.
class TableSectionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string ini = qvtest::NewTempDir("qvwtab") + "/qvw.ini";
    app_ = AppNewEx(nullptr, nullptr, ini.c_str(), nullptr, "qvw", 0, nullptr, nullptr);
    ASSERT_NE(app_, nullptr);
    drawing_ = NewDrawing();
    other_ = NewDrawing();
    ASSERT_NE(drawing_, nullptr);
    ASSERT_NE(other_, nullptr);
    qv::win::ClearRecorded();
  }
  void TearDown() override {
    // The drawings are disposed before the app they were created from.
    DrawingDispose(&other_);
    DrawingDispose(&drawing_);
    AppDispose(&app_);
    qv::win::ClearRecorded();
  }
  DrawingRecord* NewDrawing() {
    DrawingRecord* d = AppDrawingNewEx(app_, 0, nullptr, nullptr);
    // Gives the new drawing a root graphic for tests that draw into it. A null drawing is passed
    // on as it is, for the assertions in SetUp to report.
    if (d) DrawingSetGraphic(d, GraphicNewEx(app_, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
    return d;
  }
  // Builds a context with the fields the section functions get in most tests. A test that needs
  // header_flags or file_path sets them on the result.
  qvw::NativeFileContext Context(qvw::NativeArchive* a, DrawingRecord* d, uint32_t settings) {
    qvw::NativeFileContext c;
    c.archive = a;
    c.app = app_;
    c.drawing = d;
    c.settings = settings;
    c.sections = &qvw::DrawingFileSections();
    return c;
  }
  // A caller that passes no result pointer expects success, so the body's code is checked here.
  Bytes Write(Body body, uint32_t settings = 7, int32_t* result = nullptr) {
    qv::ole::MemoryStream* s = qv::ole::MemoryStream::Create();
    {
      // The archive lives in an inner scope because destroying it flushes the last bytes, which
      // must happen before the stream is copied out and released.
      qvw::StreamArchive a(s);
      qvw::NativeFileContext c = Context(&a, drawing_, settings);
      int32_t r = body(c);
      if (result) *result = r;
      else EXPECT_EQ(r, 0);
    }
    Bytes b = s->Bytes();
    s->Release();
    return b;
  }
  // other_ is not emptied first, so a second read meets the entries of the first. The code is
  // returned unchecked, as several tests expect a failure.
  int32_t Read(Body body, const Bytes& b, uint32_t settings = 7) {
    qv::ole::MemoryStream* s = qv::ole::MemoryStream::Create(b.data(), b.size());
    int32_t r;
    {
      qvw::StreamArchive a(s);
      qvw::NativeFileContext c = Context(&a, other_, settings);
      r = body(c);
    }
    s->Release();
    return r;
  }
  // Makes a vertical line from (x, 0) to (x, 1), so x serves as a mark by which a test recognises
  // it later. With a null parent the caller has to place the graphic.
  GraphicRecord* Line(GraphicRecord* parent, double x) {
    GraphicRecord* g = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexRecord* v = VertexNewEx(x, 0, 0);
    GraphicVertexAdd(g, v);
    VertexSet(v, x, 1, 0);
    GraphicVertexAdd(g, v);
    VertexDispose(&v);
    if (parent) GraphicAdd(parent, g);
    return g;
  }
  // The id is looked up in the block table of drawing_, so the block must be added there before it
  // can be inserted.
  GraphicRecord* Insertion(GraphicRecord* parent, uint16_t block) {
    GraphicRecord* g = GraphicNewEx(app_, -1, GRAPHIC_KIND_INSERT, nullptr, 0);
    InsertSetData(g, BlocksFromDrawing(drawing_), block, nullptr);
    GraphicAdd(parent, g);
    return g;
  }
  // `record_code` is the code of a cut inside an entry's graphic record.
  void EveryCutFails(Body write, Body read, int32_t code, int32_t record_code = 0) {
    Bytes b = Write(write);
    // Tries each length from 0 to one byte short of the whole, so the cut falls once at every
    // place in the section. other_ is made anew each time, which keeps entries from an earlier,
    // partly read section out of the next try.
    for (size_t n = 0; n < b.size(); ++n) {
      DrawingDispose(&other_);
      other_ = NewDrawing();
      int32_t r = Read(read, Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n)));
      EXPECT_TRUE(r == code || (record_code != 0 && r == record_code)) << n << " " << r;
    }
  }
  TableRecord* Lines(DrawingRecord* d) { return DrawingGetTable(d, "_LineStyles_"); }
  TableRecord* Brushes(DrawingRecord* d) { return DrawingGetTable(d, "_BrushStyles_"); }

  AppRecord* app_ = nullptr;
  DrawingRecord* drawing_ = nullptr;
  DrawingRecord* other_ = nullptr;
};


TEST_F(TableSectionsTest, LineStyleOfEightDashesInAFloatFile) {
  // Only this one style, so the body is exactly the count and one entry.
  TableRecord* t = Lines(drawing_);
  uintptr_t it = 0;
  std::vector<uint16_t> ids;
  // The ids are gathered first and the styles disposed in a second loop, so the table is not
  // changed while it is being walked.
  for (uint16_t id = TableEntryFirst(t, &it); id; id = TableEntryNext(t, &it)) ids.push_back(id);
  for (uint16_t id : ids) LineStyleDispose(t, static_cast<int16_t>(id));
  // Every value is exact in a float, so the numbers can be compared for equality after being
  // stored in four bytes.
  const double dashes[8] = {1, -0.5, 2, -0.5, 3, -0.5, 4, -0.25};
  ASSERT_NE(LineStyleNew(t, "Eight", 0, 0, 8, dashes), 0);
  // Setting 6 leaves bit 0 clear, which stores numbers as floats. Each dash then takes five bytes,
  // a leading 10 and the float.
  Bytes b = Write(&qvw::WriteLineStylesSection, 6);
  // The count 1 takes four bytes, the name has its length 5 in front, and the last two bytes are
  // the number of dashes, 8. The head is 16 bytes long and the whole section 56.
  Bytes head{1, 0, 0, 0, 1, 1, 5, 'E', 'i', 'g', 'h', 't', 2, 6, 8, 0};
  ASSERT_EQ(b.size(), head.size() + 8 * 5);
  EXPECT_TRUE(std::equal(head.begin(), head.end(), b.begin()));
  // Steps from dash to dash: offsets 16, 21, 26 and so on must each hold the leading 10.
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(b[head.size() + 5 * i], 10) << i;

  ASSERT_EQ(Read(&qvw::ReadLineStylesSection, b, 6), 0);
  int16_t id = LineStyleGetID(Lines(other_), "Eight");
  ASSERT_NE(id, 0);
  double back[8] = {};
  ASSERT_EQ(LineStyleGetPattern(Lines(other_), id, back), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(back[i], dashes[i]);
}

TEST_F(TableSectionsTest, HatchStyleLinesComeBackReversed) {
  TableRecord* t = Brushes(drawing_);
  int16_t id = BrushStyleNew(t, "Three", 3);
  ASSERT_NE(id, 0);
  // The angle, 1 to 3, marks each line so that its place can be followed, and only the second line
  // gets dashes.
  const double dash[2] = {1, -1};
  // Added to the front: the style's order is 3, 2, 1.
  for (int k = 1; k <= 3; ++k) BrushStyleAddPattern(t, id, BrushPatternNew(k, 0, 0, 0, k, k == 2 ? 2 : 0, dash));
  Bytes b = Write(&qvw::WriteBrushStylesSection, 7);
  // The continuation values follow each line: 6, 1 / 6, 1 / 6, 0 at the end.
  const Bytes more{6, 1, 0}, last{6, 0, 0};
  // The section ends with the last line of the only style added, so its closing values are the
  // last three bytes.
  EXPECT_TRUE(std::equal(last.begin(), last.end(), b.end() - 3));
  ASSERT_EQ(Read(&qvw::ReadBrushStylesSection, b, 7), 0);
  int16_t back = BrushStyleGetID(Brushes(other_), "Three");
  ASSERT_NE(back, 0);
  EXPECT_EQ(BrushStyleGetFlags(Brushes(other_), back), 3);
  std::vector<double> angles;
  BrushPatternRecord* pit = nullptr;
  for (BrushPatternRecord* l = BrushStyleGetFirstPattern(Brushes(other_), back, &pit); l;
       l = BrushStyleGetNextPattern(Brushes(other_), back, &pit)) {
    // Only the angle is wanted, and null is passed for each value that is not.
    double a = 0;
    BrushPatternGetData(l, &a, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    angles.push_back(a);
  }
  // Written 3, 2, 1; read back to the front each: 1, 2, 3.
  EXPECT_EQ(angles, (std::vector<double>{1, 2, 3}));
}

TEST_F(TableSectionsTest, StockHatchAndLargeBitmapRoundTrip) {
  TableRecord* t = Brushes(drawing_);
  // Two kinds of bitmap style are tested together: one that only names a number, 4, and one that
  // carries its own pixel data.
  int16_t hatch = BrushStyleNew(t, "Diag", 2);
  BrushStyleSetBitmap(t, hatch, 4);
  int16_t bitmap = BrushStyleNew(t, "Pic", 0);
  // Larger than a 16-bit count could carry.
  Bytes pixels(70000);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);
  ASSERT_EQ(BrushStyleSetBitmapData(t, bitmap, pixels.data(), static_cast<int32_t>(pixels.size())), 1);
  Bytes b = Write(&qvw::WriteBrushStylesSection);
  ASSERT_EQ(Read(&qvw::ReadBrushStylesSection, b), 0);
  TableRecord* o = Brushes(other_);
  // For the first kind the result is the stored number itself, and no data pointer is needed.
  EXPECT_EQ(BrushStyleGetBitmap(o, BrushStyleGetID(o, "Diag"), nullptr), 4);
  void* data = nullptr;
  // For the second kind the result is the size in bytes. A size kept in 16 bits would have come
  // back as 4464.
  ASSERT_EQ(BrushStyleGetBitmap(o, BrushStyleGetID(o, "Pic"), &data), 70000);
  EXPECT_EQ(std::memcmp(data, pixels.data(), pixels.size()), 0);
}

TEST_F(TableSectionsTest, OldFilesDropBitmapStylesAndBitmapNamesStayPlain) {
  TableRecord* t = Brushes(drawing_);
  int16_t bitmap = BrushStyleNew(t, "Pic", 0);
  const uint8_t px[4] = {1, 2, 3, 4};
  BrushStyleSetBitmapData(t, bitmap, px, 4);
  Bytes b = Write(&qvw::WriteBrushStylesSection);
  qv::ole::MemoryStream* s = qv::ole::MemoryStream::Create(b.data(), b.size());
  {
    qvw::StreamArchive a(s);
    qvw::NativeFileContext c = Context(&a, other_, 7);
    // Only the reading side is told that the file is old; the bytes were written in the usual way.
    // The Read helper takes no header flags, so the context is built here.
    c.header_flags = qvw::kVersionUpTo624;
    EXPECT_EQ(qvw::ReadBrushStylesSection(c), 0);
  }
  s->Release();
  // An id of 0 means the name was not found: the style was left out while the section as a whole
  // still read with 0.
  EXPECT_EQ(BrushStyleGetID(Brushes(other_), "Pic"), 0);

  // A file name with a directory part never reaches the bitmap reader.
  Bytes named{1, 0, 0, 0, 1, 1, 1, 'Q', 2, 6, 0, 0, 1};
  const std::string path = "../evil.bmp";
  // The file name is stored like other short strings, with its length in one byte before it, here
  // 11.
  named.push_back(static_cast<uint8_t>(path.size()));
  named.insert(named.end(), path.begin(), path.end());
  // A file name that is not accepted does not fail the section; the lookup afterwards just finds
  // no bitmap bytes.
  EXPECT_EQ(Read(&qvw::ReadBrushStylesSection, named), 0);
  void* data = nullptr;
  EXPECT_EQ(BrushStyleGetBitmap(Brushes(other_), BrushStyleGetID(Brushes(other_), "Q"), &data), 0);
}

// A minimal 8 by 8 bitmap file of 24-bit pixels.
void WriteBitmapFile(const std::string& path) {
  // 54 bytes of headers, 14 for the file and 40 for the bitmap, then 192 bytes of pixels. A row is
  // 8 * 3 = 24 bytes, already a multiple of four, so it needs no padding.
  std::vector<uint8_t> b(54 + 8 * 8 * 3, 0x40);
  // Writes the number low byte first, as the bitmap format wants, whatever the byte order of the
  // machine.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, static_cast<uint32_t>(b.size()));
  put32(6, 0);
  // The offset at which the pixels begin, right after both headers. The 40 that follows is the
  // size of the bitmap header.
  put32(10, 54);
  put32(14, 40);
  put32(18, 8);
  put32(22, 8);
  // One plane and 24 bits a pixel, each a two-byte number.
  b[26] = 1, b[27] = 0, b[28] = 24, b[29] = 0;
  put32(30, 0);
  put32(34, 8 * 8 * 3);
  put32(38, 2835);
  put32(42, 2835);
  put32(46, 0);
  put32(50, 0);
  FILE* f = std::fopen(path.c_str(), "wb");
  // A fatal assertion only leaves this function, and it can be used here because the function
  // returns void.
  ASSERT_NE(f, nullptr);
  std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
}

TEST_F(TableSectionsTest, BitmapFileFoundBesideTheDrawingOnly) {
  const std::string dir = qvtest::NewTempDir("qvwbmp");
  WriteBitmapFile(dir + "/tile.bmp");
  // Builds a section with one style, "T", that refers to its bitmap by file name, so the cases
  // below differ in the name alone.
  auto section = [](const std::string& file) {
    Bytes b{1, 0, 0, 0, 1, 1, 1, 'T', 2, 6, 0, 0, 1};
    b.push_back(static_cast<uint8_t>(file.size()));
    b.insert(b.end(), file.begin(), file.end());
    return b;
  };
  // Every call reads into the same other_ and looks up "T" again. The zeros expected after the
  // first call thus also show that its bitmap is no longer reported.
  auto read = [&](const Bytes& b, const char* path) {
    qv::ole::MemoryStream* s = qv::ole::MemoryStream::Create(b.data(), b.size());
    {
      qvw::StreamArchive a(s);
      qvw::NativeFileContext c = Context(&a, other_, 7);
      // The drawing's own path gives the reader the folder in which to look for the bitmap.
      c.file_path = path;
      EXPECT_EQ(qvw::ReadBrushStylesSection(c), 0);
    }
    s->Release();
    void* data = nullptr;
    return BrushStyleGetBitmap(Brushes(other_), BrushStyleGetID(Brushes(other_), "T"), &data);
  };
  const std::string drawing = dir + "/plan.qvw";
  // The file does exist, so this case proves that the hand-built section is well formed and that
  // the zeros below come from the path or the name.
  EXPECT_GT(read(section("tile.bmp"), drawing.c_str()), 0);
  // Read from an engine stream (no path), or named with a folder: none.
  EXPECT_EQ(read(section("tile.bmp"), nullptr), 0);
  EXPECT_EQ(read(section(dir + "/tile.bmp"), drawing.c_str()), 0);
  EXPECT_EQ(read(section("missing.bmp"), drawing.c_str()), 0);
}

TEST_F(TableSectionsTest, ViewsWithAndWithoutCamera) {
  Viewport* v = ViewportNewEx();
  ExtentsSet(ViewportGetExtents(v), 1, 2, 0, 11, 12, 0);
  ASSERT_NE(ViewNew(drawing_, "Plain", v), 0);
  // The same viewport is changed and used for the second view. "Plain" must still come back
  // without a camera, which the end of the test checks.
  ExtentsSet(ViewportGetExtents(v), 1, 2, 3, 11, 12, 13);
  Camera* cam = CameraNewEx();
  // The eye stands 10 above the target and looks straight down, so the position's Z of 10 and
  // projection 2 identify this camera after reading.
  VertexRecord* eye = VertexNewEx(5, 5, 10);
  VertexRecord* target = VertexNewEx(5, 5, 0);
  VertexRecord* up = VertexNewEx(0, 1, 0);
  CameraSetParameters(cam, eye, target, up);
  CameraSetProjection(cam, 2);
  ViewportSetCamera(v, cam);
  ASSERT_NE(ViewNew(drawing_, "Eye", v), 0);
  VertexDispose(&eye);
  VertexDispose(&target);
  VertexDispose(&up);
  ViewportDispose(&v);
  TableRecord* views = ViewGetHandle(drawing_);
  const int32_t written = TableCount(views);

  Bytes b = Write(&qvw::WriteViewsSection, 7);
  // The view without camera: its name item comes first, no tag 3 before it.
  const Bytes plain{1, 1, 5, 'P', 'l', 'a', 'i', 'n'};
  auto at = std::search(b.begin(), b.end(), plain.begin(), plain.end());
  ASSERT_NE(at, b.end());
  EXPECT_NE(*(at - 1), 3);
  ASSERT_EQ(Read(&qvw::ReadViewsSection, b, 7), 0);
  TableRecord* back = ViewGetHandle(other_);
  // At least as many and not exactly as many, because other_ may have had views before the read.
  EXPECT_GE(TableCount(back), written);
  uintptr_t it = 0;
  Viewport* eye_view = ViewGetViewport(other_, TableEntryGetIDFirst(back, &it, "Eye"));
  ASSERT_NE(eye_view, nullptr);
  Camera* c = ViewportGetCamera(eye_view);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(CameraGetPositionZ(c), 10);
  EXPECT_EQ(CameraGetProjection(c), 2);
  EXPECT_EQ(ExtentsGetZ2(ViewportGetExtents(eye_view)), 13);
  // The iterator must be set back to 0 to begin a new search; left as it was, it would go on from
  // the search for "Eye".
  it = 0;
  Viewport* plain_view = ViewGetViewport(other_, TableEntryGetIDFirst(back, &it, "Plain"));
  ASSERT_NE(plain_view, nullptr);
  EXPECT_EQ(ViewportGetCamera(plain_view), nullptr);
  EXPECT_EQ(ExtentsGetX2(ViewportGetExtents(plain_view)), 11);
}

TEST_F(TableSectionsTest, LinksRoundTrip) {
  TableRecord* links = LinkTableNew(drawing_);
  ASSERT_NE(links, nullptr);
  // Two entries share one name and differ in their value, so the reader has to compare name and
  // value together to know a link.
  TableEntryNew(links, "0000002A", 7);
  TableEntryNew(links, "0000002A", 9);
  Bytes b = Write(&qvw::WriteLinksSection);
  ASSERT_EQ(Read(&qvw::ReadLinksSection, b), 0);
  // A second read adds nothing: both pairs are there already.
  ASSERT_EQ(Read(&qvw::ReadLinksSection, b), 0);
  TableRecord* back = DrawingGetTable(other_, "_Links_");
  ASSERT_NE(back, nullptr);
  std::vector<intptr_t> values;
  uintptr_t it = 0;
  for (uint16_t id = TableEntryGetIDFirst(back, &it, "0000002A"); id; id = TableEntryGetIDNext(back, &it, "0000002A"))
    values.push_back(TableEntryGetData(back, id));
  // Sorted because the order of entries with the same name is not what is tested. A duplicate from
  // the second read would make the list longer than two.
  std::sort(values.begin(), values.end());
  EXPECT_EQ(values, (std::vector<intptr_t>{7, 9}));
}

TEST_F(TableSectionsTest, BlockReadUnderAnExistingNameRefillsItInPlace) {
  // The stored block starts at x = 0 and has two children, while the one already in the target
  // starts at x = 9 and has one. The checks below can thus tell the old content from the new.
  GraphicRecord* g = Line(nullptr, 0);
  Line(g, 1);
  Line(g, 2);
  ASSERT_NE(BlocksAddBlock(BlocksFromDrawing(drawing_), "Door", g), 0);
  GraphicRecord* old = Line(nullptr, 9);
  Line(old, 5);
  uint16_t id = BlocksAddBlock(BlocksFromDrawing(other_), "Door", old);
  ASSERT_NE(id, 0);
  Bytes b = Write(&qvw::WriteBlocksSection);
  ASSERT_EQ(Read(&qvw::ReadBlocksSection, b), 0);
  // The id and the graphic's address both stay the same, so whatever refers to the block by either
  // still finds it.
  EXPECT_EQ(BlocksFindBlock(BlocksFromDrawing(other_), "Door"), id);
  GraphicRecord* back = BlockGetGraphic(BlocksFromDrawing(other_), id);
  EXPECT_EQ(back, old);
  // Two children and not three: the old child is removed before the stored ones are added.
  EXPECT_EQ(GraphicCount(back, 0, 1), 2);
  EXPECT_EQ(VertexGetX(GraphicVertexAt(back, 0)), 0);
}

TEST_F(TableSectionsTest, BlockThatInsertsItselfIsRefused) {
  TableRecord* blocks = BlocksFromDrawing(drawing_);
  // Both blocks are added before either gets its insertion, since an insertion needs the id of the
  // block it refers to.
  GraphicRecord* a = Line(nullptr, 0);
  uint16_t ida = BlocksAddBlock(blocks, "A", a);
  GraphicRecord* bg = Line(nullptr, 0);
  uint16_t idb = BlocksAddBlock(blocks, "B", bg);
  // A inserts B, B inserts A: the cycle closes when B is read.
  Insertion(a, idb);
  Insertion(bg, ida);
  Bytes b = Write(&qvw::WriteBlocksSection);
  // The refusal gives the same code as a blocks section that is cut short.
  EXPECT_EQ(Read(&qvw::ReadBlocksSection, b), -8201);
  // And a block that inserts itself directly.
  DrawingDispose(&other_);
  // A fresh target, so blocks left by the refused read play no part in the second check.
  other_ = NewDrawing();
  GraphicRecord* self = Line(nullptr, 0);
  uint16_t ids = BlocksAddBlock(blocks, "S", self);
  Insertion(self, ids);
  b = Write(&qvw::WriteBlocksSection);
  EXPECT_EQ(Read(&qvw::ReadBlocksSection, b), -8201);
}

TEST_F(TableSectionsTest, PropertyTreesRoundTrip) {
  TableRecord* trees = DrawingGetPropertyTrees(drawing_);
  ASSERT_NE(trees, nullptr);
  GraphicRecord* g = Line(nullptr, 3);
  // A property tree is added with the same function as a block, only to another table, and its
  // entry holds a graphic.
  ASSERT_NE(BlocksAddBlock(trees, "Tree One", g), 0);
  Bytes b = Write(&qvw::WritePropertyTreesSection);
  ASSERT_EQ(Read(&qvw::ReadPropertyTreesSection, b), 0);
  uint16_t id = PropertyTreeGetID(other_, "Tree One");
  ASSERT_NE(id, 0);
  // The entry's data is an integer that carries the pointer to the graphic, so it has to be cast
  // back.
  auto* back = reinterpret_cast<GraphicRecord*>(TableEntryGetData(DrawingGetPropertyTrees(other_), id));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(VertexGetX(GraphicVertexAt(back, 0)), 3);
}

TEST_F(TableSectionsTest, SymbolFormCountsOnlyUsedEntries) {
  const double dash[2] = {1, -1};
  // Of the two dash styles and the layers only "UsedDash" and layer "0" are given to a graphic;
  // the others exist to be left out.
  int16_t used_style = LineStyleNew(Lines(drawing_), "UsedDash", 0, 0, 2, dash);
  LineStyleNew(Lines(drawing_), "Unused", 0, 0, 2, dash);
  LayerNew(drawing_, "Spare", 1, 0, 0, 0, 0, 0);
  uint16_t layer0 = LayerGetID(drawing_, "0");
  ASSERT_NE(layer0, 0);
  GraphicRecord* root = DrawingGetRootGraphic(drawing_);
  // Two graphics use the same layer and style, so a count of 1 below also shows that an entry is
  // counted once and not once for each use.
  for (double x : {0.0, 1.0}) {
    GraphicRecord* g = Line(root, x);
    GraphicSetLayer(g, static_cast<int16_t>(layer0));
    GraphicSetPenStyle(g, used_style);
  }
  // A section begins with its number of entries in four bytes, low byte first.
  auto count = [](const Bytes& b) { return b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24; };
  // 0x17 is the usual 7 with bit 0x10 added, which turns on symbol form.
  EXPECT_EQ(count(Write(&qvw::WriteLayersSection, 0x17)), 1);
  EXPECT_EQ(count(Write(&qvw::WriteLineStylesSection, 0x17)), 1);
  EXPECT_EQ(count(Write(&qvw::WriteBrushStylesSection, 0x17)), 0);
  // With no brush style in use the section is just its count of zero, four bytes and no entry.
  EXPECT_EQ(Write(&qvw::WriteBrushStylesSection, 0x17).size(), 4u);
  // Without symbol form every entry is written.
  EXPECT_EQ(count(Write(&qvw::WriteLayersSection, 7)), TableCount(DrawingGetTable(drawing_, "_Layers_")));
}

TEST_F(TableSectionsTest, EveryCutSectionFailsWithItsCode) {
  const double dash[2] = {1, -1};
  LineStyleNew(Lines(drawing_), "Cut", 0, 0, 2, dash);
  int16_t h = BrushStyleNew(Brushes(drawing_), "CutHatch", 3);
  // The pattern has values and dashes of its own so that cuts also fall inside a hatch line and
  // not only in the style's head.
  BrushStyleAddPattern(Brushes(drawing_), h, BrushPatternNew(1, 2, 3, 4, 5, 2, dash));
  Viewport* v = ViewportNewEx();
  ViewportSetCamera(v, CameraNewEx());
  ViewNew(drawing_, "CutView", v);
  ViewportDispose(&v);
  TableEntryNew(LinkTableNew(drawing_), "00000001", 2);
  // The block has a child line, so some of the cuts fall inside a nested graphic record.
  GraphicRecord* g = Line(nullptr, 0);
  Line(g, 1);
  BlocksAddBlock(BlocksFromDrawing(drawing_), "CutBlock", g);
  EveryCutFails(&qvw::WriteLineStylesSection, &qvw::ReadLineStylesSection, -8197);
  EveryCutFails(&qvw::WriteBrushStylesSection, &qvw::ReadBrushStylesSection, -8209);
  EveryCutFails(&qvw::WriteViewsSection, &qvw::ReadViewsSection, -8203);
  EveryCutFails(&qvw::WriteLinksSection, &qvw::ReadLinksSection, -8207);
  // Blocks may fail with either of two codes: -8201 for a cut in the section's own data and -8202
  // for one inside a graphic record.
  EveryCutFails(&qvw::WriteBlocksSection, &qvw::ReadBlocksSection, -8201, -8202);
}

}  // namespace
