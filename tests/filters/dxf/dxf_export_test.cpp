// The export builder through saved files read back by the independent DXF
// library: the entities of each graphic kind, pen-up runs, arcs and
// ellipses, texts, insertions, faces and meshes; the walk's options
// (selected graphics, one block, Unblock), generated block names, colour
// indexes, names and tables; malformed drawings.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "dxf_options.h"
#include "dxf_write_support.h"
#include "export_builder.h"
#include "win/profile.h"

namespace {

using dxfwrite::Numbers;
using dxfwrite::Oracle;
using dxfwrite::Poly;
using dxfwrite::Saving;
using dxfwrite::Section;
using dxfwrite::Starting;
using dxfwrite::Values;

// The oracle's entity lines after its version line and with no finding.
std::vector<std::string> ReadBack(const std::string& path) {
  std::vector<std::string> lines = Oracle(path);
  EXPECT_FALSE(lines.empty());
  if (lines.empty()) return lines;
  EXPECT_EQ(lines[0], "version AC1009 AC1009");
  for (const std::string& l : lines) {
    EXPECT_NE(l.compare(0, 6, "error "), 0) << l;
    EXPECT_NE(l.compare(0, 4, "fix "), 0) << l;
    EXPECT_EQ(l.find("Traceback"), std::string::npos) << l;
  }
  return lines;
}

// The model-space entity lines (before the first block).
std::vector<std::string> ModelSpace(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].compare(0, 3, "in ") == 0 || lines[i].compare(0, 6, "layer ") == 0) break;
    if (lines[i].compare(0, 8, "virtual ") != 0) out.push_back(lines[i]);
  }
  return out;
}

std::string Kind(const std::string& line) { return line.substr(0, line.find(' ')); }

void ExpectNumbers(const std::string& line, const std::vector<double>& want, size_t from, double tolerance = 1e-6) {
  const std::vector<double> got = Numbers(line);
  ASSERT_GE(got.size(), from + want.size()) << line;
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[from + i], want[i], tolerance) << line << " [" << i << "]";
}

class DxfExport : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!dxfwrite::OracleAvailable()) GTEST_SKIP() << "the independent DXF library is missing";
  }
};

// Vertex graphics: a line, runs split where the pen is lifted, a single
// vertex as a zero-length line (the drawing keeps its one vertex), a wide
// line as a polyline, a closed filled square as a SOLID, a 3D polyline.
TEST_F(DxfExport, VertexGraphicsByTheirRunsAndShapes) {
  Saving s;
  Poly(s.app, s.Root(), {{0, 0, 0}, {3, 4, 0}});
  Poly(s.app, s.Root(), {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {5, 5, 0}, {6, 6, 0}}, {2, 5, 6});
  GraphicRecord* single = Poly(s.app, s.Root(), {{5, 5, 0}});
  GraphicRecord* wide = Poly(s.app, s.Root(), {{0, 1, 0}, {2, 1, 0}});
  GraphicSetPenWidth(wide, 0.5);
  GraphicRecord* square = Poly(s.app, s.Root(), {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}});
  GraphicSetClosed(square, 1);
  GraphicSetBrushStyle(square, 1);
  GraphicSetBrushColor(square, -5);
  GraphicRecord* open_square = Poly(s.app, s.Root(), {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}});
  GraphicSetClosed(open_square, 1);
  Poly(s.app, s.Root(), {{0, 0, 0}, {1, 0, 1}, {1, 1, 2}});
  // Construction graphics are never written.
  const uint16_t construction = LayerNew(s.drawing, "$CONSTRUCTION", 1, 0, 0, 0, 0, 0);
  GraphicSetLayer(Poly(s.app, s.Root(), {{0, 0, 0}, {1, 1, 0}}), static_cast<int16_t>(construction));
  ASSERT_EQ(s.Save(), 0);
  const auto ms = ModelSpace(ReadBack(s.path));
  ASSERT_EQ(ms.size(), 8u);
  EXPECT_EQ(Kind(ms[0]), "LINE");
  ExpectNumbers(ms[0], {0, 0, 0, 3, 4, 0}, 0);
  EXPECT_EQ(Kind(ms[1]), "LINE");  // the first run: two vertices
  ExpectNumbers(ms[1], {0, 0, 0, 1, 0, 0}, 0);
  EXPECT_EQ(Kind(ms[2]), "POLYLINE");  // the second: three; the lone (5, 5) and (6, 6) are no run
  EXPECT_NE(ms[2].find(" 2d 0 3 "), std::string::npos) << ms[2];
  ExpectNumbers(ms[2], {1, 1, 0, 2, 1, 0, 3, 1, 0}, 2);
  EXPECT_EQ(Kind(ms[3]), "LINE");
  ExpectNumbers(ms[3], {5, 5, 0, 5, 5, 0}, 0);
  EXPECT_EQ(GraphicVertexCount(single, 0, -1), 1);
  EXPECT_EQ(Kind(ms[4]), "POLYLINE");
  EXPECT_EQ(Kind(ms[5]), "SOLID");  // corners in the DXF order 1, 2, 4, 3
  ExpectNumbers(ms[5], {0, 0, 0, 2, 0, 0, 0, 2, 0, 2, 2, 0}, 0);
  EXPECT_EQ(Kind(ms[6]), "POLYLINE");  // closed but not filled
  EXPECT_NE(ms[6].find(" 2d 1 5 "), std::string::npos) << ms[6];
  EXPECT_NE(ms[7].find(" 3d 0 3 "), std::string::npos) << ms[7];
  // Written: POLYLINE with 66 and 70, VERTEX records and a SEQEND each.
  const auto entities = Section(s.Written(), "ENTITIES");
  EXPECT_EQ(Values(entities, 0).size(), 8u + (3 + 1) + (2 + 1) + (5 + 1) + (3 + 1));
}

// Arcs, circles and ellipses: the written ARC starts and ends where the
// engine's arc does (an ellipse seen from above); a full ellipse with
// half-axes 2 and 1 is a CIRCLE of radius 2 in the plane of normal
// (0, 0.866, 0.5); an ellipse given with its minor half-axis the larger
// one is the same ellipse.
TEST_F(DxfExport, ArcsAndEllipsesInTheirPlanes) {
  Saving s;
  const struct {
    double major, minor, start, end, rotation;
  } arcs[] = {
      {3, 3, 0.5, 2.0, 0},        // plain arc
      {3, 3, 5.5, 1.0, 0},        // across angle 0
      {2, 1, 0.3, 2.5, 0},        // elliptic arc
      {2, 1, 1.0, 4.0, 0.6},      // tilted
      {1, 2, 1.0, 4.0, 0.6},      // the axes named the other way
      {2, 0.5, 5.0, 0.5, 1.2},    // narrow, across 0
  };
  std::vector<GraphicRecord*> made;
  for (const auto& a : arcs) made.push_back(dxfwrite::Arc(s.app, s.Root(), 1, 2, a.major, a.minor, a.start, a.end, a.rotation));
  GraphicRecord* full = dxfwrite::Arc(s.app, s.Root(), 0, 0, 2, 1, 0, 6.283185307179586, 0);
  GraphicRecord* circle = dxfwrite::Arc(s.app, s.Root(), 4, 4, 1.5, 1.5, 0, 6.283185307179586, 0);
  ASSERT_EQ(s.Save(), 0);
  const auto ms = ModelSpace(ReadBack(s.path));
  ASSERT_EQ(ms.size(), made.size() + 2);
  for (size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(Kind(ms[i]), "ARC") << ms[i];
    VertexRecord* a = VertexNewEx(0, 0, 0);
    VertexRecord* b = VertexNewEx(0, 0, 0);
    ArcGetXStartVertex(made[i], nullptr, a);
    ArcGetXEndVertex(made[i], nullptr, b);
    if (ArcIsFlipped(made[i])) std::swap(a, b);
    const auto n = Numbers(ms[i]);  // centre, radius, start, end
    ASSERT_GE(n.size(), 10u);
    EXPECT_NEAR(n[4], VertexGetX(a), 1e-5);
    EXPECT_NEAR(n[5], VertexGetY(a), 1e-5);
    EXPECT_NEAR(n[7], VertexGetX(b), 1e-5);
    EXPECT_NEAR(n[8], VertexGetY(b), 1e-5);
    VertexDispose(&a);
    VertexDispose(&b);
  }
  EXPECT_EQ(Kind(ms[made.size()]), "CIRCLE");
  const auto e = Numbers(ms[made.size()]);
  ASSERT_GE(e.size(), 7u);
  EXPECT_NEAR(e[3], 2, 1e-9);
  const double px = e[4], py = e[5];  // a point of the written circle, in world coordinates
  EXPECT_NEAR(px * px / 4 + py * py, 1, 1e-6);  // lies on the ellipse
  EXPECT_EQ(Kind(ms[made.size() + 1]), "CIRCLE");
  ExpectNumbers(ms[made.size() + 1], {4, 4, 0, 1.5}, 0);
  const auto groups = Section(s.Written(), "ENTITIES");
  const auto z = Values(groups, 230);
  EXPECT_NE(std::find(z.begin(), z.end(), "0.5"), z.end());
  const auto y = Values(groups, 220);
  EXPECT_NE(std::find(y.begin(), y.end(), "0.866025"), y.end());
  (void)full;
  (void)circle;
}

// Texts: one fitted TEXT per line; a 600-character line as pieces of 252,
// 252 and 96 characters end to end; right-aligned lines ending on one
// vertical; underlined text with "%%u" in front; case by style.
TEST_F(DxfExport, TextsAsFittedLinesAndPieces) {
  Saving s;
  dxfwrite::Text(s.app, s.Root(), 0, 0, 0, 1, "Hello");
  const std::string long_line(600, 'x');
  dxfwrite::Text(s.app, s.Root(), 0, 10, 0, 1, long_line.c_str());
  GraphicRecord* para = dxfwrite::Text(s.app, s.Root(), 0, 20, 0, 1, "one\nthree33\r\nfive5");
  GraphicSetTextFormat(para, 2);
  GraphicRecord* under = dxfwrite::Text(s.app, s.Root(), 0, 30, 0, 1, "Under");
  GraphicSetTextStyle(under, TEXT_STYLE_UNDERLINE | TEXT_STYLE_CAPITALS);
  ASSERT_EQ(s.Save(), 0);
  const auto ms = ModelSpace(ReadBack(s.path));
  ASSERT_EQ(ms.size(), 1u + 3 + 3 + 1);
  for (const std::string& l : ms) EXPECT_EQ(Kind(l), "TEXT");
  EXPECT_NE(ms[0].find("'Hello'"), std::string::npos);
  EXPECT_EQ(ms[0].substr(ms[0].size() - 2), " 5");  // fitted
  // The pieces: lengths, and each starting where the one before ends.
  std::vector<double> ends;
  for (int i = 1; i <= 3; ++i) {
    const size_t q = ms[static_cast<size_t>(i)].find('\'');
    const size_t r = ms[static_cast<size_t>(i)].find('\'', q + 1);
    EXPECT_EQ(r - q - 1, i < 3 ? 252u : 96u);
  }
  for (int i = 1; i < 3; ++i) {
    const auto a = Numbers(ms[static_cast<size_t>(i)]), b = Numbers(ms[static_cast<size_t>(i + 1)]);
    EXPECT_NEAR(a[3], b[0], 1e-6);  // end x of one, start x of the next
  }
  double right = 0;
  for (int i = 4; i <= 6; ++i) {
    const auto n = Numbers(ms[static_cast<size_t>(i)]);
    if (i == 4) right = n[3];
    EXPECT_NEAR(n[3], right, 1e-6) << ms[static_cast<size_t>(i)];
  }
  EXPECT_NE(ms[7].find("'%%uUNDER'"), std::string::npos) << ms[7];
  EXPECT_EQ(GraphicGetTextStyle(under), TEXT_STYLE_UNDERLINE | TEXT_STYLE_CAPITALS);
}

// A struck-through, boxed text of two lines: each TEXT followed by its
// strike line half a height above its baseline, the box after the last.
TEST_F(DxfExport, StrikeLinesAndBoxesOfTexts) {
  Saving s;
  GraphicRecord* text = dxfwrite::Text(s.app, s.Root(), 0, 0, 0, 1, "ab\ncd");
  GraphicSetTextStyle(text, TEXT_STYLE_STRIKEOUT | TEXT_STYLE_BOXED);
  ASSERT_EQ(s.Save(), 0);
  const auto ms = ModelSpace(ReadBack(s.path));
  std::vector<std::string> kinds;
  for (const std::string& l : ms) kinds.push_back(Kind(l));
  EXPECT_EQ(kinds, (std::vector<std::string>{"TEXT", "POLYLINE", "TEXT", "POLYLINE", "POLYLINE"}));
  ASSERT_EQ(ms.size(), 5u);
  EXPECT_NE(ms[1].find(" 2d 0 2 "), std::string::npos) << ms[1];
  EXPECT_NE(ms[4].find(" 2d 0 5 "), std::string::npos) << ms[4];
  const auto t = Numbers(ms[0]), strike = Numbers(ms[1]);
  // The TEXT's first point is a quarter height above the baseline, the
  // strike line half a height: the strike lies a quarter above the TEXT's
  // point (the DXF height is 0.75 of the engine's).
  ASSERT_GE(strike.size(), 8u);
  const double h = t[6] / 0.75;
  EXPECT_NEAR(strike[3], t[1] + h / 4, 1e-6);  // y of the first strike point
  EXPECT_EQ(GraphicCount(s.Root(), 0, -1), 1);  // the auxiliary lines are gone again
}

// Adds to the root a block `name` of one line from (0, 0, 0) to (1, 2, 0)
// and its insertion by `m`, which it disposes of.
void InsertLineBlock(Saving& s, const char* name, Matrix* m) {
  TableRecord* blocks = BlocksFromDrawing(s.drawing);
  GraphicRecord* contents = GraphicNewEx(s.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  Poly(s.app, contents, {{0, 0, 0}, {1, 2, 0}});
  const uint16_t id = BlocksAddBlock(blocks, name, contents);
  EXPECT_NE(id, 0);
  GraphicRecord* insertion = GraphicNewEx(s.app, 0, GRAPHIC_KIND_INSERT, nullptr, 0);
  InsertSetData(insertion, blocks, id, m);
  GraphicAdd(s.Root(), insertion);
  MatrixDispose(&m);
}

// Insertions: a mirrored insertion has a negative z scale and the library
// places its block's line where the engine's matrix does; a group is a
// generated block "*G" with its insertion.
TEST_F(DxfExport, InsertionsAndGroups) {
  Saving s;
  Matrix* m = MatrixNewEx();
  MatrixSetElement(m, 0, 0, -2);  // mirrored in x, twice as wide
  MatrixSetElement(m, 1, 1, 1);
  MatrixSetElement(m, 2, 2, 1);
  MatrixSetElement(m, 3, 0, 5);
  MatrixSetElement(m, 3, 1, 1);
  InsertLineBlock(s, "Door 1", m);
  GraphicRecord* group = GraphicNewEx(s.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  Poly(s.app, group, {{0, 0, 0}, {1, 0, 0}});
  Poly(s.app, group, {{0, 0, 0}, {0, 1, 0}});
  GraphicAdd(s.Root(), group);
  ASSERT_EQ(s.Save(), 0);
  const auto lines = ReadBack(s.path);
  const auto ms = ModelSpace(lines);
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_NE(ms[0].find("INSERT 0 256 Door_1 "), std::string::npos) << ms[0];
  const auto n = Numbers(ms[0]);
  ASSERT_GE(n.size(), 10u);
  EXPECT_LT(n[5], 0);  // z scale negative
  const auto placed = Starting(lines, "virtual LINE");
  ASSERT_EQ(placed.size(), 3u);  // the block's line, then the group's two
  ExpectNumbers(placed[0].substr(8), {5, 1, 0, 3, 3, 0}, 0);
  EXPECT_NE(ms[1].find("INSERT 0 256 *G1 "), std::string::npos) << ms[1];
  const auto in_group = std::find(lines.begin(), lines.end(), "in *G1");
  ASSERT_NE(in_group, lines.end());
  EXPECT_EQ(Kind(*(in_group + 1)), "LINE");
  EXPECT_EQ(Kind(*(in_group + 2)), "LINE");
}

// Insertion records from the matrix: a turn in the plane is the rotation; an
// axis of no length is scale 0 with rotation 0 (x) or extrusion (0, 0, 1) (z).
TEST_F(DxfExport, InsertionScalesRotationAndAxesOfNoLength) {
  struct Case {
    double m00, m01, m10, m11, m22;
    std::vector<double> expected;  // x y z, scales, rotation in degrees, extrusion
  } cases[] = {
      {0, 1, -1, 0, 1, {5, 1, 0, 1, 1, 1, 90, 0, 0, 1}},
      {0, 0, 0, 3, 1, {5, 1, 0, 0, 3, 1, 0, 0, 0, 1}},
      {2, 0, 0, 1, 0, {5, 1, 0, 2, 1, 0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.m00 + 10 * c.m11 + 100 * c.m22);
    Saving s;
    Matrix* m = MatrixNewEx();
    MatrixSetElement(m, 0, 0, c.m00);
    MatrixSetElement(m, 0, 1, c.m01);
    MatrixSetElement(m, 1, 0, c.m10);
    MatrixSetElement(m, 1, 1, c.m11);
    MatrixSetElement(m, 2, 2, c.m22);
    MatrixSetElement(m, 3, 0, 5);
    MatrixSetElement(m, 3, 1, 1);
    InsertLineBlock(s, "B", m);
    ASSERT_EQ(s.Save(), 0);
    const auto ms = ModelSpace(ReadBack(s.path));
    ASSERT_EQ(ms.size(), 1u);
    ExpectNumbers(ms[0], c.expected, 0);
  }
}

// Surfaces: one facet as a 3DFACE (a triangle repeats its third corner);
// more as a polyface mesh whose faces name their vertices; a mesh of 2 by 3.
TEST_F(DxfExport, FacesPolyfacesAndMeshes) {
  Saving s;
  auto surface = [&](const std::vector<dxfwrite::Point>& points, const std::vector<std::array<int, 4>>& facets) {
    GraphicRecord* g = GraphicNewEx(s.app, 0, GRAPHIC_KIND_SURFACE, nullptr, 0);
    for (const auto& p : points) {
      VertexRecord* v = VertexNewEx(p[0], p[1], p[2]);
      GraphicVertexAdd(g, v);
      VertexDispose(&v);
    }
    for (const auto& f : facets) {
      FacetRecord* facet = FacetNewEx(f[0], f[1], f[2], f[3]);
      for (int e = 0; e < 4; ++e) EdgeSetIsVisible(facet, e, e != 1);
      GraphicFacetAdd(g, facet);
      FacetDispose(&facet);
    }
    GraphicAdd(s.Root(), g);
  };
  surface({{0, 0, 0}, {1, 0, 0}, {0, 1, 1}}, {{0, 1, 2, -1}});
  surface({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 1}}, {{0, 1, 2, 3}, {1, 4, 2, -1}});
  GraphicRecord* mesh = GraphicNewEx(s.app, 0, GRAPHIC_KIND_MESH, nullptr, 0);
  for (int i = 0; i < 6; ++i) {
    VertexRecord* v = VertexNewEx(i % 3, i / 3, 0.1 * i);
    GraphicVertexAdd(mesh, v);
    VertexDispose(&v);
  }
  GraphicSetMeshCounts(mesh, 2, 3);
  GraphicAdd(s.Root(), mesh);
  ASSERT_EQ(s.Save(), 0);
  const auto ms = ModelSpace(ReadBack(s.path));
  ASSERT_EQ(ms.size(), 3u);
  EXPECT_EQ(Kind(ms[0]), "3DFACE");
  ExpectNumbers(ms[0], {0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1}, 0);
  EXPECT_NE(ms[1].find(" polyface 0 7 "), std::string::npos) << ms[1];  // 5 vertices and 2 faces
  EXPECT_NE(ms[2].find(" mesh "), std::string::npos) << ms[2];
  const auto entities = Section(s.Written(), "ENTITIES");
  // 3DFACE edge flags 2 (the second edge hidden), polyface counts, faces.
  const auto flags = Values(entities, 70);
  EXPECT_EQ(flags[0], "2");
  std::vector<std::string> corners;
  for (size_t i = 0; i < entities.size(); ++i)
    if (entities[i].first >= 71 && entities[i].first <= 74) corners.push_back(std::to_string(entities[i].first) + "=" + entities[i].second);
  EXPECT_EQ(corners, (std::vector<std::string>{"71=5", "72=2",  // counts
                                               "71=1", "72=-2", "73=3", "74=4", "71=2", "72=-5", "73=3",
                                               "71=2", "72=3"}));
}

}  // namespace

namespace {

// A block of the name holding a line from (0, 0) to (1, 2); its id.
uint16_t LineBlock(Saving& s, const char* name, GraphicRecord** contents = nullptr) {
  GraphicRecord* g = GraphicNewEx(s.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  Poly(s.app, g, {{0, 0, 0}, {1, 2, 0}});
  if (contents) *contents = g;
  return BlocksAddBlock(BlocksFromDrawing(s.drawing), name, g);
}

// An insertion of the block under `parent`, moved by (dx, dy).
GraphicRecord* Insert(Saving& s, GraphicRecord* parent, uint16_t id, double dx = 0, double dy = 0) {
  Matrix* m = MatrixNewEx();
  for (int i = 0; i < 3; ++i) MatrixSetElement(m, i, i, 1);
  MatrixSetElement(m, 3, 0, dx);
  MatrixSetElement(m, 3, 1, dy);
  GraphicRecord* g = GraphicNewEx(s.app, 0, GRAPHIC_KIND_INSERT, nullptr, 0);
  InsertSetData(g, BlocksFromDrawing(s.drawing), id, m);
  MatrixDispose(&m);
  GraphicAdd(parent, g);
  return g;
}

// The export options in the drawing's INI file: flags by their bits, the
// "Block" choice.
void SetExportOptions(Saving& s, int16_t flags, int32_t block = 0) {
  dxf::DxfExportOptions o;
  o.flags = flags;
  o.block = block;
  char ini[1024] = "";
  AppGetINIFileName(s.app, ini, sizeof ini);
  ASSERT_EQ(dxf::SaveDxfExportOptions(ini, o), 1);
}

// The names of the BLOCKs written and the entity types of ENTITIES.
std::vector<std::string> BlockNames(const std::vector<dxfwrite::Group>& groups) {
  std::vector<std::string> out;
  const auto blocks = Section(groups, "BLOCKS");
  for (size_t i = 0; i < blocks.size(); ++i)
    if (blocks[i] == dxfwrite::Group{0, "BLOCK"})
      for (size_t j = i + 1; j < blocks.size() && blocks[j].first != 0; ++j)
        if (blocks[j].first == 2) out.push_back(blocks[j].second);
  return out;
}

std::vector<std::string> EntityTypes(const std::vector<dxfwrite::Group>& groups) {
  return Values(Section(groups, "ENTITIES"), 0);
}

}  // namespace

// Selected graphics only (write flag 0x04): the blocks their insertions
// use, also through other blocks, and nothing unselected.
TEST_F(DxfExport, SelectedGraphicsWithTheBlocksTheyUse) {
  Saving s;
  GraphicRecord* a_contents = nullptr;
  const uint16_t a = LineBlock(s, "A", &a_contents);
  const uint16_t b = LineBlock(s, "B");
  const uint16_t c = LineBlock(s, "C");
  Insert(s, a_contents, b);
  GraphicSetSelected(Insert(s, s.Root(), a, 3, 0), 1);
  Insert(s, s.Root(), c);
  Poly(s.app, s.Root(), {{0, 0, 0}, {9, 9, 0}});
  ASSERT_EQ(s.Save(4), 0);
  const auto groups = s.Written();
  EXPECT_EQ(BlockNames(groups), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(EntityTypes(groups), (std::vector<std::string>{"INSERT"}));
  ReadBack(s.path);
  ASSERT_EQ(s.Save(1), 0);
  EXPECT_EQ(BlockNames(s.Written()), (std::vector<std::string>{"A", "B", "C"}));
}

// The "Block" option: only the chosen block's contents as entities, the
// blocks it inserts in BLOCKS, and the option reset to 0 in the INI file.
TEST_F(DxfExport, OneBlockAndTheOptionResetInTheIni) {
  Saving s;
  LineBlock(s, "FIRST");
  GraphicRecord* second = nullptr;
  LineBlock(s, "SECOND", &second);
  const uint16_t third = LineBlock(s, "THIRD");
  Insert(s, second, third, 1, 1);
  Poly(s.app, s.Root(), {{0, 0, 0}, {9, 9, 0}});
  SetExportOptions(s, 62, 2);
  ASSERT_EQ(s.Save(), 0);
  const auto groups = s.Written();
  EXPECT_EQ(BlockNames(groups), (std::vector<std::string>{"THIRD"}));
  EXPECT_EQ(EntityTypes(groups), (std::vector<std::string>{"LINE", "INSERT"}));
  ReadBack(s.path);
  char ini[1024] = "", value[16] = "";
  AppGetINIFileName(s.app, ini, sizeof ini);
  GetPrivateProfileString("ACAD_Export", "Block", "", value, sizeof value, ini);
  EXPECT_STREQ(value, "0");
  ASSERT_EQ(s.Save(), 0);  // the next save is of the whole drawing again
  EXPECT_EQ(EntityTypes(s.Written()), (std::vector<std::string>{"LINE"}));
}

// Generated blocks are numbered after the used named blocks, one less
// when the drawing keeps a "$MODEL_SPACE" block, which is never written.
TEST_F(DxfExport, GeneratedBlockNumbersWithAndWithoutModelSpace) {
  for (bool model_space : {false, true}) {
    SCOPED_TRACE(model_space);
    Saving s;
    Insert(s, s.Root(), LineBlock(s, "ONE"));
    Insert(s, s.Root(), LineBlock(s, "TWO"));
    if (model_space) LineBlock(s, "$MODEL_SPACE");
    for (int i = 0; i < 2; ++i) {
      GraphicRecord* group = GraphicNewEx(s.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
      Poly(s.app, group, {{0, 0, 0}, {1.0 + i, 0, 0}});
      Poly(s.app, group, {{0, 0, 0}, {0, 1, 0}});
      GraphicAdd(s.Root(), group);
    }
    ASSERT_EQ(s.Save(), 0);
    const auto groups = s.Written();
    EXPECT_EQ(BlockNames(groups), (std::vector<std::string>{"ONE", "TWO", "*G2", "*G3"}));
    EXPECT_EQ(Values(Section(groups, "ENTITIES"), 2), (std::vector<std::string>{"ONE", "TWO", "*G2", "*G3"}));
    ReadBack(s.path);
  }
}

// Unblock: insertions written as their contents, moved by the insertion;
// BLOCKS empty.  A block that inserts itself ends the save with -5.
TEST_F(DxfExport, UnblockWritesContentsAndStopsAtABlockInsertingItself) {
  Saving s;
  GraphicRecord* outer = nullptr;
  const uint16_t inner = LineBlock(s, "INNER");
  const uint16_t outer_id = LineBlock(s, "OUTER", &outer);
  Insert(s, outer, inner, 10, 0);
  Insert(s, s.Root(), outer_id, 5, 1);
  SetExportOptions(s, 62 | 1);
  ASSERT_EQ(s.Save(), 0);
  const auto groups = s.Written();
  EXPECT_TRUE(BlockNames(groups).empty());
  const auto ms = ModelSpace(ReadBack(s.path));
  ASSERT_EQ(ms.size(), 2u);
  ExpectNumbers(ms[0], {5, 1, 0, 6, 3, 0}, 0);
  ExpectNumbers(ms[1], {15, 1, 0, 16, 3, 0}, 0);
  GraphicRecord* self = nullptr;
  const uint16_t loop = LineBlock(s, "LOOP", &self);
  Insert(s, self, loop, 1, 0);
  Insert(s, s.Root(), loop);
  EXPECT_EQ(s.Save(), -5);
}

// Names: the 28 characters replaced by underscores, cut to 31 characters,
// and names equal without case made unique with "_2", wherever written.
TEST_F(DxfExport, LegalAndUniqueNames) {
  Saving s;
  const uint16_t first = LayerNew(s.drawing, "Wall 1.2", 1, 0, 0, 0, 0, 0);
  const uint16_t second = LayerNew(s.drawing, "wall_1_2", 1, 0, 0, 0, 0, 0);
  const std::string long_name(40, 'L');
  const uint16_t third = LayerNew(s.drawing, long_name.c_str(), 1, 0, 0, 0, 0, 0);
  const uint16_t fourth = LayerNew(s.drawing, (long_name + "x").c_str(), 1, 0, 0, 0, 0, 0);
  for (uint16_t id : {first, second, third, fourth}) GraphicSetLayer(Poly(s.app, s.Root(), {{0, 0, 0}, {1, 1, 0}}), static_cast<int16_t>(id));
  ASSERT_EQ(s.Save(), 0);
  const auto groups = s.Written();
  const auto layers = Values(Section(groups, "ENTITIES"), 8);
  const std::string cut(31, 'L');
  EXPECT_EQ(layers, (std::vector<std::string>{"Wall_1_2", "wall_1_2_2", cut, cut.substr(0, 29) + "_2"}));
  const auto table = Values(Section(groups, "TABLES"), 2);
  for (const std::string& l : layers) EXPECT_NE(std::find(table.begin(), table.end(), l), table.end()) << l;
  std::string text(1, ' ');
  for (const char* c = " ~!@#%^&*()=+[]{}|\\;:\",<.>/?"; *c; ++c) text += *c;
  text += "\xE9k";
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back(0);
  dxf::CDxfExportBuilder::SanitizeName(buffer.data());
  EXPECT_EQ(std::string(buffer.data()), std::string(29, '_') + "\xE9k");
  ReadBack(s.path);
}

// Colours: an exact palette colour gives its number, another the nearest;
// by layer 256 (no group 62), by block or inherited 0; layer flags and a
// hidden layer's negative colour.
TEST_F(DxfExport, ColourNumbersAndLayerFlags) {
  Saving s;
  dxf::DxfImportOptions o;
  dxf::LoadDxfImportOptions(s.app, o, false);
  const struct {
    int32_t pen;
    const char* written;  // null: no group 62
  } cases[] = {{static_cast<int32_t>(o.colours.map[4]), "5"},
               {static_cast<int32_t>(o.colours.map[139]), "140"},
               {static_cast<int32_t>(o.colours.map[0] ^ 0x000101), "1"},
               {-3, nullptr},
               {-4, "0"},
               {-2, "0"}};
  std::vector<std::string> want;
  for (const auto& c : cases) {
    GraphicSetPenColor(Poly(s.app, s.Root(), {{0, 0, 0}, {1, 1, 0}}), c.pen);
    if (c.written) want.push_back(c.written);
  }
  const uint16_t hidden = LayerNew(s.drawing, "HIDDEN", 0, 0, 0, static_cast<int32_t>(o.colours.map[2]), 0, 0);
  LayerNew(s.drawing, "FROZEN", 1, 1, 1, static_cast<int32_t>(o.colours.map[2]), 0, 0);
  ASSERT_NE(hidden, 0);
  ASSERT_EQ(s.Save(), 0);
  const auto groups = s.Written();
  EXPECT_EQ(Values(Section(groups, "ENTITIES"), 62), want);
  const auto lines = ReadBack(s.path);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "layer HIDDEN -3 64 CONTINUOUS"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "layer FROZEN 3 69 CONTINUOUS"), lines.end());
}

// The VPORT entry's grid, orthogonal and isometric; LTYPE entries from
// the drawing's line styles with their dashes.
TEST_F(DxfExport, GridAndLineTypeTables) {
  for (int type : {0, 1}) {
    SCOPED_TRACE(type);
    Saving s;
    TableRecord* vars = DrawingGetTable(s.drawing, "_DrawingDefaults_");
    TableSetIntVarEx(vars, "$GRIDTYPE", type);
    VertexRecord* v = VertexNewEx(0.5, 2, 0);
    TableSetVertexVarEx(vars, type ? "$GRIDISOSTEP" : "$GRIDORTHOSTEP", v);
    VertexSet(v, 3, 4, 0);
    TableSetVertexVarEx(vars, type ? "$GRIDISOORIGIN" : "$GRIDORTHOORIGIN", v);
    VertexDispose(&v);
    const double dashes[4] = {0.5, -0.25, 0, -0.25};
    LineStyleNew(LineStyleGetHandle(s.drawing), "Dash dot", 0, 0, 4, dashes);
    ASSERT_EQ(s.Save(), 0);
    const auto tables = Section(s.Written(), "TABLES");
    std::vector<dxfwrite::Group> vport;
    for (size_t i = 0; i < tables.size(); ++i)
      if (tables[i] == dxfwrite::Group{0, "VPORT"})
        for (size_t j = i + 1; j < tables.size() && tables[j].first != 0; ++j) vport.push_back(tables[j]);
    auto value = [&](int code) {
      for (const auto& g : vport)
        if (g.first == code) return g.second;
      return std::string("-");
    };
    EXPECT_EQ(value(13), "3.0");
    EXPECT_EQ(value(23), "4.0");
    EXPECT_EQ(value(14), type ? "3.464102" : "0.5");
    EXPECT_EQ(value(24), type ? "1.0" : "2.0");
    EXPECT_EQ(value(15), value(14));
    EXPECT_EQ(value(77), type ? "1" : "0");
    EXPECT_EQ(value(78), type ? "1" : "0");
    const auto names = Values(tables, 2);
    EXPECT_NE(std::find(names.begin(), names.end(), "Dash_dot"), names.end());
    const auto d = Values(tables, 49);
    EXPECT_EQ(d.size() >= 4 ? std::vector<std::string>(d.end() - 4, d.end()) : d,
              (std::vector<std::string>{"0.5", "-0.25", "0.0", "-0.25"}));
    ReadBack(s.path);
  }
}

// Malformed drawings: an insertion of a block the drawing lacks ends with
// -5; a text without lines and an arc without its data are left out.
TEST_F(DxfExport, MalformedDrawings) {
  Saving s;
  GraphicAdd(s.Root(), GraphicNewEx(s.app, 0, GRAPHIC_KIND_TEXT, nullptr, 1));
  GraphicAdd(s.Root(), GraphicNewEx(s.app, 0, GRAPHIC_KIND_ARC, nullptr, 0));
  Poly(s.app, s.Root(), {{0, 0, 0}, {1, 1, 0}});
  ASSERT_EQ(s.Save(), 0);
  EXPECT_EQ(EntityTypes(s.Written()), (std::vector<std::string>{"LINE"}));
  const uint16_t id = LineBlock(s, "GONE");
  GraphicRecord* insertion = Insert(s, s.Root(), id);
  ASSERT_EQ(s.Save(), 0);
  BlockDispose(BlocksFromDrawing(s.drawing), id);
  EXPECT_EQ(s.Save(), -5);
  GraphicDispose(&insertion);
  // A block without contents: a reference to its own name.
  GraphicRecord* nothing = GraphicNewEx(s.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  BlocksAddBlock(BlocksFromDrawing(s.drawing), "EMPTY", nothing);
  ASSERT_EQ(s.Save(), 0);
  const auto blocks = Section(s.Written(), "BLOCKS");
  EXPECT_EQ(Values(blocks, 70), (std::vector<std::string>{"100"}));
  EXPECT_EQ(Values(blocks, 1), (std::vector<std::string>{"EMPTY"}));
}

// "$TILEMODE" 0 when the model space is kept in "$MODEL_SPACE" and shown
// by a view insertion: that block's contents come first in ENTITIES, in
// model space, the root's other graphics follow in paper space; the block
// itself is never in BLOCKS.
TEST_F(DxfExport, PaperLayoutWithTheModelSpaceBlock) {
  for (bool view : {false, true}) {
    SCOPED_TRACE(view);
    Saving s;
    const uint16_t model = LineBlock(s, "$MODEL_SPACE");
    GraphicRecord* shown = Insert(s, s.Root(), model);
    if (view) InsertSetFlags(shown, INSERT_VIEW);
    Poly(s.app, s.Root(), {{0, 0, 0}, {7, 7, 0}});
    if (!view) {
      EXPECT_EQ(s.Save(), -5);  // a plain insertion of the model-space block cannot be written
      continue;
    }
    ASSERT_EQ(s.Save(), 0);
    const auto groups = s.Written();
    const auto header = Section(groups, "HEADER");
    for (size_t i = 0; i + 1 < header.size(); ++i)
      if (header[i] == dxfwrite::Group{9, "$TILEMODE"}) {
        EXPECT_EQ(header[i + 1].second, "0");
      }
    EXPECT_TRUE(BlockNames(groups).empty());
    // The view insertion is a paper-space viewport, after the overall one.
    EXPECT_EQ(EntityTypes(groups), (std::vector<std::string>{"LINE", "VIEWPORT", "VIEWPORT", "LINE"}));
    EXPECT_EQ(Values(Section(groups, "ENTITIES"), 67), (std::vector<std::string>{"0", "1", "1", "1"}));
    EXPECT_EQ(Values(Section(groups, "ENTITIES"), 69), (std::vector<std::string>{"1", "2"}));
    ReadBack(s.path);
  }
}

// Explode text: a top-level text is written as its outline polygons; the
// text graphic in the drawing is unchanged.
TEST_F(DxfExport, ExplodedTextLeavesTheDrawingUnchanged) {
  Saving s;
  GraphicRecord* text = dxfwrite::Text(s.app, s.Root(), 0, 0, 0, 2, "AB");
  const int32_t children = GraphicCount(text, 0, -1);
  SetExportOptions(s, 62 | 0x40);
  ASSERT_EQ(s.Save(), 0);
  const auto types = EntityTypes(s.Written());
  EXPECT_EQ(std::count(types.begin(), types.end(), "TEXT"), 0);
  EXPECT_GE(std::count(types.begin(), types.end(), "POLYLINE"), 2);
  EXPECT_EQ(GraphicCount(text, 0, -1), children);
  char info[16] = "";
  GraphicGetInfoString(text, info, sizeof info, nullptr);
  EXPECT_STREQ(info, "AB");
  ReadBack(s.path);
}
