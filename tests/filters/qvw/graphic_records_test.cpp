// The graphic records: delta coding against the coder state, vertex and
// information-string encodings, pen colours, insertions of blocks not yet
// read, repeated points, generated children, kind data, damaged streams and
// a round trip of the graphics section through the file frame.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphic_records.h"
#include "native_file.h"
#include "ole/storage.h"
#include "support/test_env.h"
#include "win/ui.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Tests work at three levels. Records writes single records and returns their exact bytes, two
// tests feed hand-made bytes straight to ReadGraphicsSection, and Save and Load take a drawing
// through the whole file frame, from drawing_ into other_ or another target.
class GraphicRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string ini = qvtest::NewTempDir("qvwrec") + "/qvw.ini";
    app_ = AppNewEx(nullptr, nullptr, ini.c_str(), nullptr, "qvw", 0, nullptr, nullptr);
    ASSERT_NE(app_, nullptr);
    drawing_ = NewDrawing();
    other_ = NewDrawing();
    ASSERT_NE(drawing_, nullptr);
    ASSERT_NE(other_, nullptr);
    // Only the graphics entries are set and the rest stay null, so a saved file holds little
    // besides the frame and the graphics section.
    sections_.write_graphics = &qvw::WriteGraphicsSection;
    sections_.read_graphics = &qvw::ReadGraphicsSection;
    qv::win::ClearRecorded();
  }
  void TearDown() override {
    DrawingDispose(&other_);
    DrawingDispose(&drawing_);
    AppDispose(&app_);
    qv::win::ClearRecorded();
  }

  // A drawing with its root graphic.
  DrawingRecord* NewDrawing() {
    DrawingRecord* d = AppDrawingNewEx(app_, 0, nullptr, nullptr);
    if (d) DrawingSetGraphic(d, GraphicNewEx(app_, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
    return d;
  }

  qvw::NativeFileContext Context(qvw::NativeArchive* a, DrawingRecord* d, uint32_t settings) {
    qvw::NativeFileContext c;
    c.archive = a;
    c.app = app_;
    c.drawing = d;
    c.settings = settings;
    c.sections = &sections_;
    return c;
  }

  // One vertex object serves both ends, because adding it to the graphic copies its values.
  // Without a parent the line goes under the root of drawing_, which then owns it.
  GraphicRecord* Line(double x1, double y1, double x2, double y2, GraphicRecord* parent = nullptr) {
    GraphicRecord* g = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexRecord* v = VertexNewEx(x1, y1, 0);
    GraphicVertexAdd(g, v);
    VertexSet(v, x2, y2, 0);
    GraphicVertexAdd(g, v);
    VertexDispose(&v);
    GraphicAdd(parent ? parent : DrawingGetRootGraphic(drawing_), g);
    return g;
  }

  // The bytes of records written one after another from one coder state;
  // `marks` receives the stream size before each record.
  Bytes Records(const std::vector<GraphicRecord*>& graphics, uint32_t settings, std::vector<size_t>* marks) {
    qv::ole::MemoryStream* s = qv::ole::MemoryStream::Create();
    {
      qvw::StreamArchive a(s);
      qvw::NativeFileContext c = Context(&a, drawing_, settings);
      // The coder state remembers the last written values and must exist before the first record.
      // All the records share it, so a later one can leave out what has not changed.
      EXPECT_EQ(qvw::MakeCoderState(c, -1), 0);
      // Records normally stand inside the section's container, so the depth starts at 1 here.
      c.nesting = 1;
      for (GraphicRecord* g : graphics) {
        // The archive buffers its output. Without the flush the stream would be shorter than what
        // was written and the mark would be too low.
        a.Flush();
        if (marks) marks->push_back(s->Bytes().size());
        EXPECT_EQ(qvw::WriteGraphicRecord(c, g), 0);
      }
      qvw::FreeCoderState(c);
    }
    Bytes b = s->Bytes();
    s->Release();
    return b;
  }

  // The write's code goes to the caller through result when one is given. Otherwise a failure
  // shows up only in the Load that follows.
  Bytes Save(uint32_t settings, int32_t* result = nullptr) {
    qv::ole::MemoryStream* s = qv::ole::MemoryStream::Create();
    int32_t r;
    {
      qvw::StreamArchive a(s);
      qvw::NativeFileContext c = Context(&a, drawing_, settings);
      r = qvw::WriteNativeFile(c, 1);
    }
    if (result) *result = r;
    Bytes b = s->Bytes();
    s->Release();
    return b;
  }

  // Reads into other_ unless another drawing is given. Children are added to those already there,
  // so tests that count them use a fresh target for each load.
  int32_t Load(const Bytes& b, uint32_t settings = 7, DrawingRecord* into = nullptr) {
    qv::ole::MemoryStream* s = qv::ole::MemoryStream::Create(b.data(), b.size());
    int32_t r;
    {
      qvw::StreamArchive a(s);
      qvw::NativeFileContext c = Context(&a, into ? into : other_, settings);
      r = qvw::ReadNativeFile(c);
    }
    s->Release();
    return r;
  }

  // Lists the direct children of the root in order, not their descendants. The pointers belong to
  // the drawing and end with it.
  std::vector<GraphicRecord*> Children(DrawingRecord* d) {
    std::vector<GraphicRecord*> out;
    GraphicRecord* root = DrawingGetRootGraphic(d);
    uintptr_t it = 0;
    for (GraphicRecord* g = GraphicFirst(root, &it, 0, 1); g; g = GraphicNext(root, &it, 0, 1)) out.push_back(g);
    return out;
  }

  AppRecord* app_ = nullptr;
  DrawingRecord* drawing_ = nullptr;
  DrawingRecord* other_ = nullptr;
  qvw::NativeSections sections_{};
};

// Copies the number as it lies in memory, which gives the file's low-byte-first order on a
// little-endian machine: 42 becomes 42, 0, 0, 0.
Bytes Le32(int32_t v) {
  Bytes b(4);
  std::memcpy(b.data(), &v, 4);
  return b;
}
// The eight bytes of the real as they lie in memory, the form used for coordinates at full
// precision.
Bytes Le64(double v) {
  Bytes b(8);
  std::memcpy(b.data(), &v, 8);
  return b;
}
// Joins tags and numbers, so an expected record can be written out in reading order.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
bool Contains(const Bytes& hay, const Bytes& needle) {
  return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

TEST_F(GraphicRecordsTest, SecondOfTwoEqualLinesCarriesOnlyItsId) {
  GraphicRecord* a = Line(0, 0, 1, 1);
  GraphicRecord* b = Line(2, 3, 4, 5);
  GraphicSetID(a, 41);
  GraphicSetID(b, 42);
  std::vector<size_t> marks;
  // Settings 5: full precision, generated graphics, no extents.
  Bytes bytes = Records({a, b}, 5, &marks);
  Bytes second(bytes.begin() + static_cast<std::ptrdiff_t>(marks[1]), bytes.end());
  // After the id come just the two points and the closing 22, 44 bytes in all. Pen, brush and the
  // other properties equal those of the first line, which the coder state still holds, so they are
  // left out.
  Bytes expect = Cat({{23, 7}, Le32(42), {21, 19, 16}, Le64(2), Le64(3), {19, 16}, Le64(4), Le64(5), {22}});
  EXPECT_EQ(second, expect);
}

// Settings bit 0 picks eight-byte reals over four-byte ones, and type 17 adds z to x and y. With
// two bytes for tag and type, the sizes are 2+16=18, 2+24=26, 2+12=14 and 2+8=10. A z of 5e-8
// still counts as zero and 1e-6 does not.
struct PointCase {
  double z;
  uint32_t settings;
  uint8_t type;
  size_t item_bytes;  // tag, type and reals
};

TEST_F(GraphicRecordsTest, VertexEncodings) {
  const PointCase cases[] = {
      {0, 1, 16, 18}, {5e-8, 1, 16, 18}, {1e-6, 1, 17, 26}, {3, 0, 17, 14}, {3, 1, 17, 26}, {0, 0, 16, 10},
  };
  for (const PointCase& pc : cases) {
    GraphicRecord* g = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexRecord* v = VertexNewEx(1, 2, pc.z);
    GraphicVertexAdd(g, v);
    VertexDispose(&v);
    Bytes bytes = Records({g}, pc.settings, nullptr);
    // The graphic was not put into a drawing, so the test has to dispose it.
    GraphicDispose(&g);
    ASSERT_GE(bytes.size(), pc.item_bytes + 1);
    EXPECT_EQ(bytes.back(), 22);
    // The only vertex is the last item before the closing 22, so its place is counted back from
    // the end. For an 18-byte item that is 19 bytes before the end.
    size_t at = bytes.size() - 1 - pc.item_bytes;
    EXPECT_EQ(bytes[at], 19) << pc.z;
    EXPECT_EQ(bytes[at + 1], pc.type) << pc.z;
  }
}

TEST_F(GraphicRecordsTest, InformationStringsShortAndLong) {
  GraphicRecord* a = Line(0, 0, 1, 1);
  GraphicRecord* b = Line(0, 0, 1, 1);
  GraphicSetInfoString(a, std::string(255, 'a').c_str());
  GraphicSetInfoString(b, std::string(300, 'b').c_str());
  Bytes bytes = Records({a, b}, 5, nullptr);
  // A length of 255 is the largest that fits in one byte, so this string still takes the short
  // form.
  EXPECT_TRUE(Contains(bytes, Cat({{15, 1, 255}, Bytes(255, 'a')})));
  // Past 255 the length takes two bytes, low byte first: 300 is 0x012C, stored as 0x2C, 0x01.
  EXPECT_TRUE(Contains(bytes, Cat({{40, 25, 0x2C, 0x01}, Bytes(300, 'b')})));
  ASSERT_EQ(Load(Save(7)), 0);
  std::vector<GraphicRecord*> read = Children(other_);
  ASSERT_EQ(read.size(), 2u);
  char text[512] = {};
  // The long string is read first into the shared buffer, so the shorter one has to bring its own
  // terminator to compare equal.
  GraphicGetInfoString(read[1], text, sizeof text, nullptr);
  EXPECT_EQ(std::string(text), std::string(300, 'b'));
  GraphicGetInfoString(read[0], text, sizeof text, nullptr);
  EXPECT_EQ(std::string(text), std::string(255, 'a'));
}

TEST_F(GraphicRecordsTest, FirstTextOfTheWriteCarriesItsFont) {
  GraphicRecord* t = GraphicNewEx(app_, -1, GRAPHIC_KIND_TEXT, nullptr, 1);
  char scratch_font[256] = {};
  {
    qv::ole::MemoryStream* s = qv::ole::MemoryStream::Create();
    qvw::StreamArchive a(s);
    qvw::NativeFileContext c = Context(&a, drawing_, 5);
    qvw::MakeCoderState(c, -1);
    // Takes the font that a new coder state starts with. The text below gets the same one, so a
    // plain comparison with the state would find nothing to write.
    GraphicGetTextFont(c.scratch_graphic, scratch_font, sizeof scratch_font);
    qvw::FreeCoderState(c);
    s->Release();
  }
  GraphicSetTextFont(t, scratch_font);
  Bytes bytes = Records({t}, 5, nullptr);
  // The item has a one-byte length and then the characters, without a terminator. It must appear
  // although the font equals the state's, since this is the first text of the write.
  Bytes font = Cat({{25, 1, static_cast<uint8_t>(std::strlen(scratch_font))}});
  font.insert(font.end(), scratch_font, scratch_font + std::strlen(scratch_font));
  EXPECT_TRUE(Contains(bytes, font));
  GraphicDispose(&t);
}

// A text read back has its box cleared: the layout bits it was written
// with are gone and it waits for regeneration.
TEST_F(GraphicRecordsTest, TextReadBackHasItsBoxCleared) {
  GraphicRecord* t = GraphicNewEx(app_, -1, GRAPHIC_KIND_TEXT, nullptr, 1);
  GraphicSetInfoString(t, "Hello");
  // Sets one of the three bits covered by the mask 0x7000 checked below, so the check does not
  // pass just because the bits were clear from the start.
  GraphicSetTextFlags(t, static_cast<uint16_t>(GraphicGetTextFlags(t) | 0x1000));
  GraphicAdd(DrawingGetRootGraphic(drawing_), t);
  ASSERT_EQ(Load(Save(7)), 0);
  std::vector<GraphicRecord*> read = Children(other_);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(GraphicGetKind(read[0]), GRAPHIC_KIND_TEXT);
  EXPECT_EQ(GraphicGetTextFlags(read[0]) & 0x7000, 0);
}

TEST_F(GraphicRecordsTest, RoundTripOfLinesGroupsAndStyles) {
  GraphicRecord* a = Line(0, 0, 10, 5);
  GraphicSetPenColor(a, 0x123456);
  GraphicSetPenWidth(a, 0.5);
  GraphicSetBrushColor(a, 0x00FF00);
  // The group has no points of its own, only two lines as children, so its record has to nest
  // theirs.
  GraphicRecord* group = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicAdd(DrawingGetRootGraphic(drawing_), group);
  Line(1, 1, 2, 2, group);
  GraphicRecord* inner = Line(3, 3, 4, 4, group);
  GraphicSetPenColor(inner, -2);
  // Starts as -1, so the assertion passes only if Save really stored a result of 0.
  int32_t r = -1;
  Bytes file = Save(7, &r);
  ASSERT_EQ(r, 0);
  ASSERT_EQ(Load(file), 0);
  std::vector<GraphicRecord*> read = Children(other_);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(GraphicGetPenColor(read[0]), 0x123456);
  // Compared as float, which is enough here: 0.5 is exact in either precision.
  EXPECT_FLOAT_EQ(static_cast<float>(GraphicGetPenWidth(read[0])), 0.5f);
  EXPECT_EQ(GraphicGetBrushColor(read[0]), 0x00FF00);
  ASSERT_EQ(GraphicVertexCount(read[0], 0, 0), 2);
  EXPECT_EQ(VertexGetX(GraphicVertexAt(read[0], 1)), 10);
  EXPECT_EQ(VertexGetY(GraphicVertexAt(read[0], 1)), 5);
  EXPECT_EQ(GraphicCount(read[1], 0, 1), 2);
  uintptr_t it = 0;
  GraphicRecord* first = GraphicFirst(read[1], &it, 0, 1);
  GraphicRecord* second = GraphicNext(read[1], &it, 0, 1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(VertexGetX(GraphicVertexAt(first, 0)), 1);
  // A pen colour -2 in a file comes back as -4.
  EXPECT_EQ(GraphicGetPenColor(second), -4);
}

TEST_F(GraphicRecordsTest, RepeatedPointsDroppedOnlyAfterTenPoints) {
  struct Case {
    int points;
    int repeat_at;  // index of the point that repeats the one before
    uint32_t settings;
    int expect;
  };
  // Bit 0x80 makes the reader drop a point equal to the one before it. The repeat at index 14 of
  // 20 goes, leaving 19; the one at index 4 of 8 comes too early and stays; without the bit all 20
  // stay.
  const Case cases[] = {{20, 14, 7 | 0x80, 19}, {8, 4, 7 | 0x80, 8}, {20, 14, 7, 20}};
  for (const Case& k : cases) {
    DrawingRecord* from = NewDrawing();
    DrawingRecord* into = NewDrawing();
    GraphicRecord* g = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (int i = 0; i < k.points; ++i) {
      // From repeat_at on, x lags by one. With 14, points 13 and 14 both have x = 13 and the last
      // point has x = 18.
      int x = i >= k.repeat_at ? i - 1 : i;
      VertexSet(v, x, 0, 0);
      GraphicVertexAdd(g, v);
    }
    VertexDispose(&v);
    GraphicAdd(DrawingGetRootGraphic(from), g);
    // Save writes drawing_, so the case's drawing takes its place for the call. The swap back lets
    // TearDown dispose the right one.
    std::swap(from, drawing_);
    Bytes file = Save(7);
    std::swap(from, drawing_);
    // Every file is saved with 7, so the different outcomes come from the settings given to the
    // reader.
    ASSERT_EQ(Load(file, k.settings, into), 0);
    std::vector<GraphicRecord*> read = Children(into);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(GraphicVertexCount(read[0], 0, 0), k.expect) << k.points;
    DrawingDispose(&into);
    DrawingDispose(&from);
  }
}

TEST_F(GraphicRecordsTest, GeneratedChildrenOnlyWithSettingsBit2) {
  Line(0, 0, 1, 1);
  GraphicRecord* generated = Line(5, 5, 6, 6);
  // Flag 0x80 marks the second line as generated, and settings bit 2 (value 4) decides whether
  // such graphics are kept.
  prGraphicSetFlags(generated, prGraphicGetFlags(generated) | 0x80);
  // 3 lacks bit 2 and 7 has it. Load is given 7 both times, so the settings used for saving make
  // the difference.
  ASSERT_EQ(Load(Save(3)), 0);
  EXPECT_EQ(Children(other_).size(), 1u);
  // A fresh target, so that the count of two does not include the line loaded before.
  DrawingRecord* into = NewDrawing();
  ASSERT_EQ(Load(Save(7), 7, into), 0);
  EXPECT_EQ(Children(into).size(), 2u);
  DrawingDispose(&into);
}

TEST_F(GraphicRecordsTest, DataKindCopiedByteForByte) {
  GraphicRecord* holder = Line(0, 0, 1, 1);
  GraphicRecord* data = GraphicNewEx(app_, -1, GRAPHIC_KIND_DATA, nullptr, 0);
  // 70000 is more than 65535, so a length cut to 16 bits would show. The pattern runs 3, 10, 17
  // and so on, so shifted or swapped bytes would show as well.
  Bytes block(70000);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7 + 3);
  ASSERT_EQ(GraphicReplaceKindData(data, block.data(), static_cast<int32_t>(block.size())), 1);
  GraphicAdd(holder, data);
  ASSERT_EQ(Load(Save(7)), 0);
  std::vector<GraphicRecord*> read = Children(other_);
  ASSERT_EQ(read.size(), 1u);
  uintptr_t it = 0;
  GraphicRecord* child = GraphicFirst(read[0], &it, 0, 1);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(GraphicGetKind(child), GRAPHIC_KIND_DATA);
  ASSERT_EQ(GraphicGetKindDataLength(child), 70000);
  EXPECT_EQ(std::memcmp(GraphicGetKindDataBytes(child), block.data(), block.size()), 0);
}

TEST_F(GraphicRecordsTest, InsertionBeforeItsBlockGetsPlaceholder) {
  struct Case {
    const char* name;
    uint16_t expect_flags;
  };
  // Both names are unknown to the drawing when the insertion is read. The model space name also
  // sets bit 0 of the insertion's flags, which an ordinary name leaves clear.
  const Case cases[] = {{"B1", 0}, {"$MODEL_SPACE", 1}};
  for (const Case& k : cases) {
    DrawingRecord* into = NewDrawing();
    // The graphics section of a container holding one insertion.
    Bytes name(k.name, k.name + std::strlen(k.name));
    // A count of 1 comes first. Each 21 opens a level, the container and then the insertion, and
    // the two 22 bytes at the end close them. The block's name is stored as its length and
    // characters.
    Bytes body = Cat({Le32(1), {21, 12, 5, 17, 21, 18, 1, static_cast<uint8_t>(name.size())}, name,
                      {5, 0, 22, 22}});
    qv::ole::MemoryStream* s = qv::ole::MemoryStream::Create(body.data(), body.size());
    {
      qvw::StreamArchive a(s);
      qvw::NativeFileContext c = Context(&a, into, 7);
      ASSERT_EQ(qvw::ReadGraphicsSection(c), 0);
    }
    s->Release();
    TableRecord* blocks = DrawingGetTable(into, "_Blocks_");
    uint16_t id = BlocksFindBlock(blocks, k.name);
    // No block was ever defined, so an id other than 0 means that the reader made an entry under
    // that name. The insertion must point to that same entry.
    EXPECT_NE(id, 0) << k.name;
    std::vector<GraphicRecord*> read = Children(into);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(InsertGetBlockID(read[0]), id);
    EXPECT_EQ(InsertGetFlags(read[0]) & 1, k.expect_flags) << k.name;
    DrawingDispose(&into);
  }
}

TEST_F(GraphicRecordsTest, DeepNestingFails) {
  Bytes body = Le32(0);
  body.push_back(21);  // the container
  for (int i = 0; i < 300; ++i) body.push_back(21);
  // 301 levels are opened and 301 closed, counting the container, so the stream is balanced. The
  // failure comes from the depth and not from a missing end.
  for (int i = 0; i < 301; ++i) body.push_back(22);
  qv::ole::MemoryStream* s = qv::ole::MemoryStream::Create(body.data(), body.size());
  {
    qvw::StreamArchive a(s);
    qvw::NativeFileContext c = Context(&a, other_, 7);
    EXPECT_EQ(qvw::ReadGraphicsSection(c), -8202);
  }
  s->Release();
  // The graphics built before the limit was reached must not stay in the drawing.
  EXPECT_TRUE(Children(other_).empty());
}

TEST_F(GraphicRecordsTest, EveryCutOrFlippedByteFailsCleanly) {
  // The drawing mixes points, an information string, a nested group and kind data, so that cuts
  // and flips land in many sorts of item.
  GraphicRecord* a = Line(0, 0, 10, 5);
  GraphicSetInfoString(a, "info");
  GraphicRecord* group = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicAdd(DrawingGetRootGraphic(drawing_), group);
  Line(1, 1, 2, 2, group);
  GraphicRecord* data = GraphicNewEx(app_, -1, GRAPHIC_KIND_DATA, nullptr, 0);
  const char bytes[] = "kind data";
  // sizeof counts the terminator too, so ten bytes are stored.
  GraphicReplaceKindData(data, bytes, sizeof bytes);
  GraphicAdd(group, data);
  Bytes file = Save(7);
  // Every cut before the end section's code (its count is not checked).
  DrawingRecord* into = NewDrawing();
  // The longest cut drops five bytes, the end code and its four-byte count. All the loads share
  // one target, since only the result code matters here.
  for (size_t n = 0; n + 4 < file.size(); ++n)
    EXPECT_LT(Load(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n)), 7, into), 0) << n;
  // Every flipped byte of the graphics section: any result, never a crash,
  // a hang or a read past the data.
  const Bytes start = Cat({{10}, Le32(2), {12, 5, 1}});
  // The section is found by its first bytes, which include the count of 2 for the line and the
  // group under the root.
  auto at = std::search(file.begin(), file.end(), start.begin(), start.end());
  ASSERT_NE(at, file.end());
  // Stops just before the end section's code, five bytes from the end, so the end section itself
  // is left intact.
  for (size_t n = static_cast<size_t>(at - file.begin()); n + 5 < file.size(); ++n) {
    Bytes bad = file;
    // Inverting all eight bits changes the byte whatever its value was, so no round repeats the
    // good file.
    bad[n] ^= 0xFF;
    Load(bad, 7, into);
  }
  DrawingDispose(&into);
}

}  // namespace
