// Graphic records of the remaining kinds through a whole file: meshes,
// surfaces and their facets (indices checked at the surface's end), viewport
// graphics, extended data (strings checked within their size), property
// trees by name, stored extents, and ids renumbered with settings bit 14.
#include <gtest/gtest.h>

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

// Each test builds graphics in drawing_, turns them into bytes with Save, and reads those bytes
// into other_ with Load. The two drawings share one application but have separate tables, so
// whatever is found in other_ came through the file. Damage tests change the bytes between the two
// steps.
class GraphicKindsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string ini = qvtest::NewTempDir("qvwkind") + "/qvw.ini";
    app_ = AppNewEx(nullptr, nullptr, ini.c_str(), nullptr, "qvw", 0, nullptr, nullptr);
    ASSERT_NE(app_, nullptr);
    drawing_ = NewDrawing();
    other_ = NewDrawing();
    qv::win::ClearRecorded();
  }
  void TearDown() override {
    // Both drawings were made from the application, so they go before it.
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
  // The full section table is used, so views and property trees travel along with the graphics
  // that name them. The context only points to the archive, which must outlive it.
  qvw::NativeFileContext Context(qvw::NativeArchive* a, DrawingRecord* d, uint32_t settings) {
    qvw::NativeFileContext c;
    c.archive = a;
    c.app = app_;
    c.drawing = d;
    c.settings = settings;
    c.sections = &qvw::DrawingFileSections();
    return c;
  }
  // The inner block ends the archive's life before the bytes are taken, so that nothing is still
  // held in its buffer. A non-void function cannot use ASSERT, hence the EXPECT.
  Bytes Save(uint32_t settings = 7) {
    qv::ole::MemoryStream* s = qv::ole::MemoryStream::Create();
    {
      qvw::StreamArchive a(s);
      qvw::NativeFileContext c = Context(&a, drawing_, settings);
      EXPECT_EQ(qvw::WriteNativeFile(c, 1), 0);
    }
    Bytes b = s->Bytes();
    s->Release();
    return b;
  }
  // Reads into other_ without emptying it first. A test that loads twice and looks at the children
  // must replace other_ in between.
  int32_t Load(const Bytes& b, uint32_t settings = 7) {
    qv::ole::MemoryStream* s = qv::ole::MemoryStream::Create(b.data(), b.size());
    int32_t r;
    {
      qvw::StreamArchive a(s);
      qvw::NativeFileContext c = Context(&a, other_, settings);
      r = qvw::ReadNativeFile(c);
    }
    s->Release();
    return r;
  }
  // The points are (0,0,0), (1,2,1), (2,4,0) and so on, so flat and raised vertices alternate. The
  // graphic keeps its own copy of each vertex, so v is disposed here; the graphic itself belongs
  // to the drawing once it is under the root.
  GraphicRecord* Add(int32_t kind, int points) {
    GraphicRecord* g = GraphicNewEx(app_, -1, kind, nullptr, 0);
    for (int i = 0; i < points; ++i) {
      VertexRecord* v = VertexNewEx(i, i * 2, i % 2);
      GraphicVertexAdd(g, v);
      VertexDispose(&v);
    }
    GraphicAdd(DrawingGetRootGraphic(drawing_), g);
    return g;
  }
  GraphicRecord* First(DrawingRecord* d) {
    uintptr_t it = 0;
    return GraphicFirst(DrawingGetRootGraphic(d), &it, 0, 1);
  }
  AppRecord* app_ = nullptr;
  DrawingRecord* drawing_ = nullptr;
  DrawingRecord* other_ = nullptr;
};

// Overwrites the first match in place. Callers pass a replacement of equal length, so sizes and
// offsets stored elsewhere in the file stay true. An empty result means the pattern was not found,
// which callers assert against.
Bytes Replace(Bytes b, const Bytes& from, const Bytes& to) {
  auto at = std::search(b.begin(), b.end(), from.begin(), from.end());
  if (at == b.end()) return {};
  std::copy(to.begin(), to.end(), at);
  return b;
}

TEST_F(GraphicKindsTest, MeshCountsRoundTrip) {
  GraphicRecord* m = Add(GRAPHIC_KIND_MESH, 6);
  // Three by two matches the six vertices added above.
  ASSERT_EQ(GraphicSetMeshCounts(m, 3, 2), 1);
  ASSERT_EQ(Load(Save()), 0);
  GraphicRecord* back = First(other_);
  ASSERT_NE(back, nullptr);
  int32_t h = 0, v = 0;
  EXPECT_EQ(GraphicGetMeshCounts(back, &h, &v), 1);
  EXPECT_EQ(h, 3);
  EXPECT_EQ(v, 2);
  EXPECT_EQ(GraphicVertexCount(back, 0, 0), 6);
}

TEST_F(GraphicKindsTest, SurfaceFacetsRoundTripAndBadIndicesFail) {
  GraphicRecord* s = Add(GRAPHIC_KIND_SURFACE, 4);
  FacetRecord* f = FacetNewEx(0, 1, 2, 3);
  GraphicFacetAdd(s, f);
  // The facet was copied when it was added, so the same object can be set anew. This one is a
  // triangle: -1 fills the unused fourth index and has to survive the round trip.
  FacetSet(f, 0, 2, 3, -1);
  GraphicFacetAdd(s, f);
  FacetDispose(&f);
  Bytes b = Save();
  ASSERT_EQ(Load(b), 0);
  GraphicRecord* back = First(other_);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(SurfaceFacetCount(back, 0), 2);
  uintptr_t it = 0;
  FacetRecord* first = SurfaceFacetFirst(back, &it);
  EXPECT_EQ(FacetGetIndex(first, 2), 2);
  FacetRecord* second = SurfaceFacetNext(back, &it, 0);
  EXPECT_EQ(FacetGetIndex(second, 3), -1);

  // A facet naming vertex 9 of a four-vertex surface.
  const Bytes facet{30, 22, 0, 0, 1, 0, 2, 0, 3, 0};
  // After two leading bytes come four 16-bit indices, low byte first. The third changes from 2 to
  // 9, while a surface of four vertices allows only 0 to 3.
  Bytes bad = Replace(b, facet, Bytes{30, 22, 0, 0, 1, 0, 9, 0, 3, 0});
  ASSERT_FALSE(bad.empty());
  // The surface loaded above is still in other_. Without a fresh drawing the last check could not
  // show that a failed read leaves no graphic behind.
  DrawingDispose(&other_);
  other_ = NewDrawing();
  EXPECT_EQ(Load(bad), -8202);
  EXPECT_EQ(First(other_), nullptr);
}

TEST_F(GraphicKindsTest, ViewportGraphicShowsItsViewByName) {
  Viewport* v = ViewportNewEx();
  ExtentsSet(ViewportGetExtents(v), 0, 0, 0, 10, 10, 0);
  ASSERT_NE(ViewNew(drawing_, "Detail", v), 0);
  ViewportDispose(&v);
  GraphicRecord* g = Add(GRAPHIC_KIND_VIEWPORT, 0);
  uintptr_t it = 0;
  // A viewport graphic refers to its view by table and id, so the id is first looked up by name in
  // this drawing.
  ViewportGraphicSetData(g, ViewGetHandle(drawing_), TableEntryGetIDFirst(ViewGetHandle(drawing_), &it, "Detail"));
  ASSERT_EQ(Load(Save()), 0);
  GraphicRecord* back = First(other_);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(GraphicGetKind(back), GRAPHIC_KIND_VIEWPORT);
  char name[32] = {};
  // The id belongs to the view table of other_ and need not equal the one in drawing_, so the
  // names are compared.
  TableEntryGetName(ViewGetHandle(other_), static_cast<uint16_t>(ViewportGraphicGetViewID(back)), name, sizeof name);
  EXPECT_STREQ(name, "Detail");
}

TEST_F(GraphicKindsTest, ExtendedDataRoundTripAndUnterminatedStringFails) {
  GraphicRecord* g = Add(GRAPHIC_KIND_EED, 0);
  auto* table = static_cast<TableRecord*>(GraphicGetKindData(g));
  ASSERT_NE(table, nullptr);
  VertexRecord* p = VertexNewEx(1, 2, 3);
  // A datum is a single integer whose meaning depends on its group: a pointer to text for 1000, a
  // pointer to a vertex for 1010, and the number itself for 1070.
  EEDNew(table, 1000, EEDFromPtr(1000, "hello", nullptr, EED_MODE_TEXT));
  EEDNew(table, 1010, reinterpret_cast<intptr_t>(p));
  EEDNew(table, 1070, 42);
  Bytes b = Save();
  ASSERT_EQ(Load(b), 0);
  GraphicRecord* back = First(other_);
  ASSERT_NE(back, nullptr);
  auto* t = static_cast<TableRecord*>(GraphicGetKindData(back));
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(TableCount(t), 3);
  std::vector<int32_t> groups;
  uintptr_t it = 0;
  // Id 0 is no entry and ends the walk.
  for (uint16_t id = TableEntryFirst(t, &it); id; id = TableEntryNext(t, &it)) {
    groups.push_back(EEDGetGroup(t, id));
    const int32_t group = EEDGetGroup(t, id);
    const intptr_t datum = TableEntryGetData(t, id);
    if (group == 1000) {
      EXPECT_STREQ(reinterpret_cast<const char*>(datum), "hello");
    } else if (group == 1010) {
      EXPECT_EQ(VertexGetZ(reinterpret_cast<VertexRecord*>(datum)), 3);
    } else if (group == 1070) {
      EXPECT_EQ(datum, 42);
    }
  }
  // The entries must also come back in the order they were made.
  EXPECT_EQ(groups, (std::vector<int32_t>{1000, 1010, 1070}));

  // The string's terminator replaced: its size no longer holds its end.
  Bytes bad = Replace(b, Bytes{'h', 'e', 'l', 'l', 'o', 0}, Bytes{'h', 'e', 'l', 'l', 'o', 'X'});
  // The size still says six bytes, but none of them is zero now, so the read must fail instead of
  // running on in search of an end.
  ASSERT_FALSE(bad.empty());
  DrawingDispose(&other_);
  other_ = NewDrawing();
  EXPECT_EQ(Load(bad), -8202);
}

TEST_F(GraphicKindsTest, UsedIdsRenumberedWithBit14Only) {
  GraphicRecord* g = Add(GRAPHIC_KIND_VERTEX, 2);
  GraphicSetID(g, 5);
  // The header carries the bit: a file written for one write with it.
  Bytes b = Save(7 | 0x4000);
  const Bytes plain = Save(7);
  // The target already holds a graphic with id 5, the same id as the one in the file.
  GraphicRecord* existing = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicSetID(existing, 5);
  GraphicAdd(DrawingGetRootGraphic(other_), existing);
  DrawingSetNextGraphicID(other_, 40);
  // Cleared so that the last check of this half shows the load itself marking the drawing as
  // modified.
  DrawingSetModified(other_, 0);
  // Load is given plain 7, so bit 14 can only come from the file's header.
  ASSERT_EQ(Load(b, 7), 0);
  uintptr_t it = 0;
  GraphicRecord* root = DrawingGetRootGraphic(other_);
  GraphicFirst(root, &it, 0, 1);
  // The graphic that was there comes first and the one read is added after it.
  GraphicRecord* read = GraphicNext(root, &it, 0, 1);
  ASSERT_NE(read, nullptr);
  // New ids are taken from the drawing's counter, which was set to 40.
  EXPECT_GE(GraphicGetID(read), 40);
  EXPECT_NE(DrawingGetModified(other_), 0);

  // Without bit 14 the id stays.
  DrawingDispose(&other_);
  other_ = NewDrawing();
  existing = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicSetID(existing, 5);
  GraphicAdd(DrawingGetRootGraphic(other_), existing);
  // Both graphics now have id 5: without the bit a clash is left as it is.
  ASSERT_EQ(Load(plain, 7), 0);
  it = 0;
  root = DrawingGetRootGraphic(other_);
  GraphicFirst(root, &it, 0, 1);
  read = GraphicNext(root, &it, 0, 1);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(GraphicGetID(read), 5);
}

TEST_F(GraphicKindsTest, PropertyTreeNamedInTheRecord) {
  GraphicRecord* tree = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  ASSERT_NE(BlocksAddBlock(DrawingGetPropertyTrees(drawing_), "Walls", tree), 0);
  GraphicRecord* g = Add(GRAPHIC_KIND_VERTEX, 2);
  prGraphicSetStyleTreeOnly(g, PropertyTreeGetID(drawing_, "Walls"));
  Bytes b = Save();
  const Bytes item{26, 1, 5, 'W', 'a', 'l', 'l', 's'};
  // The record holds the length 5 and the name, not the id, since ids differ between drawings.
  EXPECT_NE(std::search(b.begin(), b.end(), item.begin(), item.end()), b.end());
  ASSERT_EQ(Load(b), 0);
  GraphicRecord* back = First(other_);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(GraphicGetStyleTreeOnly(back), PropertyTreeGetID(other_, "Walls"));
  // Drops the style reference before TearDown disposes the drawing and its trees.
  prGraphicSetStyleTreeOnly(g, 0);
}

}  // namespace
