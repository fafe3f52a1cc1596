// The 3.0 layout of graphic records, each difference from the current
// layout as a row: left-out kinds, the root as a vertex graphic, parameters
// carried converted by the data child and put back afterwards (also after a
// failing child and an abort), hatch cross and winding in the flag word,
// the closed mark alone, the pen and brush order, the text items it has not,
// the info string, curve handles; and the 3.0 branches of the frame and the
// table sections through real 3.0 saves.
#include "older_files_fixture.h"
#include "qvw_exports.h"

namespace oldfiles {
namespace {

constexpr uint32_t k30 = 0x100 | 0x1;  // 3.0 layout, doubles
constexpr uint32_t kCurrent = 0x1;

class Layout30Test : public OlderFilesTest {
 protected:
  // The value a property has in the block of the first data child written
  // in `record`, read through a fresh graphic of the kind holding it.
  uint16_t WrittenParameter(const Bytes& record, int32_t method, int32_t number) {
    std::vector<Item> items = Items(record, 8);
    const Item* data = nullptr;
    for (const Item& i : items)
      if (i.tag == 18 && i.type == 7) data = &i;  // the data child's kind data comes last
    EXPECT_NE(data, nullptr);
    if (!data) return 0xABAB;
    GraphicRecord* probe = GraphicNewEx(app_, method, GRAPHIC_KIND_VERTEX, nullptr, 0);
    GraphicRecord* child = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_DATA, nullptr, 1);
    const int32_t n = static_cast<int32_t>(data->value.size()) - 4;
    void* bytes = MODLXNewEx(n);
    std::memcpy(bytes, data->value.data() + 4, static_cast<size_t>(n));
    MODLXDisposeEx(GraphicSetKindData(child, bytes, n));
    GraphicAdd(probe, child);
    uint16_t v = Get(probe, number);
    GraphicDispose(&probe);
    return v;
  }
};

// Writing stops when the host's progress step answers 0.
int16_t StopAtOnce(int32_t, const char*) { return 0; }

TEST_F(Layout30Test, MeshesViewportsAndSurfacesAreLeftOutButCounted) {
  for (int32_t kind : {GRAPHIC_KIND_MESH, GRAPHIC_KIND_VIEWPORT, GRAPHIC_KIND_SURFACE}) {
    GraphicRecord* g = GraphicNewEx(app_, -1, kind, nullptr, 0);
    Poly({{7, 7}, {8, 8}}, 0, g);  // a subtree of its own
    GraphicAdd(Root(), g);
  }
  Poly({{0, 0}, {1, 1}});
  for (uint32_t settings : {k30, kCurrent}) {
    SCOPED_TRACE(settings);
    qv::ole::MemoryStream* s = qv::ole::MemoryStream::Create();
    {
      qvw::StreamArchive a(s);
      qvw::NativeFileContext c;
      c.archive = &a;
      c.app = app_;
      c.drawing = drawing_;
      c.settings = settings;
      ASSERT_EQ(qvw::WriteGraphicsSection(c), 0);
    }
    Bytes b = s->Bytes();
    s->Release();
    ASSERT_GE(b.size(), 4u);
    int32_t count = 0;
    std::memcpy(&count, b.data(), 4);
    EXPECT_EQ(count, 4);  // the count still counts them
    std::vector<Item> items = Items(Bytes(b.begin() + 4, b.end()), 8);
    int32_t starts = 0;
    for (const Item& i : items) starts += i.tag == 21;
    // The root, the line, and in the current layout also the three with their lines.
    EXPECT_EQ(starts, settings == k30 ? 2 : 8);
  }
  ASSERT_EQ(Load(Save(k30)), 0);
  std::vector<GraphicRecord*> read = Children(Root(back_));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(GraphicGetKind(read[0]), GRAPHIC_KIND_VERTEX);
}

TEST_F(Layout30Test, TheRootIsWrittenAsAVertexGraphic) {
  Poly({{0, 0}, {1, 1}});
  for (uint32_t settings : {k30, kCurrent}) {
    Bytes b = Records({Root()}, settings);
    std::vector<Item> items = Items(b, 8);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0].tag, 12);
    ASSERT_EQ(items[0].value.size(), 1u);
    EXPECT_EQ(items[0].value[0], settings == k30 ? 11 : 1);
  }
}

TEST_F(Layout30Test, ArrowheadKindsAreWrittenConvertedAndPutBack) {
  struct Case {
    uint16_t arrow1, arrow2, written1, written2;
  };
  const Case cases[] = {{2, 5, 2, 2}, {12, 0, 7, 0}, {4, 10, 1, 7}, {3, 11, 3, 7}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.arrow1);
    GraphicRecord* dim = Poly({{0, 0}, {10, 0}}, dim_lin_);
    Set(dim, 4, k.arrow1);
    Set(dim, 5, k.arrow2);
    // Not marked for regeneration: converting the values must not mark it.
    prGraphicSetFlags(dim, prGraphicGetFlags(dim) & ~0x20u);
    const uint32_t flags = prGraphicGetFlags(dim);
    Bytes b = Records({dim}, k30);
    std::optional<Item> word = Find(Head(Items(b, 8)), 14);
    ASSERT_TRUE(word.has_value());
    EXPECT_EQ(static_cast<uint32_t>(word->Long()) & 0x20u, 0u);
    EXPECT_EQ(WrittenParameter(b, dim_lin_, 4), k.written1);
    EXPECT_EQ(WrittenParameter(b, dim_lin_, 5), k.written2);
    EXPECT_EQ(Get(dim, 4), k.arrow1);
    EXPECT_EQ(Get(dim, 5), k.arrow2);
    EXPECT_EQ(prGraphicGetFlags(dim), flags);
    // The current layout writes the values as they are.
    Bytes current = Records({dim}, kCurrent);
    EXPECT_EQ(WrittenParameter(current, dim_lin_, 4), k.arrow1);
    GraphicDispose(&dim);
  }
}

TEST_F(Layout30Test, CurveTypeIsWrittenSwappedAndPutBack) {
  const std::pair<uint16_t, uint16_t> cases[] = {{1, 0}, {0, 1}, {2, 1}};
  for (const auto& k : cases) {
    GraphicRecord* curve = Poly({{0, 0}, {3, 0}, {3, 3}}, curve_);
    Set(curve, 3, k.first);
    Bytes b = Records({curve}, k30);
    EXPECT_EQ(WrittenParameter(b, curve_, 3), k.second) << k.first;
    EXPECT_EQ(Get(curve, 3), k.first);
    GraphicDispose(&curve);
  }
}

TEST_F(Layout30Test, ParametersComeBackAfterAnAbortAndAfterAFailingChild) {
  HostCallbacks cb{};
  cb.progress_step = &StopAtOnce;
  AppSetHostCallbacks(app_, &cb);
  // An abort at the dimension's own step (the section counts 60 graphics).
  GraphicRecord* dim = Poly({{0, 0}, {10, 0}}, dim_lin_);
  Set(dim, 4, 8);
  for (int i = 0; i < 59; ++i) Poly({{0, 0}, {1, double(i)}});
  const uint32_t flags = prGraphicGetFlags(dim);
  int32_t r = 0;
  Save(k30, &r);
  EXPECT_EQ(r, -4102);
  EXPECT_EQ(Get(dim, 4), 8);
  EXPECT_EQ(prGraphicGetFlags(dim), flags);
  // A dimension written as the container: its first child fails.
  GraphicRecord* owner = Poly({{0, 0}, {10, 0}}, dim_lin_);
  Set(owner, 5, 9);
  for (int i = 0; i < 60; ++i) Poly({{0, 0}, {1, double(i)}}, 0, owner);
  qv::ole::MemoryStream* s = qv::ole::MemoryStream::Create();
  {
    qvw::StreamArchive a(s);
    qvw::NativeFileContext c;
    c.archive = &a;
    c.app = app_;
    c.drawing = drawing_;
    c.container = owner;
    c.settings = k30;
    EXPECT_EQ(qvw::WriteGraphicsSection(c), -4102);
  }
  s->Release();
  EXPECT_EQ(Get(owner, 5), 9);
  cb.progress_step = nullptr;
  AppSetHostCallbacks(app_, &cb);
}

TEST_F(Layout30Test, HatchCrossAndWindingGoIntoTheFlagWord) {
  GraphicRecord* a = Poly({{0, 0}, {1, 0}, {1, 1}});
  GraphicRecord* b = Poly({{0, 0}, {1, 0}, {1, 1}});
  GraphicSetHatchCross(b, 1);
  GraphicSetBrushWinding(b, 2);
  GraphicSetBrushOriginByEntity(b, 1);
  const uint32_t flags = prGraphicGetFlags(b) & ~(0xFu << 17);
  prGraphicSetFlags(b, flags);
  std::vector<size_t> marks;
  Bytes bytes = Records({a, b}, k30, &marks);
  std::vector<Item> second = Head(Items(Part(bytes, marks, 1), 8));
  std::optional<Item> word = Find(second, 14);
  ASSERT_TRUE(word.has_value());
  EXPECT_EQ(static_cast<uint32_t>(word->Long()), flags | 0x20000 | 0x100000);
  for (uint8_t tag : {34, 35, 36}) EXPECT_FALSE(Find(second, tag).has_value()) << int(tag);
  // The current layout: the flag word as it is and the brush flags item.
  marks.clear();
  bytes = Records({a, b}, kCurrent, &marks);
  second = Head(Items(Part(bytes, marks, 1), 8));
  EXPECT_TRUE(Find(second, 34).has_value());
  // Its word equals the first line's, so it is not written again.
  EXPECT_FALSE(Find(second, 14).has_value());
}

TEST_F(Layout30Test, TheClosedByteCarriesTheClosedMarkAlone) {
  GraphicRecord* g = Poly({{0, 0}, {1, 0}, {1, 1}});
  GraphicSetClosedFlags(g, 3);
  GraphicRecord* open_rows = Poly({{0, 0}, {1, 0}, {1, 1}});
  GraphicSetClosedFlags(open_rows, 2);
  std::vector<size_t> marks;
  Bytes b = Records({g, open_rows}, k30, &marks);
  std::optional<Item> closed = Find(Head(Items(Part(b, marks, 0), 8)), 10);
  ASSERT_TRUE(closed.has_value());
  EXPECT_EQ(closed->value, Bytes{1});
  // Bit 1 alone is neither compared nor written: back to open.
  closed = Find(Head(Items(Part(b, marks, 1), 8)), 10);
  ASSERT_TRUE(closed.has_value());
  EXPECT_EQ(closed->value, Bytes{0});
  marks.clear();
  b = Records({g, open_rows}, kCurrent, &marks);
  closed = Find(Head(Items(Part(b, marks, 0), 8)), 10);
  ASSERT_TRUE(closed.has_value());
  EXPECT_EQ(closed->value, Bytes{3});
  closed = Find(Head(Items(Part(b, marks, 1), 8)), 10);
  ASSERT_TRUE(closed.has_value());
  EXPECT_EQ(closed->value, Bytes{2});
}

TEST_F(Layout30Test, PenAndBrushItemsInTheOrderOfEachLayout) {
  TableRecord* lines = DrawingGetTable(drawing_, "_LineStyles_");
  const double dash[2] = {1, -1};
  int16_t ls = LineStyleNew(lines, "Dashed2", 0, 0, 2, dash);
  int16_t bs = BrushStyleNew(DrawingGetTable(drawing_, "_BrushStyles_"), "Stock", 2);
  GraphicRecord* g = Poly({{0, 0}, {1, 0}, {1, 1}});
  GraphicSetPenColor(g, 0x123456);
  GraphicSetPenWidth(g, 0.5);
  GraphicSetPenScale(g, 2);
  GraphicSetPenStyle(g, ls);
  GraphicSetBrushColor(g, 0x654321);
  GraphicSetBrushAngle(g, 0.25);
  GraphicSetBrushScale(g, 3);
  GraphicSetBrushStyle(g, bs);
  auto order = [&](uint32_t settings) {
    std::vector<uint8_t> out;
    for (uint8_t t : Tags(Head(Items(Records({g}, settings), 8))))
      if (t >= 2 && t <= 9) out.push_back(t);
    return out;
  };
  EXPECT_EQ(order(k30), (std::vector<uint8_t>{2, 6, 3, 5, 7, 9, 4, 8}));
  EXPECT_EQ(order(kCurrent), (std::vector<uint8_t>{2, 3, 5, 4, 6, 7, 9, 8}));
}

TEST_F(Layout30Test, TextsHaveNoModeSlantMatrixOrReferencePointAndNoForcedFont) {
  GraphicRecord* t = GraphicNewEx(app_, -1, GRAPHIC_KIND_TEXT, nullptr, 0);
  GraphicAdd(Root(), t);
  GraphicSetTextMode(t, 2);
  GraphicSetTextGlyphSlant(t, 0.25);
  Matrix* m = MatrixNewEx();
  MatrixSetElement(m, 3, 0, 5);
  GraphicSetMatrix(t, m);
  MatrixDispose(&m);
  VertexRecord* ref = VertexNewEx(1, 2, 3);
  GraphicSetReferencePoint(t, ref);
  VertexDispose(&ref);
  std::vector<uint8_t> tags30 = Tags(Items(Records({t}, k30), 8));
  std::vector<uint8_t> tags = Tags(Items(Records({t}, kCurrent), 8));
  for (uint8_t tag : {32, 33, 28, 27, 25}) {
    EXPECT_EQ(std::count(tags30.begin(), tags30.end(), tag), 0) << int(tag);
    EXPECT_EQ(std::count(tags.begin(), tags.end(), tag), 1) << int(tag);
  }
}

TEST_F(Layout30Test, InformationStringsAreCutTo255UnderTag15) {
  GraphicRecord* g = Poly({{0, 0}, {1, 1}});
  GraphicSetInfoString(g, std::string(300, 'q').c_str());
  std::vector<Item> head = Head(Items(Records({g}, k30), 8));
  EXPECT_FALSE(Find(head, 40).has_value());
  std::optional<Item> info = Find(head, 15);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->Text(), std::string(255, 'q'));
  char text[512] = {};
  GraphicGetInfoString(g, text, sizeof text, nullptr);
  EXPECT_EQ(std::strlen(text), 300u);  // the graphic keeps its own
}

TEST_F(Layout30Test, CurveHandlesAreLeftOutOtherVerticesKept) {
  GraphicRecord* curve = Poly({{0, 0}, {1, 1}, {2, 1}, {3, 0}}, curve_);
  Set(curve, 3, 1);
  int i = 0;
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(curve, &it, 0, 0); v; v = GraphicVertexNext(curve, &it, 0, 0), ++i)
    if (i == 1 || i == 2) prVertexSetFlags(v, VertexGetFlags(v) | kHandle);
  // A plain polyline with the same flags keeps them all.
  GraphicRecord* plain = Poly({{0, 0}, {1, 1}, {2, 1}, {3, 0}});
  i = 0;
  it = 0;
  for (VertexRecord* v = GraphicVertexFirst(plain, &it, 0, 0); v; v = GraphicVertexNext(plain, &it, 0, 0), ++i)
    if (i == 1 || i == 2) prVertexSetFlags(v, VertexGetFlags(v) | kHandle);
  auto points = [&](GraphicRecord* g, uint32_t settings) {
    int n = 0;
    for (uint8_t t : Tags(Items(Records({g}, settings), 8))) n += t == 19;
    return n;
  };
  EXPECT_EQ(points(curve, k30), 2);
  EXPECT_EQ(points(curve, kCurrent), 4);
  EXPECT_EQ(points(plain, k30), 4);
  EXPECT_EQ(Points(curve).size(), 4u);
}

TEST_F(Layout30Test, TheHeaderCarries640ButSymbolFormStays656AndCurrent) {
  GraphicSetInfoString(Poly({{0, 0}, {1, 1}}), std::string(300, 'i').c_str());
  Bytes b30 = Save(k30);
  ASSERT_GE(b30.size(), 9u);
  EXPECT_EQ(b30[7] | (b30[8] << 8), 640);
  EXPECT_FALSE(Contains(b30, {40, 25, 0x2C, 0x01}));
  for (uint32_t symbol : {0x10u, 0x4000u}) {
    Bytes b = Save(k30 | symbol);
    EXPECT_EQ(b[7] | (b[8] << 8), 656);
    EXPECT_TRUE(Contains(b, {40, 25, 0x2C, 0x01}));  // the long info string of the current layout
  }
}

TEST_F(Layout30Test, ThreePointOhTablesHaveNoCamerasHollowBitmapsAndNoNormalTrees) {
  Viewport* v = ViewportNewEx();
  ExtentsSet(ViewportGetExtents(v), 1, 2, 0, 11, 12, 0);
  ViewportSetCamera(v, CameraNewEx());
  ASSERT_NE(ViewNew(drawing_, "Eye", v), 0);
  ViewportDispose(&v);
  TableRecord* brushes = DrawingGetTable(drawing_, "_BrushStyles_");
  int16_t pic = BrushStyleNew(brushes, "Pic", 0);
  const uint8_t px[4] = {1, 2, 3, 4};
  BrushStyleSetBitmapData(brushes, pic, px, 4);
  TableRecord* trees = DrawingGetPropertyTrees(drawing_);
  for (const char* name : {"Normal Viewport", "NORMAL HATCHES", "Mine"})
    ASSERT_NE(BlocksAddBlock(trees, name, GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0)), 0);
  const int32_t trees_written = TableCount(trees);

  Bytes b = Save(k30);
  EXPECT_TRUE(Contains(b, Cat({{1, 10}, {'h', 'o', 'l', 'l', 'o', 'w', '.', 'b', 'm', 'p'}})));
  EXPECT_FALSE(Contains(b, {'N', 'o', 'r', 'm', 'a', 'l', ' ', 'V'}));
  // The styles section: its code, then the count without the two.
  EXPECT_TRUE(Contains(b, Cat({{12}, Le32(trees_written - 2), {1, 1, 4, 'M', 'i', 'n', 'e'}})));
  ASSERT_EQ(Load(b), 0);
  uintptr_t it = 0;
  Viewport* eye = ViewGetViewport(back_, TableEntryGetIDFirst(ViewGetHandle(back_), &it, "Eye"));
  ASSERT_NE(eye, nullptr);
  EXPECT_EQ(ViewportGetCamera(eye), nullptr);
  EXPECT_NE(PropertyTreeGetID(back_, "Mine"), 0);
  EXPECT_EQ(PropertyTreeGetID(back_, "Normal Viewport"), 0);
  // The current layout keeps all three and the camera.
  Bytes now = Save(kCurrent);
  EXPECT_TRUE(Contains(now, {'N', 'o', 'r', 'm', 'a', 'l', ' ', 'V'}));
  EXPECT_FALSE(Contains(now, {'h', 'o', 'l', 'l', 'o', 'w'}));
}

// The end-to-end road: the engine's save with the INI asking for the 3.0
// layout, then the engine's open.  Curves and dimensions come back as the
// writer's and the reader's conversions together say.
TEST_F(Layout30Test, AThreePointOhSaveReadBackThroughTheEngine) {
  GraphicRecord* bezier = Poly({{0, 0}, {9, 9}, {8, 8}, {3, 0}, {7, 7}, {6, 6}, {3, 3}}, curve_);
  Set(bezier, 3, 1);
  int i = 0;
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(bezier, &it, 0, 0); v; v = GraphicVertexNext(bezier, &it, 0, 0), ++i)
    if (i % 3 != 0) prVertexSetFlags(v, VertexGetFlags(v) | kHandle);
  GraphicRecord* spline = Poly({{0, 0}, {1, 2}, {2, 0}}, curve_);
  Set(spline, 3, 0);
  const std::pair<uint16_t, uint16_t> arrows[] = {{2, 0}, {5, 12}, {11, 3}};
  for (const auto& a : arrows) {
    GraphicRecord* dim = Poly({{0, 0}, {10, 0}}, dim_lin_);
    Set(dim, 4, a.first);
    Set(dim, 5, a.second);
  }
  SetIni(0x107);
  const std::string path = dir_ + "/old.qvw";
  char message[512] = {};
  ASSERT_EQ(GraphicFileSaveEx(Root(), drawing_, app_, path.c_str(), nullptr, message, sizeof message,
                              FILTER_SELECT_BY_EXTENSION, 0),
            1)
      << message;
  // The drawing in memory is as it was.
  EXPECT_EQ(Get(bezier, 3), 1);
  EXPECT_EQ(Points(bezier).size(), 7u);
  SetIni(7);
  ASSERT_EQ(GraphicFileOpenEx(Root(back_), back_, app_, path.c_str(), nullptr, message, sizeof message,
                              FILTER_SELECT_BY_EXTENSION, 0, 0),
            1)
      << message;
  auto back = Children(Root(back_));
  ASSERT_EQ(back.size(), 5u);
  // Handles rebuilt by the one-third rule from the knots.
  EXPECT_EQ(Get(back[0], 3), 1);
  const std::vector<std::pair<double, double>> want = {{0, 0}, {2, 0}, {2, -1}, {3, 0}, {4, 1}, {3, 1}, {3, 3}};
  std::vector<P> got = Points(back[0]);
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < want.size(); ++k) {
    EXPECT_NEAR(got[k].x, want[k].first, 1e-9) << k;
    EXPECT_NEAR(got[k].y, want[k].second, 1e-9) << k;
    EXPECT_EQ((got[k].flags & kHandle) != 0, k % 3 != 0) << k;
  }
  EXPECT_EQ(Get(back[1], 3), 0);
  EXPECT_EQ(Points(back[1]).size(), 3u);
  // Arrow kinds: lowered (4..10 by 3, above 10 to 7) then raised by 3.
  const std::pair<uint16_t, uint16_t> read[] = {{5, 0}, {5, 10}, {10, 3 + 3}};
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(Get(back[2 + k], 4), read[k].first) << k;
    EXPECT_EQ(Get(back[2 + k], 5), read[k].second) << k;
  }
}

// The text exchange file carries the same values: a 3.0 text file reads
// back with the same conversions.
TEST_F(Layout30Test, AThreePointOhTextExchangeFileReadsBackTheSame) {
  GraphicRecord* curve = Poly({{0, 0}, {3, 0}, {3, 3}}, curve_);
  Set(curve, 3, 1);
  GraphicRecord* dim = Poly({{0, 0}, {10, 0}}, dim_lin_);
  Set(dim, 4, 12);
  SetIni(0x107);
  const std::string path = dir_ + "/old.qvx";
  ASSERT_EQ(QVXWRITE(path.c_str(), nullptr, nullptr, drawing_, app_, 1), 0);
  SetIni(7);
  ASSERT_EQ(QVXREAD(path.c_str(), nullptr, Root(back_), back_, app_, nullptr, 0), 0);
  auto back = Children(Root(back_));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(Points(back[0]).size(), 7u);
  EXPECT_EQ(Get(back[1], 4), 10);
}

}  // namespace
}  // namespace oldfiles
