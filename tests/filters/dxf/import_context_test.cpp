// The converting import: drawings of simple entities opened through the
// engine against the independent DXF library's reading of the same files,
// the common attributes, tables, header and blocks of hand-written files,
// the colour map and the object coordinate systems.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dxf_colours.h"
#include "dxf_exports.h"
#include "dxf_extrusion.h"
#include "dxf_test_support.h"
#include "dxf_reader.h"
#include "import_context.h"

namespace {

using dxftest::Pairs;

// Walks the parent with the engine's first/next cursor and keeps the graphics in their stored
// order, which the tests below rely on when they match graphics to file entities by index. The
// pointers are borrowed, so the vector must not be used after the drawing is gone.
std::vector<GraphicRecord*> Children(GraphicRecord* parent) {
  std::vector<GraphicRecord*> out;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(parent, &it, 0, -1); g; g = GraphicNext(parent, &it, 0, -1)) out.push_back(g);
  return out;
}

// A missing vertex gives an empty vector, so ExpectNear reports a size mismatch instead of the
// helper reading through a null pointer.
std::vector<double> Vertex(GraphicRecord* g, int32_t i) {
  VertexRecord* v = GraphicVertexAt(g, i);
  return v ? std::vector<double>{VertexGetX(v), VertexGetY(v), VertexGetZ(v)} : std::vector<double>{};
}

// The engine writes the start point into a vertex the caller supplies, so a temporary one is made,
// copied out as plain numbers and disposed before returning.
std::vector<double> ArcStart(GraphicRecord* g) {
  VertexRecord* v = VertexNewEx(0, 0, 0);
  ArcGetXStartVertex(g, nullptr, v);
  std::vector<double> out{VertexGetX(v), VertexGetY(v), VertexGetZ(v)};
  VertexDispose(&v);
  return out;
}

std::vector<double> ArcEnd(GraphicRecord* g) {
  VertexRecord* v = VertexNewEx(0, 0, 0);
  ArcGetXEndVertex(g, nullptr, v);
  std::vector<double> out{VertexGetX(v), VertexGetY(v), VertexGetZ(v)};
  VertexDispose(&v);
  return out;
}

// Unlike the two end points, the centre comes back as a pointer that is only read here and not
// disposed. A null centre becomes an empty vector, which fails the size check in ExpectNear.
std::vector<double> ArcCentre(GraphicRecord* g) {
  VertexRecord* c = ArcGetCenter(g);
  return c ? std::vector<double>{VertexGetX(c), VertexGetY(c), VertexGetZ(c)} : std::vector<double>{};
}

// The size check comes first because the loop indexes both vectors by the length of got. A failed
// ASSERT leaves only this helper, so the calling test runs on with its next comparison. The
// tolerance is absolute, not relative to the coordinate's size.
void ExpectNear(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << what << " [" << i << "]";
}

// The trailing space matters: callers append the subcommand, write or dump, directly to this
// string.
std::string Script() { return std::string("/usr/bin/python3 ") + QV_TEST_SOURCE_DIR + "/simple_entities.py "; }

// Every simple entity of the library's drawing equals the engine graphic
// made for it, in file order per kind; layers get their mapped colours.
TEST(DxfImport, SimpleEntitiesEqualTheIndependentLibrarysReading) {
  // Each release gets its own Drawing, so graphics and layers of one import cannot be counted in
  // the next.
  for (const char* release : {"R12", "R2000", "R2018"}) {
    SCOPED_TRACE(release);
    dxftest::Drawing d;
    const std::string path = d.dir + "/simple_" + release + ".dxf";
    const int rc = std::system((Script() + "write '" + path + "' " + release + " 2>/dev/null").c_str());
    // GTEST_SKIP returns from the test body, so the remaining releases are not tried either.
    if (rc != 0) GTEST_SKIP() << "the independent DXF library (python3-ezdxf) is not installed";
    std::istringstream oracle(dxftest::Command(Script() + "dump '" + path + "'"));
    char message[512] = {};
    ASSERT_EQ(GraphicFileOpenEx(d.Root(), d.drawing, d.app, path.c_str(), nullptr, message, sizeof message,
                                FILTER_SELECT_BY_EXTENSION, 0, 0),
              1)
        << message;
    std::vector<GraphicRecord*> lines, points, arcs, rays;
    for (GraphicRecord* g : Children(d.Root())) {
      // The order of these tests decides the bucket. Circles, arcs and ellipses share one engine
      // kind and go first. Rays and construction lines are known by their flag and must be taken
      // out before the vertex count is looked at, or they would land among the lines. What is left
      // is a point if it has one vertex, otherwise a line.
      if (GraphicGetKind(g) == GRAPHIC_KIND_ARC) arcs.push_back(g);
      else if (prGraphicGetFlags(g) & GRAPHIC_UNLIMITED) rays.push_back(g);
      else if (GraphicVertexCount(g, 0, -1) == 1) points.push_back(g);
      else lines.push_back(g);
    }
    size_t line = 0, point = 0, arc = 0, ray = 0, layers = 0;
    std::string kind;
    // Takes the next n numbers from the dump and moves the stream on, so the order of the read
    // calls below is the record's field order. If the stream has run out, the remaining values
    // stay 0.
    auto read = [&oracle](int n) {
      std::vector<double> v(static_cast<size_t>(n));
      for (double& x : v) oracle >> x;
      return v;
    };
    // Each record is a kind word followed by its fields. A branch has to consume exactly the
    // fields of its kind, or the next word read as a kind would be a left-over number and the
    // records would no longer line up. Each kind has its own counter because the dump mixes kinds
    // while the graphics were sorted into separate lists.
    while (oracle >> kind) {
      if (kind == "LINE") {
        ASSERT_LT(line, lines.size());
        GraphicRecord* g = lines[line++];
        const auto v = read(6);
        ExpectNear(Vertex(g, 0), {v[0], v[1], v[2]}, "line start");
        ExpectNear(Vertex(g, 1), {v[3], v[4], v[5]}, "line end");
      } else if (kind == "POINT") {
        ASSERT_LT(point, points.size());
        ExpectNear(Vertex(points[point++], 0), read(3), "point");
      } else if (kind == "CIRCLE" || kind == "ARC" || kind == "ELLIPSE") {
        // The engine keeps a curve's radii as seen in its plan; world
        // points are compared always, radii of flat curves.
        ASSERT_LT(arc, arcs.size()) << kind;
        GraphicRecord* g = arcs[arc++];
        ExpectNear(ArcCentre(g), read(3), kind + " centre");
        // The fields after the centre vary by kind: the major radius, a minor radius for ELLIPSE
        // only, the start point, an end point unless it is a CIRCLE, and last a flag that is 1 for
        // a flat curve. For circles and arcs the minor radius is taken equal to the major.
        const double major = read(1)[0];
        const double minor = kind == "ELLIPSE" ? read(1)[0] : major;
        ExpectNear(ArcStart(g), read(3), kind + " start");
        if (kind != "CIRCLE") ExpectNear(ArcEnd(g), read(3), kind + " end");
        if (read(1)[0] == 1) {
          // The larger and smaller radius are compared, not major with major, so the check does
          // not depend on which of the two the engine stores as the major one.
          EXPECT_NEAR(std::fmax(ArcGetMajor(g), ArcGetMinor(g)), major, 1e-9) << kind;
          EXPECT_NEAR(std::fmin(ArcGetMajor(g), ArcGetMinor(g)), minor, 1e-9) << kind;
        }
      } else if (kind == "RAY" || kind == "XLINE") {
        ASSERT_LT(ray, rays.size());
        GraphicRecord* g = rays[ray++];
        const auto v = read(6);
        ExpectNear(Vertex(g, 0), {v[0], v[1], v[2]}, kind + " base");
        // The second vertex of an unlimited graphic is a point, while the dump gives a direction,
        // so the base is subtracted before comparing.
        const auto b = Vertex(g, 1);
        ExpectNear({b[0] - v[0], b[1] - v[1], b[2] - v[2]}, {v[3], v[4], v[5]}, kind + " direction");
        // The expected layer is "$CONSTRUCTION" for both kinds; it is not read from the dump.
        EXPECT_EQ(GraphicGetLayer(g), static_cast<int16_t>(LayerGetID(d.drawing, "$CONSTRUCTION")));
      } else if (kind == "LAYER") {
        std::string name;
        int colour = 0;
        oracle >> name >> colour;
        const uint16_t id = LayerGetID(d.drawing, name.c_str());
        ASSERT_NE(id, 0) << name;
        dxf::DxfColours map;
        dxf::MakeDxfDefaultColours(map, dxf::DxfWindowColour());
        // Layer "0" only has to exist; its colour and visibility are not compared. For the others
        // the sign of the colour number carries visibility and its magnitude the colour: -5 means
        // an invisible layer with the colour of 5.
        if (name != "0") {
          EXPECT_EQ(static_cast<uint32_t>(LayerGetColor(d.drawing, id)), dxf::MapDxfColor(map, colour)) << name;
          EXPECT_EQ(LayerGetVisible(d.drawing, id) != 0, colour >= 0) << name;
        }
        ++layers;
      }
    }
    // Inside the loop only too few graphics would be noticed. Equal counts here show that the
    // import made no extra ones either.
    EXPECT_EQ(line, lines.size());
    EXPECT_EQ(point, points.size());
    EXPECT_EQ(arc, arcs.size());
    EXPECT_EQ(ray, rays.size());
    // The lower bounds keep the test from passing when the dump is empty or lacks whole kinds,
    // where all the counts above would agree at 0.
    EXPECT_GE(layers, 3u);
    EXPECT_GE(lines.size(), 3u);
    EXPECT_GE(arcs.size(), 7u);
  }
}

// A hand-written R12 file: the common attributes and the simple kinds'
// edges, read through DXFREAD itself.
std::string Table(const std::string& name, const std::vector<std::string>& entries) {
  // The items alternate group code and value. The count under 70 is fixed at 1, though the LAYER
  // table below passes two entries and the test expects both layers, so the reader must not stop
  // at that count.
  std::vector<std::string> items = {"0", "TABLE", "2", name, "70", "1"};
  items.insert(items.end(), entries.begin(), entries.end());
  items.insert(items.end(), {"0", "ENDTAB"});
  return Pairs(items);
}

// Shared by the attribute, block merge and refusal tests, so a changed entity or block changes
// what they expect. The numbers in the comments within are the indexes into made after the
// rotation in the first of them.
std::string AttributesFile() {
  std::string s = Pairs({"0", "SECTION", "2", "HEADER", "9", "$CECOLOR", "62", "256", "9", "$DIMALTF", "40", "25.4",
                         "9", "$PDMODE", "70", "3", "9", "$PDSIZE", "40", "0.5", "0", "ENDSEC"});
  s += Pairs({"0", "SECTION", "2", "TABLES"});
  s += Table("VPORT", {"0", "VPORT", "2", "*ACTIVE", "70", "0", "12", "5", "22", "6", "40", "10", "41", "2",
                       "15", "1", "25", "0.5", "76", "1", "77", "1", "50", "30"});
  s += Table("LTYPE", {"0", "LTYPE", "2", "DASHED", "70", "0", "3", "__ __", "72", "65", "73", "2", "40", "0.75",
                       "49", "0.5", "49", "-0.25"});
  s += Table("LAYER", {"0", "LAYER", "2", "WALLS", "70", "4", "62", "3", "6", "DASHED", "0", "LAYER", "2",
                       "OFF", "70", "1", "62", "-7", "6", "CONTINUOUS"});
  s += Pairs({"0", "ENDSEC", "0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "8", "0", "2", "DOOR", "70", "0", "10",
              "1", "20", "2", "30", "0", "0", "LINE", "8", "0", "10", "0", "20", "0", "30", "0", "11", "1", "21", "0",
              "31", "0", "0", "XLINE", "8", "0", "10", "0", "20", "0", "30", "0", "11", "0", "21", "1", "31", "0",
              "0", "ENDBLK", "8", "0", "0", "ENDSEC"});
  s += Pairs({"0", "SECTION", "2", "ENTITIES",
              // 0: layer, colour 1, line type by layer (absent)
              "0", "LINE", "5", "1A", "8", "WALLS", "62", "1", "10", "0", "20", "0", "30", "0", "11", "1", "21", "1",
              "31", "0",
              // 1: colour 0, BYBLOCK, unknown layer
              "0", "LINE", "8", "NOWHERE", "62", "0", "6", "BYBLOCK", "10", "0", "20", "0", "30", "0", "11", "2",
              "21", "0", "31", "0",
              // 2: colour 256, known line type, paper space
              "0", "LINE", "8", "0", "62", "256", "6", "DASHED", "67", "1", "10", "0", "20", "0", "30", "0", "11",
              "3", "21", "0", "31", "0",
              // 3: colour -32768 (the window colour), unknown line type, thickness 2, elevation 1
              "0", "LINE", "8", "0", "62", "-32768", "6", "NO_SUCH", "38", "1", "39", "2", "10", "0", "20", "0",
              "30", "0", "11", "4", "21", "0", "31", "0",
              // dropped: zero radius, equal angles, an overflowing number
              "0", "CIRCLE", "8", "0", "10", "0", "20", "0", "30", "0", "40", "0",
              "0", "ARC", "8", "0", "10", "0", "20", "0", "30", "0", "40", "1", "50", "45", "51", "45",
              "0", "LINE", "8", "0", "10", "1e999", "20", "0", "30", "0", "11", "1", "21", "0", "31", "0",
              // 4: a point
              "0", "POINT", "8", "0", "10", "3", "20", "4", "30", "0",
              "0", "ENDSEC", "0", "EOF"});
  return s;
}

TEST(DxfImport, CommonAttributesAndSimpleKinds) {
  dxftest::Drawing d;
  const std::string path = dxftest::WriteFile(d.dir, "attributes.dxf", AttributesFile());
  ASSERT_GT(DXFREAD(path.c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0), 0) << dxf::LastReadLineCount();
  std::vector<GraphicRecord*> made;
  GraphicRecord* xline = nullptr;
  // The unlimited graphic is set apart first, so that the indexes of made cover the file's own
  // entities only.
  for (GraphicRecord* g : Children(d.Root())) {
    if (prGraphicGetFlags(g) & GRAPHIC_UNLIMITED) xline = g;
    else made.push_back(g);
  }
  // The paper-space line went to the container while reading; the model
  // space follows it when the import is finished.
  ASSERT_EQ(made.size(), 5u);
  // The paper-space line, entity 2, stands first, followed by entities 0 and 1. Rotating these
  // three left by one turns 2, 0, 1 into 0, 1, 2, the file order; entities 3 and 4 are already in
  // place.
  std::rotate(made.begin(), made.begin() + 1, made.begin() + 3);
  // The XLINE of the block is the container's, not the block's.
  ASSERT_NE(xline, nullptr);
  // The map is indexed by colour number less one, so map[0] belongs to colour 1, map[2] to colour
  // 3 and map[6] to colour 7.
  dxf::DxfColours map;
  dxf::MakeDxfDefaultColours(map, dxf::DxfWindowColour());
  TableRecord* styles = LineStyleGetHandle(d.drawing);
  const int16_t dashed = LineStyleGetID(styles, "DASHED");
  ASSERT_NE(dashed, 0);
  const uint16_t walls = LayerGetID(d.drawing, "WALLS"), zero = LayerGetID(d.drawing, "0");
  // The negative codes differ between the two pen fields: as a colour, -3 stands for file colour
  // 256 and -4 for colour 0, while as a style -3 is the file's BYBLOCK. The rows also fix the
  // fallbacks: an unknown layer becomes "0", and an unknown or absent line type becomes by layer.
  struct Want {
    int32_t colour;
    int16_t style;
    uint16_t layer;
    uint32_t space;
  } want[4] = {{static_cast<int32_t>(map.map[0]), MODLX_LINESTYLE_BYLAYER, walls, GRAPHIC_MODEL_SPACE},
               {-4, -3, zero, GRAPHIC_MODEL_SPACE},
               {-3, dashed, zero, GRAPHIC_PAPER_SPACE},
               {static_cast<int32_t>(dxf::DxfWindowColour()), MODLX_LINESTYLE_BYLAYER, zero, GRAPHIC_MODEL_SPACE}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(GraphicGetPenColor(made[i]), want[i].colour);
    EXPECT_EQ(GraphicGetPenStyle(made[i]), want[i].style);
    EXPECT_EQ(static_cast<uint16_t>(GraphicGetLayer(made[i])), want[i].layer);
    // Both space bits are masked together, so a graphic that carried both, or neither, would fail.
    EXPECT_EQ(prGraphicGetFlags(made[i]) & (GRAPHIC_PAPER_SPACE | GRAPHIC_MODEL_SPACE), want[i].space);
  }
  // The thick line: p0 to p1, then p0, p0 + d, p1 + d, p1 (d = (0, 0, 2)).
  ASSERT_EQ(GraphicVertexCount(made[3], 0, -1), 6);
  // The height of 1 comes from the elevation in group 38, although group 30 says 0; adding the
  // thickness of 2 gives the upper edge at 3.
  const double thick[6][3] = {{0, 0, 1}, {4, 0, 1}, {0, 0, 1}, {0, 0, 3}, {4, 0, 3}, {4, 0, 1}};
  for (int i = 0; i < 6; ++i) ExpectNear(Vertex(made[3], i), {thick[i][0], thick[i][1], thick[i][2]}, "thick");
  // The third vertex starts a new stroke. With the pen down there, the way back from p1 to p0
  // would be drawn a second time.
  EXPECT_EQ(VertexGetFlags(GraphicVertexAt(made[3], 2)) & VERTEX_PEN_DOWN, 0u);
  ExpectNear(Vertex(made[4], 0), {3, 4, 0}, "point");
  // The point kind, when installed: $PDMODE 3 gives type 1, $PDSIZE 0.5 the size.
  if (const int32_t kind = RegenMethodFromName(d.app, "QVW30POINT")) {
    EXPECT_EQ(GraphicGetRegenMethod(made[4]), kind);
    const int32_t base = RegenMethodGetBaseID(d.app, kind);
    double size = 0;
    // The start value 9, like the size of 0 above, is not an expected result, so a property call
    // that writes nothing makes the checks fail.
    uint16_t type = 9;
    RegenMethodGetPropertyEx(d.app, kind, made[4], base + 2, 0, VT_R8, &size);
    RegenMethodGetPropertyEx(d.app, kind, made[4], base + 1, 0, VT_UI2, &type);
    EXPECT_DOUBLE_EQ(size, 0.5);
    EXPECT_EQ(type, 1);
  }
  // Layers: locked WALLS with DASHED and colour 3; OFF frozen, invisible, colour 7's.
  EXPECT_NE(LayerGetReadOnly(d.drawing, walls), 0);
  EXPECT_EQ(static_cast<uint32_t>(LayerGetColor(d.drawing, walls)), map.map[2]);
  // A layer's type is the ID of its line style, here the one the LTYPE table created for DASHED.
  EXPECT_EQ(LayerGetType(d.drawing, walls), static_cast<uint16_t>(dashed));
  const uint16_t off = LayerGetID(d.drawing, "OFF");
  EXPECT_EQ(LayerGetVisible(d.drawing, off), 0);
  EXPECT_NE(LayerGetFrozen(d.drawing, off), 0);
  EXPECT_EQ(static_cast<uint32_t>(LayerGetColor(d.drawing, off)), map.map[6]);
  // The header and the active view.
  TableRecord* vars = DrawingGetTable(d.drawing, "_DrawingDefaults_");
  int32_t value = 0;
  // The header's 256 is stored as the engine's pen code -3, the same conversion the entities get.
  // The 25.4 of $DIMALTF below reads back as 25 because it is fetched as an integer.
  ASSERT_TRUE(TableGetIntVarEx(vars, "$CECOLOR", &value));
  EXPECT_EQ(value, -3);
  ASSERT_TRUE(TableGetIntVarEx(vars, "$DIMALTF", &value));
  EXPECT_EQ(value, 25);
  ASSERT_TRUE(TableGetIntVarEx(vars, "$GRIDTYPE", &value));
  EXPECT_EQ(value, 1);
  VertexRecord* step = VertexNewEx(0, 0, 0);
  ASSERT_TRUE(TableGetVertexVarEx(vars, "$GRIDISOSTEP", step));
  // The viewport gives a grid of 1 by 0.5, yet the isometric step is expected to be 1 in both
  // directions.
  EXPECT_DOUBLE_EQ(VertexGetX(step), 1);
  EXPECT_DOUBLE_EQ(VertexGetY(step), 1);
  VertexDispose(&step);
  double x = 0;
  ASSERT_TRUE(TableGetNumericVarEx(vars, "$VPXMIN", &x));
  // The view is centred at (5, 6) with height 10 and aspect 2, hence width 20. Half the width to
  // the left gives -5, and half the height upwards gives 11.
  EXPECT_DOUBLE_EQ(x, 5 - 10);
  ASSERT_TRUE(TableGetNumericVarEx(vars, "$VPYMAX", &x));
  EXPECT_DOUBLE_EQ(x, 6 + 5);
  // The block with its line and base point.
  TableRecord* blocks = BlocksFromDrawing(d.drawing);
  const uint16_t door = BlocksFindBlock(blocks, "DOOR");
  ASSERT_NE(door, 0);
  // The file's DOOR holds a LINE and an XLINE; the count is 1 because the XLINE went to the
  // container.
  EXPECT_EQ(GraphicCount(BlockGetGraphic(blocks, door), 0, -1), 1);
  VertexRecord* base = BlockGetBasePoint(blocks, door);
  ASSERT_NE(base, nullptr);
  EXPECT_DOUBLE_EQ(VertexGetX(base), 1);
  EXPECT_DOUBLE_EQ(VertexGetY(base), 2);
}

// A block of a name the drawing has is replaced only with OverwriteBlocks.
TEST(DxfImport, BlockMergeKeepsTheDrawingsBlockWithoutOverwrite) {
  for (const bool overwrite : {false, true}) {
    dxftest::Drawing d;
    TableRecord* blocks = BlocksFromDrawing(d.drawing);
    // The drawing's own DOOR is left empty, so it can be told from the file's, which brings one
    // line.
    GraphicRecord* mine = GraphicNewEx(d.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    const uint16_t id = BlocksAddBlock(blocks, "DOOR", mine);
    ASSERT_NE(id, 0);
    const std::string path = dxftest::WriteFile(d.dir, "b.dxf", AttributesFile());
    {
      // The operators work in int, so the result is cast back to the 16-bit type the context
      // takes.
      const int16_t options = static_cast<int16_t>(overwrite ? dxf::kDefaultImportOptions
                                                             : dxf::kDefaultImportOptions & ~dxf::kOptionOverwriteBlocks);
      dxf::DxfImportContext context(d.app, d.Root(), d.drawing, options);
      EXPECT_GT(dxftest::RunReader(context, path), 0);
      context.Finish();
    }
    // The block is looked up again by name, since the ID from before the import need not be the
    // one in use after an overwrite.
    const uint16_t now = BlocksFindBlock(blocks, "DOOR");
    if (overwrite) {
      EXPECT_EQ(GraphicCount(BlockGetGraphic(blocks, now), 0, -1), 1);
    } else {
      EXPECT_EQ(BlockGetGraphic(blocks, now), mine);
    }
  }
}

// DXFREAD keeps what it converted before a failure; the engine's open
// removes it.
TEST(DxfImport, FailedReadKeepsGraphicsButTheEnginesOpenDoesNot) {
  // The second LINE is followed by "xyz" where a group code must be a number, which makes the read
  // fail. The first LINE is complete by then, because the next entity's 0 group has ended it.
  std::string bad = Pairs({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "8", "0", "10", "0", "20", "0", "30", "0",
                           "11", "1", "21", "1", "31", "0", "0", "LINE", "8", "0", "10", "0", "20", "0", "30", "0",
                           "11", "1", "21", "1", "31", "0", "xyz", "garbage"});
  dxftest::Drawing d;
  const std::string path = dxftest::WriteFile(d.dir, "bad.dxf", bad);
  EXPECT_LT(DXFREAD(path.c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0), 0);
  // At least one, not exactly one: whether the entity being read at the failure is kept is left
  // open.
  EXPECT_GE(GraphicCount(d.Root(), 0, -1), 1);
  dxftest::Drawing e;
  char message[512] = {};
  EXPECT_EQ(GraphicFileOpenEx(e.Root(), e.drawing, e.app, path.c_str(), nullptr, message, sizeof message,
                              FILTER_SELECT_BY_EXTENSION, 0, 0),
            0);
  EXPECT_EQ(GraphicCount(e.Root(), 0, -1), 0);
}

// Colours are packed with red in the low byte, so 0x0000FF is red and 0xFF0000 blue. Two maps are
// built, for a white and a black window, because entries that would vanish against the window are
// changed: 7 is black on white and white on black, and 8 on black becomes 0x000001, just off the
// window's colour.
TEST(DxfImport, ColourMap) {
  dxf::DxfColours white, black;
  dxf::MakeDxfDefaultColours(white, 0xFFFFFF);
  dxf::MakeDxfDefaultColours(black, 0x000000);
  const struct {
    int32_t number;
    uint32_t on_white;
  } rows[] = {{1, 0x0000FF}, {7, 0x000000}, {8, 0x000000}, {9, 0xC0C0C0}, {10, 0x0000FF}, {11, 0x0000E5},
              {12, 0x0000B7}, {19, 0x000000}, {30, 0x0080FF}, {-5, 0xFF0000}, {250, 0x000000}, {254, 0xCCCCCC}, {0, 0x008080}};
  for (const auto& r : rows) EXPECT_EQ(dxf::MapDxfColor(white, r.number), r.on_white) << r.number;
  EXPECT_EQ(dxf::MapDxfColor(white, 255), 0x000000u);  // white on a white window becomes black
  EXPECT_EQ(dxf::MapDxfColor(black, 7), 0xFFFFFFu);
  EXPECT_EQ(dxf::MapDxfColor(black, 8), 0x000001u);
  // Numbers outside the table, whether too large or the special -32768, give the window colour.
  EXPECT_EQ(dxf::MapDxfColor(white, 300), dxf::DxfWindowColour());
  EXPECT_EQ(dxf::MapDxfColor(white, -32768), dxf::DxfWindowColour());
  EXPECT_EQ(dxf::MapDxfColor(white, -5), dxf::MapDxfColor(white, 5));
}

// The axes against the independent library's object coordinate systems.
TEST(DxfImport, ExtrusionMatrixFollowsTheArbitraryAxisRule) {
  // The normals are not unit length; the expected az shows them normalised. When x and y of the
  // unit normal are both below 1/64 in size, the x axis is world Y cross the normal, otherwise
  // world Z cross the normal. So (0.01, 0, 1) yields an x axis near world X, while (1, 1, 1)
  // yields (-0.707, 0.707, 0).
  const struct {
    dxf::DxfPoint3 n, ax, ay, az;
  } rows[] = {
      {{0.01, 0, 1}, {0.9999500037496877, 0, -0.009999500037496877}, {0, 1, 0}, {0.009999500037496877, 0, 0.9999500037496877}},
      {{0, 0.01, -1}, {-1, 0, 0}, {0, 0.9999500037496877, 0.009999500037496877}, {0, 0.009999500037496877, -0.9999500037496877}},
      {{1, 1, 1}, {-0.7071067811865476, 0.7071067811865476, 0}, {-0.4082482904638631, -0.4082482904638631, 0.8164965809277261},
       {0.5773502691896258, 0.5773502691896258, 0.5773502691896258}},
      {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
      {{0.3, -0.5, 0.2}, {0.8574929257125441, 0.5144957554275265, 0}, {-0.16692446522239715, 0.2782074420373286, 0.9459053029269173},
       {0.48666426339228763, -0.8111071056538127, 0.3244428422615251}},
  };
  for (const auto& r : rows) {
    Matrix* to_world = dxf::ExtrusionMatrix(r.n);
    Matrix* to_object = dxf::WorldToExtrusionMatrix(r.n);
    ASSERT_NE(to_world, nullptr);
    ASSERT_NE(to_object, nullptr);
    const dxf::DxfPoint3 axes[3] = {r.ax, r.ay, r.az};
    for (int k = 0; k < 3; ++k) {
      // The comparisons make a unit vector along axis k. VertexTransform changes it in place: the
      // first call must turn it into the expected world axis, and the second, applied to that
      // result, must bring back the unit vector, which shows the matrices are inverses.
      VertexRecord* v = VertexNewEx(k == 0, k == 1, k == 2);
      VertexTransform(v, to_world);
      EXPECT_NEAR(VertexGetX(v), axes[k].x, 1e-12);
      EXPECT_NEAR(VertexGetY(v), axes[k].y, 1e-12);
      EXPECT_NEAR(VertexGetZ(v), axes[k].z, 1e-12);
      VertexTransform(v, to_object);
      EXPECT_NEAR(VertexGetX(v), k == 0, 1e-12);
      EXPECT_NEAR(VertexGetY(v), k == 1, 1e-12);
      EXPECT_NEAR(VertexGetZ(v), k == 2, 1e-12);
      VertexDispose(&v);
    }
    MatrixDispose(&to_world);
    MatrixDispose(&to_object);
  }
  // A zero or NaN normal has no direction, so there is no matrix and callers must be ready for
  // null.
  EXPECT_EQ(dxf::ExtrusionMatrix({0, 0, 0}), nullptr);
  EXPECT_EQ(dxf::ExtrusionMatrix({NAN, 0, 1}), nullptr);
}

// Without a drawing, or a root, nothing is read.
TEST(DxfImport, NoDrawingOrRootIsRefused) {
  dxftest::Drawing d;
  const std::string path = dxftest::WriteFile(d.dir, "a.dxf", AttributesFile());
  // The same file imports without error in the attribute test, so the refusal comes from the
  // argument. A missing drawing gives -3 and a missing root -4.
  EXPECT_EQ(DXFREAD(path.c_str(), nullptr, d.Root(), nullptr, d.app, 0, 0), -3);
  DrawingRecord* bare = AppDrawingNewEx(d.app, 0, nullptr, nullptr);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(DXFREAD(path.c_str(), nullptr, nullptr, bare, d.app, 0, 0), -4);
  DrawingDispose(&bare);
}

}  // namespace

namespace {

// A group's anonymous block fills the graphic that asks for it: read
// straight into it when asked before the definition, moved into it when
// asked after; the graphic is attached and gets flag 0x40; no block "*G"
// joins the drawing from the first; a name without a graphic answers 0.
TEST(DxfImport, AnonymousBlocksFillTheGraphicThatAsks) {
  // *G1 holds one line and *G2 a circle and a line, so the counts 1 and 2 checked at the end also
  // tell which block filled which graphic.
  const std::string file = Pairs({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "8", "0", "2", "*G1", "70", "1", "10",
                                  "0", "20", "0", "30", "0", "0", "LINE", "8", "0", "10", "0", "20", "0", "11", "1",
                                  "21", "1", "0", "ENDBLK", "0", "BLOCK", "8", "0", "2", "*G2", "70", "1", "10", "0",
                                  "20", "0", "30", "0", "0", "CIRCLE", "8", "0", "10", "0", "20", "0", "40", "1", "0",
                                  "LINE", "8", "0", "10", "5", "20", "5", "11", "6", "21", "6", "0", "ENDBLK", "0",
                                  "ENDSEC", "0", "EOF"});
  dxftest::Drawing d;
  const std::string path = dxftest::WriteFile(d.dir, "g.dxf", file);
  // The first two graphics are added to the root and belong to the drawing from then on. The third
  // is never added, so the test disposes it itself at the end.
  GraphicRecord* before = GraphicNewEx(d.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicRecord* after = GraphicNewEx(d.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicRecord* unknown = GraphicNewEx(d.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicAdd(d.Root(), before);
  GraphicAdd(d.Root(), after);
  {
    dxf::DxfImportContext context(d.app, d.Root(), d.drawing, dxf::kDefaultImportOptions);
    EXPECT_EQ(context.AttachAnonymousBlock(before, "*G1"), 1);
    EXPECT_GT(dxftest::RunReader(context, path), 0);
    // The late request has to come between the read, which defines *G2, and Finish, which ends the
    // import.
    EXPECT_EQ(context.AttachAnonymousBlock(after, "*G2"), 1);
    EXPECT_EQ(context.AttachAnonymousBlock(unknown, "*G3"), 1);  // awaits a definition that never comes
    context.Finish();
  }
  EXPECT_EQ(GraphicCount(before, 0, -1), 1);
  EXPECT_EQ(GraphicCount(after, 0, -1), 2);
  for (GraphicRecord* g : {before, after}) {
    EXPECT_NE(prGraphicGetFlags(g) & 0x40u, 0u);
    EXPECT_EQ(GraphicGetDrawing(g), d.drawing);
  }
  TableRecord* blocks = BlocksFromDrawing(d.drawing);
  EXPECT_EQ(BlocksFindBlock(blocks, "*G1"), 0);
  EXPECT_EQ(BlocksFindBlock(blocks, "*G3"), 0);
  const uint16_t g2 = BlocksFindBlock(blocks, "*G2");
  // The test accepts either outcome for *G2: no block of that name, or one that has been emptied.
  // Graphics left in it would mean they were copied rather than moved.
  if (g2) {
    EXPECT_EQ(GraphicCount(BlockGetGraphic(blocks, g2), 0, -1), 0);  // its graphics moved out
  }
  EXPECT_EQ(GraphicCount(unknown, 0, -1), 0);
  GraphicDispose(&unknown);
}

}  // namespace
