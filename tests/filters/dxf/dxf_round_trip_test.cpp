// Drawings saved as DXF and opened again through the engine's filters:
// packaged drawings and the independent library's files keep their
// extents and their pictures within a small tolerance; extended data kept
// from an import is written once and does not grow by round trips; a
// caret in a text survives; exploded text leaves the drawing unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "dxf_write_support.h"
#include "gdi/headless.h"
#include "support/picture.h"

namespace {

using dxfwrite::ReadAll;

struct Box {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

Box ExtentsOf(GraphicRecord* root) {
  Extents* e = ExtentsNewEx();
  ExtentsRegenSelectorEx(e, root, 1, 1);
  Box b{ExtentsGetX1(e), ExtentsGetY1(e), ExtentsGetX2(e), ExtentsGetY2(e)};
  ExtentsDispose(&e);
  return b;
}

std::vector<uint32_t> Picture(DrawingRecord* d, const Box& b) {
  const double w = b.x2 - b.x1, h = b.y2 - b.y1, m = 0.05 * std::max(w, h) + 1e-3;
  qvtest::View view(d, 320, 240, b.x1 - m, b.y1 - m, b.x2 + m, b.y2 + m);
  DrawingRedraw(d, view.view, nullptr, 1);
  return qv::gdi::CopyWindowPixels(view.window);
}

bool Open(dxftest::Drawing& d, const std::string& path) {
  char message[512] = "";
  return GraphicFileOpenEx(d.Root(), d.drawing, d.app, path.c_str(), nullptr, message, sizeof message,
                           FILTER_SELECT_BY_EXTENSION, 0, 0) == 1;
}

bool Save(dxftest::Drawing& d, const std::string& path) {
  char message[512] = "";
  return GraphicFileSaveEx(d.Root(), d.drawing, d.app, path.c_str(), nullptr, message, sizeof message,
                           FILTER_SELECT_BY_EXTENSION, 0) == 1;
}

struct Case {
  std::string path;
  double extents;  // tolerance, a part of the drawing's size
  size_t per;      // at most one unmatched pixel in `per`
};

std::vector<Case> Drawings() {
  std::vector<Case> out;
  for (const char* p : {"/usr/share/librecad/library/sheets/A3H.dxf",
                        "/usr/share/librecad/library/elektro/connector-iso/Jack-stereo.dxf",
                        "/usr/share/librecad/library/plan/architect/Bathroom-toilet-V.dxf",
                        "/usr/share/librecad/library/power_station/ed54.dxf"})
    if (std::ifstream(p).good()) out.push_back({p, 1e-3, 100});
  const std::string generated = dxftest::GeneratedFiles();
  // The library's drawing has attributes of 2.5 units on a drawing of 10:
  // the import makes attribute texts 1.3 times their DXF height, texts 4/3
  // times, so attributes come back 2.5 % smaller.
  if (!generated.empty()) out.push_back({generated + "/drawing_R12.dxf", 5e-3, 10});
  // A later release's drawing: its GROUP puts the first line and circle
  // into a group graphic, written as an anonymous block's insertion.
  if (!generated.empty()) out.push_back({generated + "/drawing_R2018.dxf", 5e-3, 10});
  return out;
}

// Pixels of one picture without a pixel of the same colour (within 8
// levels) at or next to the same place in the other, both ways: texts
// fitted to their measured width may move by a pixel.
size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int w, int h) {
  auto near = [](uint32_t p, uint32_t q) {
    for (int shift : {0, 8, 16})
      if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)) > 8) return false;
    return true;
  };
  auto unmatched = [&](const std::vector<uint32_t>& x, const std::vector<uint32_t>& y) {
    size_t n = 0;
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c) {
        bool found = false;
        for (int dr = -1; dr <= 1 && !found; ++dr)
          for (int dc = -1; dc <= 1 && !found; ++dc) {
            const int rr = r + dr, cc = c + dc;
            found = rr >= 0 && rr < h && cc >= 0 && cc < w &&
                    near(x[static_cast<size_t>(r * w + c)], y[static_cast<size_t>(rr * w + cc)]);
          }
        n += !found;
      }
    return n;
  };
  return unmatched(a, b) + unmatched(b, a);
}

// Opened, saved, opened again: the same extents and, drawn over them, at
// most one pixel in a hundred without its match.
TEST(DxfRoundTrip, DrawingsKeepTheirExtentsAndPictures) {
  const auto drawings = Drawings();
  if (drawings.empty()) GTEST_SKIP() << "no packaged or generated drawings";
  for (const Case& c : drawings) {
    const std::string& path = c.path;
    SCOPED_TRACE(path);
    dxftest::Drawing first;
    ASSERT_TRUE(Open(first, path));
    const std::string saved = first.dir + "/saved.dxf";
    ASSERT_TRUE(Save(first, saved));
    dxftest::Drawing second;
    ASSERT_TRUE(Open(second, saved));
    const Box a = ExtentsOf(first.Root()), b = ExtentsOf(second.Root());
    const double size = std::max(a.x2 - a.x1, a.y2 - a.y1);
    for (auto [p, q] : {std::pair{a.x1, b.x1}, {a.y1, b.y1}, {a.x2, b.x2}, {a.y2, b.y2}})
      EXPECT_NEAR(p, q, c.extents * size + 1e-6);
    const auto pa = Picture(first.drawing, a), pb = Picture(second.drawing, a);
    ASSERT_EQ(pa.size(), pb.size());
    EXPECT_LE(Differing(pa, pb, 320, 240), pa.size() / c.per);
  }
}

// Extended data of another application kept with imported graphics is
// written after the entity once, the same after a second round trip.
TEST(DxfRoundTrip, KeptExtendedDataIsWrittenOnce) {
  dxftest::Drawing d;
  const std::string in = dxftest::WriteFile(
      d.dir, "xdata.dxf",
      dxftest::Pairs({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "8", "0", "10", "0", "20", "0", "11", "1", "21",
                      "1", "1001", "OTHERAPP", "1000", "kept text", "1070", "7", "1040", "2.5", "1010", "1", "1020",
                      "2", "1030", "3", "0", "ENDSEC", "0", "EOF"}));
  ASSERT_TRUE(Open(d, in));
  const std::string once = d.dir + "/once.dxf";
  ASSERT_TRUE(Save(d, once));
  const auto entities = dxfwrite::Section(dxfwrite::Groups(ReadAll(once)), "ENTITIES");
  std::vector<dxfwrite::Group> xdata;
  for (const auto& g : entities)
    if (g.first >= 1000) xdata.push_back(g);
  EXPECT_EQ(xdata, (std::vector<dxfwrite::Group>{{1001, "ACAD"}, {1000, "kept text"}, {1070, "7"}, {1040, "2.5"},
                                                 {1010, "1.0"}, {1020, "2.0"}, {1030, "3.0"}}));
  dxftest::Drawing again;
  ASSERT_TRUE(Open(again, once));
  const std::string twice = d.dir + "/twice.dxf";
  ASSERT_TRUE(Save(again, twice));
  EXPECT_EQ(ReadAll(twice), ReadAll(once));
  // A text, whose writer also asks for its data right after its groups.
  dxftest::Drawing t;
  GraphicRecord* text = dxfwrite::Text(t.app, t.Root(), 0, 0, 0, 1, "kept");
  GraphicRecord* eed = GraphicNewEx(t.app, -1, GRAPHIC_KIND_EED, nullptr, 0);
  auto* table = static_cast<TableRecord*>(GraphicGetKindData(eed));
  ASSERT_NE(table, nullptr);
  EEDNew(table, 1001, EEDFromPtr(1001, "OTHERAPP", nullptr, EED_MODE_TEXT));
  EEDNew(table, 1000, EEDFromPtr(1000, "on a text", nullptr, EED_MODE_TEXT));
  GraphicAdd(text, eed);
  const std::string with_text = t.dir + "/text.dxf";
  ASSERT_TRUE(Save(t, with_text));
  const auto groups = dxfwrite::Groups(ReadAll(with_text));
  EXPECT_EQ(dxfwrite::Values(groups, 1001), (std::vector<std::string>{"ACAD"}));
  EXPECT_EQ(dxfwrite::Values(groups, 1000), (std::vector<std::string>{"on a text"}));
}

// A caret in a text is written as "^ " and read back as a caret.
TEST(DxfRoundTrip, CaretsInTextsSurvive) {
  dxftest::Drawing d;
  dxfwrite::Text(d.app, d.Root(), 0, 0, 0, 1, "x^y");
  const std::string path = d.dir + "/caret.dxf";
  ASSERT_TRUE(Save(d, path));
  EXPECT_NE(ReadAll(path).find("\r\nx^ y\r\n"), std::string::npos);
  dxftest::Drawing back;
  ASSERT_TRUE(Open(back, path));
  uintptr_t it = 0;
  GraphicRecord* text = GraphicFirst(back.Root(), &it, 0, -1);
  ASSERT_NE(text, nullptr);
  char info[64] = "";
  GraphicGetInfoString(text, info, sizeof info, nullptr);
  EXPECT_STREQ(info, "x^y");
}

}  // namespace

namespace {

// A polygon mesh whose counts ask for more vertices than it has and a
// polyface whose face indices run past its vertices keep their counts and
// indices, and are measured, drawn (the engine leaves such meshes out),
// saved and opened again without a vertex read past their rings (the
// sanitizer build watches the reads).
TEST(DxfRoundTrip, MeshesWithIndicesPastTheirVerticesDrawAndSave) {
  std::vector<std::string> items = {"0", "SECTION", "2", "ENTITIES", "0", "LINE", "8", "0", "10", "0", "20", "0",
                                    "11", "7", "21", "0", "0", "POLYLINE", "8", "0", "66", "1", "70", "16",
                                    "71", "3", "72", "3"};
  auto vertex = [&](double x, double y, int flags) {
    for (const std::string& s : {std::string("0"), std::string("VERTEX"), std::string("8"), std::string("0"),
                                 std::string("10"), std::to_string(x), std::string("20"), std::to_string(y),
                                 std::string("30"), std::string("0"), std::string("70"), std::to_string(flags)})
      items.push_back(s);
  };
  for (int i = 0; i < 6; ++i) vertex(i % 3, i / 3, 64);
  for (const char* s : {"0", "SEQEND", "8", "0", "0", "POLYLINE", "8", "0", "66", "1", "70", "64", "71", "3", "72", "1"})
    items.push_back(s);
  for (int i = 0; i < 3; ++i) vertex(5 + i, 5 + (i == 2), 128 | 64);
  for (const char* s : {"0", "VERTEX", "8", "0", "10", "0", "20", "0", "30", "0", "70", "128", "71", "1", "72", "2",
                        "73", "9", "74", "-12", "0", "SEQEND", "8", "0", "0", "ENDSEC", "0", "EOF"})
    items.push_back(s);
  dxftest::Drawing first;
  const std::string path = dxftest::WriteFile(first.dir, "meshes.dxf", dxftest::Pairs(items));
  ASSERT_TRUE(Open(first, path));
  int meshes = 0, surfaces = 0;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(first.Root(), &it, 0, -1); g; g = GraphicNext(first.Root(), &it, 0, -1)) {
    if (GraphicGetKind(g) == GRAPHIC_KIND_MESH) {
      ++meshes;
      int32_t m = 0, n = 0;
      GraphicGetMeshCounts(g, &m, &n);
      EXPECT_EQ(m * n, 9);
      EXPECT_EQ(GraphicVertexCount(g, 0, -1), 6);
    }
    if (GraphicGetKind(g) == GRAPHIC_KIND_SURFACE) {
      ++surfaces;
      uintptr_t fi = 0;
      FacetRecord* f = SurfaceFacetFirst(g, &fi);
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(FacetGetIndex(f, 2), 8);
      EXPECT_EQ(FacetGetIndex(f, 3), 11);
    }
  }
  EXPECT_EQ(meshes, 1);
  EXPECT_EQ(surfaces, 1);
  const Box a = ExtentsOf(first.Root());
  EXPECT_NEAR(a.x1, 0, 1e-9);
  EXPECT_NEAR(a.x2, 7, 1e-9);
  const auto picture = Picture(first.drawing, a);
  size_t inked = 0;
  for (uint32_t p : picture) inked += (p & 0xFFFFFF) != 0xFFFFFF;
  EXPECT_GT(inked, 0u);  // the line drawn after them
  const std::string saved = first.dir + "/saved.dxf";
  ASSERT_TRUE(Save(first, saved));
  dxftest::Drawing second;
  EXPECT_TRUE(Open(second, saved));
  EXPECT_GT(GraphicCount(second.Root(), 0, -1), 0);
}

}  // namespace
