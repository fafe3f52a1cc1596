// Attributes of graphic records that need the engine's record accessors: a
// text-group graphic without text attributes takes the engine's default
// text record before it is written, a parametric vertex graphic read from a
// state without a text record has text style 0, and both closed bits of a
// mesh go through the current layout.
#include "older_files_fixture.h"

namespace oldfiles {
namespace {

constexpr uint32_t kCurrent = 0x1;

using RecordAttributesTest = OlderFilesTest;

TEST_F(RecordAttributesTest, AGraphicWithoutTextAttributesTakesTheDefaultRecord) {
  GraphicRecord* curve = Poly({{0, 0}, {1, 1}, {2, 0}}, curve_);
  GraphicSetTextSt(curve, 0);
  ASSERT_EQ(GraphicGetTextSt(curve), 0);
  GraphicRecord* line = Poly({{0, 0}, {1, 1}});  // not of the text group
  GraphicSetTextSt(line, 0);
  std::vector<uint8_t> tags = Tags(Items(Records({curve, line}, kCurrent), 8));
  EXPECT_EQ(GraphicGetTextSt(curve), 1);
  EXPECT_EQ(GraphicGetTextSt(line), 0);
  EXPECT_EQ(std::count(tags.begin(), tags.end(), 25), 1);  // the curve's text group has its font
}

// A state without a text record, made here: the graphic read from it has a
// text record with style 0 (the engine gives a vertex graphic that takes a
// regen method the default record, so the reader's own rule for such a
// graphic is a safeguard that this engine never needs).
TEST_F(RecordAttributesTest, AParametricVertexGraphicReadFromAStateWithoutTextRecordHasStyleZero) {
  const std::string kind = "QVW30CURVE";
  Bytes b = {12, 5, 11, 11, 1, static_cast<uint8_t>(kind.size())};
  b.insert(b.end(), kind.begin(), kind.end());
  b.insert(b.end(), {21, 19, 16});
  b.insert(b.end(), 16, 0);
  b.insert(b.end(), {22, 22});
  qv::ole::MemoryStream* s = qv::ole::MemoryStream::Create(b.data(), b.size());
  {
    qvw::StreamArchive a(s);
    qvw::NativeFileContext c;
    c.archive = &a;
    c.app = app_;
    c.drawing = back_;
    c.settings = kCurrent;
    ASSERT_EQ(qvw::MakeCoderState(c, 0), 0);
    GraphicSetTextSt(c.scratch_graphic, 0);
    c.nesting = 1;
    EXPECT_EQ(qvw::ReadGraphicRecord(c, Root(back_)), 0);
    qvw::FreeCoderState(c);
  }
  s->Release();
  auto back = Children(Root(back_));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(GraphicGetRegenMethod(back[0]), curve_);
  EXPECT_NE(GraphicGetTextSt(back[0]), 0);
  EXPECT_EQ(GraphicGetTextStyle(back[0]), 0);
}

TEST_F(RecordAttributesTest, BothClosedBitsOfAMeshRoundTrip) {
  for (int32_t flags : {0, 1, 2, 3}) {
    SCOPED_TRACE(flags);
    GraphicRecord* mesh = GraphicNewEx(app_, -1, GRAPHIC_KIND_MESH, nullptr, 0);
    for (int i = 0; i < 4; ++i) {
      VertexRecord* v = VertexNewEx(i % 2, i / 2, 0);
      GraphicVertexAdd(mesh, v);
      VertexDispose(&v);
    }
    GraphicSetMeshCounts(mesh, 2, 2);
    GraphicSetClosedFlags(mesh, flags);
    GraphicAdd(Root(), mesh);
    DrawingDispose(&back_);
    back_ = NewDrawing();
    ASSERT_EQ(Load(Save(kCurrent)), 0);
    auto back = Children(Root(back_));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(GraphicGetClosedFlags(back[0]), flags);
    GraphicDispose(&mesh);
  }
}

}  // namespace
}  // namespace oldfiles
