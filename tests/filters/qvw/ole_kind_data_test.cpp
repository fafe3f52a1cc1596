// OLE graphics through a whole file: the kind data carries the item number
// the host's OLE handler gives (256, then the number), reading gives it to
// the graphic and puts the graphic on the drawing's OLE list; without a
// handler the number is -1; a record cut inside its kind data fails and
// leaves nothing on the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "native_file.h"
#include "ole/storage.h"
#include "support/test_env.h"
#include "table_sections.h"
#include "win/ui.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Answers the item request with its number, everything else with 1.
struct ItemHandler : OleHandler {
  int32_t item = 42;
  int items_asked = 0;
  ItemHandler() { request = &Request; }
  static int32_t Request(OleHandler* self, int32_t code, void*) {
    // The downcast holds because Request is installed only by the ItemHandler constructor, so self
    // is the base part of an ItemHandler.
    auto* h = static_cast<ItemHandler*>(self);
    if (code == OLE_REQUEST_ITEM) {
      ++h->items_asked;
      return h->item;
    }
    return 1;
  }
};

// Tests save drawing_ and load the bytes into other_, two drawings of one app, so whatever other_
// holds after Load came out of the file.
class OleKindDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string ini = qvtest::NewTempDir("qvwole") + "/qvw.ini";
    app_ = AppNewEx(nullptr, nullptr, ini.c_str(), nullptr, "qvw", 0, nullptr, nullptr);
    ASSERT_NE(app_, nullptr);
    drawing_ = NewDrawing();
    other_ = NewDrawing();
  }
  void TearDown() override {
    DrawingDispose(&other_);
    DrawingDispose(&drawing_);
    AppDispose(&app_);
    qv::win::ClearRecorded();
  }
  DrawingRecord* NewDrawing() {
    DrawingRecord* d = AppDrawingNewEx(app_, 0, nullptr, nullptr);
    if (d) DrawingSetGraphic(d, GraphicNewEx(app_, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
    return d;
  }
  qvw::NativeFileContext Context(qvw::NativeArchive* a, DrawingRecord* d) {
    qvw::NativeFileContext c;
    c.archive = a;
    c.app = app_;
    c.drawing = d;
    c.settings = 7;
    c.sections = &qvw::DrawingFileSections();
    return c;
  }
  // The archive's scope closes before the bytes are taken, so anything it still does on
  // destruction is in them, and the bytes are copied out before Release gives the stream up.
  Bytes Save() {
    qv::ole::MemoryStream* s = qv::ole::MemoryStream::Create();
    {
      qvw::StreamArchive a(s);
      qvw::NativeFileContext c = Context(&a, drawing_);
      EXPECT_EQ(qvw::WriteNativeFile(c, 1), 0);
    }
    Bytes b = s->Bytes();
    s->Release();
    return b;
  }
  int32_t Load(const Bytes& b) {
    qv::ole::MemoryStream* s = qv::ole::MemoryStream::Create(b.data(), b.size());
    int32_t r;
    {
      qvw::StreamArchive a(s);
      qvw::NativeFileContext c = Context(&a, other_);
      r = qvw::ReadNativeFile(c);
    }
    s->Release();
    return r;
  }
  GraphicRecord* AddOle(OleHandler* handler) {
    GraphicRecord* g = GraphicNewEx(app_, -1, GRAPHIC_KIND_OLE, nullptr, 1);
    // The accessor gives a const pointer; the cast lets the test set the identity and handler in
    // the record itself, before the graphic joins the drawing.
    auto* d = static_cast<OleGraphicData*>(const_cast<void*>(GraphicGetKindDataBytes(g)));
    d->identity[0] = 1;
    d->handler = handler;
    OleGraphicSetVertices(g, 1, 1, 5, 3);
    GraphicAdd(DrawingGetRootGraphic(drawing_), g);
    return g;
  }
  static const OleGraphicData* Data(GraphicRecord* g) {
    return static_cast<const OleGraphicData*>(GraphicGetKindDataBytes(g));
  }
  GraphicRecord* First(DrawingRecord* d) {
    uintptr_t it = 0;
    return GraphicFirst(DrawingGetRootGraphic(d), &it, 0, 1);
  }
  // Gives the two numbers as eight bytes, lowest byte first: 256 and 42 become 00 01 00 00 2A 00
  // 00 00, and -1 becomes FF FF FF FF. The cast to unsigned keeps the shift of a negative number
  // well defined.
  static Bytes Longs(int32_t a, int32_t b) {
    Bytes out;
    for (int32_t v : {a, b})
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
    return out;
  }
  static size_t Find(const Bytes& b, const Bytes& what) {
    const auto at = std::search(b.begin(), b.end(), what.begin(), what.end());
    return at == b.end() ? std::string::npos : static_cast<size_t>(at - b.begin());
  }
  // The handlers outlive the drawings (released in TearDown).
  ItemHandler handler_, second_;
  AppRecord* app_ = nullptr;
  DrawingRecord* drawing_ = nullptr;
  DrawingRecord* other_ = nullptr;
};

TEST_F(OleKindDataTest, ItemNumberTravelsAndTheGraphicJoinsTheOleList) {
  ItemHandler& handler = handler_;
  AddOle(&handler);
  const Bytes file = Save();
  EXPECT_EQ(handler.items_asked, 1);
  EXPECT_NE(Find(file, Longs(256, 42)), std::string::npos);
  ASSERT_EQ(Load(file), 0);
  GraphicRecord* back = First(other_);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(GraphicGetKind(back), GRAPHIC_KIND_OLE);
  EXPECT_EQ(Data(back)->item, 42);
  // Read graphics have no object and no handler of their own yet.
  EXPECT_EQ(Data(back)->identity[0], 0u);
  EXPECT_EQ(Data(back)->handler, nullptr);
  EXPECT_EQ(DrawingGetFirstOleGraphic(other_), back);
  // The frame travels as the graphic's vertices.
  VertexRecord* frame[6] = {};
  ASSERT_NE(OleGraphicGetVertices(back, frame), 0);
  // AddOle set the frame with the corners (1, 1) and (5, 3). Their midpoint is ((1 + 5) / 2, (1 +
  // 3) / 2) = (3, 2), which is what the first frame vertex holds.
  EXPECT_DOUBLE_EQ(VertexGetX(frame[0]), 3);
  EXPECT_DOUBLE_EQ(VertexGetY(frame[0]), 2);
}

TEST_F(OleKindDataTest, WithoutAHandlerTheItemIsMinusOne) {
  AddOle(nullptr);
  ItemHandler& handler = second_;
  handler.item = 7;
  AddOle(&handler);
  const Bytes file = Save();
  EXPECT_NE(Find(file, Longs(256, -1)), std::string::npos);
  EXPECT_NE(Find(file, Longs(256, 7)), std::string::npos);
  ASSERT_EQ(Load(file), 0);
  uintptr_t it = 0;
  GraphicRecord* root = DrawingGetRootGraphic(other_);
  GraphicRecord* a = GraphicFirst(root, &it, 0, 1);
  // Children come back in the order they were added, so a is the graphic without a handler and b
  // the one with number 7.
  GraphicRecord* b = GraphicNext(root, &it, 0, 1);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Data(a)->item, -1);
  EXPECT_EQ(Data(b)->item, 7);
  // Newest first, both on the list.
  GraphicRecord* head = DrawingGetFirstOleGraphic(other_);
  ASSERT_NE(head, nullptr);
  // Either graphic may be the head, since this check does not fix the order; a non-null next on
  // the head shows that the other one is linked too.
  EXPECT_TRUE(head == a || head == b);
  EXPECT_NE(Data(head)->next, nullptr);
}

TEST_F(OleKindDataTest, CutInsideTheKindDataFailsAndLeavesTheListEmpty) {
  ItemHandler& handler = handler_;
  AddOle(&handler);
  const Bytes file = Save();
  const size_t at = Find(file, Longs(256, 42));
  ASSERT_NE(at, std::string::npos);
  // With the pair starting at offset at, the first cut leaves two of the four bytes of 256, and
  // the second leaves 256 whole and two of the four bytes of 42.
  for (size_t cut : {at + 2, at + 6}) {
    SCOPED_TRACE(cut);
    // Each cut reads into a fresh drawing, so the empty list and root seen below belong to this
    // cut alone.
    DrawingDispose(&other_);
    other_ = NewDrawing();
    EXPECT_NE(Load(Bytes(file.begin(), file.begin() + static_cast<long>(cut))), 0);
    EXPECT_EQ(DrawingGetFirstOleGraphic(other_), nullptr);
    EXPECT_EQ(First(other_), nullptr);
  }
}

}  // namespace
