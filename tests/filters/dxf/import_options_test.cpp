// The import's options and placement: the INI sections of both directions
// and their defaults, the colour helpers the filters share, the unit
// factor, the model space as a block or in the container through the
// active view, the blocks' special names, extended data of other
// applications, thick circles, bulge arcs and closed extrusions.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "dxf_exports.h"
#include "dxf_extrusion.h"
#include "dxf_options.h"
#include "dxf_reader.h"
#include "dxf_test_support.h"
#include "filters/rgb.h"
#include "import_context.h"
#include "win/profile.h"

namespace {

using dxftest::Pairs;

std::vector<GraphicRecord*> Children(GraphicRecord* parent) {
  std::vector<GraphicRecord*> out;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(parent, &it, 0, -1); g; g = GraphicNext(parent, &it, 0, -1)) out.push_back(g);
  return out;
}

std::string IniOf(const dxftest::Drawing& d) { return d.dir + "/host.ini"; }

// Reads a file through a context of the given options into the drawing.
int32_t ReadWith(const dxftest::Drawing& d, const std::string& path, int16_t flags,
                 GraphicRecord* container = nullptr) {
  dxf::DxfImportContext context(d.app, container ? container : d.Root(), d.drawing, flags);
  dxf::DxfReader reader;
  if (!reader.OpenFile(path.c_str())) return -99;
  reader.SetContext(&context);
  reader.Begin("");
  const int32_t rc = reader.RunDxfReader();
  reader.Close();
  context.Finish();
  return rc;
}

std::string Entities(const std::vector<std::string>& items) {
  std::vector<std::string> all = {"0", "SECTION", "2", "ENTITIES"};
  all.insert(all.end(), items.begin(), items.end());
  all.insert(all.end(), {"0", "ENDSEC", "0", "EOF"});
  return Pairs(all);
}

std::vector<std::string> Line(double x0, double y0, double x1, double y1) {
  return {"0", "LINE", "8", "0", "10", std::to_string(x0), "20", std::to_string(y0), "30", "0",
          "11", std::to_string(x1), "21", std::to_string(y1), "31", "0"};
}

TEST(DxfOptions, ColourHelpers) {
  const auto parts = qv::filters::SplitRGB(0x00336699u);
  EXPECT_EQ(parts.red, 0x99);
  EXPECT_EQ(parts.green, 0x66);
  EXPECT_EQ(parts.blue, 0x33);
  EXPECT_EQ(qv::filters::PackRGB(0x99, 0x66, 0x33), 0x336699u);
  int32_t r = -4, g = 300, b = 17;
  EXPECT_EQ(qv::filters::ClampRGB(&r, &g, &b), 2);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(g, 255);
  EXPECT_EQ(b, 17);
  const struct {
    const char* text;
    uint32_t colour;
  } rows[] = {{"1,255,0,0", 0x0000FF}, {"x, 1, 2, 3", 0x030201}, {"5,0,0,300", 0xFF0000}, {"5,-1,0,0", 0},
              {"1,2,3", 0},            {"1,2,,3", 0},            {"", 0},                   {"1,a,2,3", 0},
              {"1,2,3,4,5", 0}};
  for (const auto& row : rows) EXPECT_EQ(qv::filters::ParseColorEntry(row.text), row.colour) << row.text;
  EXPECT_EQ(qv::filters::ParseColorEntry(nullptr), 0u);
}

// Without a section the defaults; a saved section reads back; a section
// missing one colour key, or a flag, falls back to the defaults as a whole.
TEST(DxfOptions, ImportOptionsReadSavedAndFallBack) {
  dxftest::Drawing d;
  dxf::DxfImportOptions o;
  ASSERT_EQ(dxf::LoadDxfImportOptions(d.app, o, false), 1);
  EXPECT_EQ(o.flags, dxf::kDefaultImportOptions);
  EXPECT_EQ(o.units, 0);
  ASSERT_FALSE(o.unit_list.empty());
  EXPECT_EQ(o.unit_list[0], "By Drawing");
  dxf::DxfColours defaults;
  dxf::MakeDxfDefaultColours(defaults, dxf::DxfWindowColour());
  EXPECT_EQ(o.colours.map[6], defaults.map[6]);
  EXPECT_EQ(o.colours.palette[2], 0x0000FFu);

  o.flags = static_cast<int16_t>(0x8000 | 0x1 | 0x4);
  o.colours.map[199] = 0x123456;
  o.units = o.unit_list.size() > 1 ? 1 : 0;
  ASSERT_EQ(dxf::SaveDxfImportOptions(IniOf(d).c_str(), o), 1);
  dxf::DxfImportOptions back;
  dxf::LoadDxfImportOptions(d.app, back, false);
  EXPECT_EQ(back.flags, o.flags);
  EXPECT_EQ(back.colours.map[199], 0x123456u);
  EXPECT_EQ(back.units, o.units);
  dxf::DxfImportOptions forced;
  dxf::LoadDxfImportOptions(d.app, forced, true);
  EXPECT_EQ(forced.flags, dxf::kDefaultImportOptions);

  // Hostile values: text reads as 0, a flag of "yes" is 0 (clear), a
  // unit that is not listed selects the first entry.
  WritePrivateProfileString("ACAD_Import", "color5", "blue", IniOf(d).c_str());
  WritePrivateProfileString("ACAD_Import", "ModelSpace", "yes", IniOf(d).c_str());
  WritePrivateProfileString("ACAD_Import", "Units", "furlongs", IniOf(d).c_str());
  dxf::LoadDxfImportOptions(d.app, back, false);
  EXPECT_EQ(back.colours.map[4], 0u);
  EXPECT_EQ(back.flags & 1, 0);
  EXPECT_EQ(back.units, 0);

  WritePrivateProfileString("ACAD_Import", "color200", nullptr, IniOf(d).c_str());
  dxf::LoadDxfImportOptions(d.app, back, false);
  EXPECT_EQ(back.flags, dxf::kDefaultImportOptions);
  EXPECT_EQ(back.colours.map[199], defaults.map[199]);
  ASSERT_EQ(dxf::SaveDxfImportOptions(IniOf(d).c_str(), o), 1);
  WritePrivateProfileString("ACAD_Import", "OverwriteViews", nullptr, IniOf(d).c_str());
  dxf::LoadDxfImportOptions(d.app, back, false);
  EXPECT_EQ(back.flags, dxf::kDefaultImportOptions);
}

TEST(DxfOptions, PaletteFromTheIniFile) {
  dxftest::Drawing d;
  WritePrivateProfileString("Color_Palette", "RGB2", "0,1,2,3", IniOf(d).c_str());
  WritePrivateProfileString("Color_Palette", "RGB3", "0,4,5", IniOf(d).c_str());
  WritePrivateProfileString("Color_Palette", "RGB5", "0,9,9,9", IniOf(d).c_str());
  dxf::DxfImportOptions o;
  dxf::LoadDxfImportOptions(d.app, o, false);
  EXPECT_EQ(o.colours.palette[0], 0x030201u);
  EXPECT_EQ(o.colours.palette[1], 0u);  // a part missing
  EXPECT_EQ(o.colours.palette[2], 0u);  // reading stopped at RGB4
  EXPECT_EQ(o.colours.palette[3], 0u);
}

TEST(DxfOptions, ExportOptions) {
  dxftest::Drawing d;
  dxf::DxfExportOptions o;
  dxf::LoadDxfExportOptions(d.app, o, false);
  EXPECT_EQ(o.decimals, 6);
  EXPECT_EQ(o.flags, 62);
  o.decimals = 9;
  o.flags = 0x41;
  ASSERT_EQ(dxf::SaveDxfExportOptions(IniOf(d).c_str(), o), 1);
  dxf::DxfExportOptions back;
  dxf::LoadDxfExportOptions(d.app, back, false);
  EXPECT_EQ(back.decimals, 9);
  EXPECT_EQ(back.flags, 0x41);
  o.decimals = 16;  // 15 or more reads back as 6
  dxf::SaveDxfExportOptions(IniOf(d).c_str(), o);
  dxf::LoadDxfExportOptions(d.app, back, false);
  EXPECT_EQ(back.decimals, 6);
  WritePrivateProfileString("ACAD_Export", "Block", nullptr, IniOf(d).c_str());
  o.decimals = 3;
  dxf::LoadDxfExportOptions(d.app, back, false);
  EXPECT_EQ(back.flags, 62);  // a key missing: the defaults
  EXPECT_EQ(dxf::SaveDxfExportOptions(nullptr, o), 0);
}

// A unit 1000 times the drawing's unit scales by 1000; "By Drawing" by 1.
TEST(DxfOptions, UnitFactor) {
  const std::string dir = qvtest::NewTempDir("dxfunits");
  WritePrivateProfileString("LUnit_Table", "mm", "1.0", (dir + "/host.ini").c_str());
  WritePrivateProfileString("LUnit_Table", "m", "1000.0", (dir + "/host.ini").c_str());
  dxftest::Drawing d(dir);
  dxf::DxfImportOptions o;
  dxf::LoadDxfImportOptions(d.app, o, false);
  TableRecord* vars = DrawingGetTable(d.drawing, "_DrawingDefaults_");
  ASSERT_NE(vars, nullptr);
  int32_t metre = -1, mm = -1;
  for (size_t i = 0; i < o.unit_list.size(); ++i) {
    if (o.unit_list[i] == "m") metre = static_cast<int32_t>(i);
    if (o.unit_list[i] == "mm") mm = static_cast<int32_t>(i);
  }
  if (metre < 0 || mm < 0) GTEST_SKIP() << "no metre and millimetre units";
  UnitsSetLinearUnit(vars, "mm");
  EXPECT_DOUBLE_EQ(dxf::DxfUnitFactor(d.app, d.drawing, o), 1.0);
  o.units = metre;
  EXPECT_DOUBLE_EQ(dxf::DxfUnitFactor(d.app, d.drawing, o), 1000.0);
  // Through the INI file into a read: the line's end at 2 m is 2000 mm.
  o.flags = dxf::kDefaultImportOptions;
  ASSERT_EQ(dxf::SaveDxfImportOptions(IniOf(d).c_str(), o), 1);
  const std::string path = dxftest::WriteFile(d.dir, "u.dxf", Entities(Line(0, 0, 2, 0)));
  ASSERT_GT(DXFREAD(path.c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0), 0);
  const auto made = Children(d.Root());
  ASSERT_EQ(made.size(), 1u);
  EXPECT_DOUBLE_EQ(VertexGetX(GraphicVertexAt(made[0], 1)), 2000.0);
}

// A plan view aimed away from the origin: the graphics land in the view's
// coordinates, which its window frames.
std::string ViewFile(double target_x, double target_y) {
  std::string s = Pairs({"0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "VPORT", "70", "1", "0", "VPORT", "2",
                         "*ACTIVE", "70", "0", "12", "5", "22", "5", "17", std::to_string(target_x), "27",
                         std::to_string(target_y), "37", "0", "40", "10", "41", "1", "0", "ENDTAB", "0", "ENDSEC"});
  std::string e = Entities(Line(target_x + 1, target_y + 1, target_x + 9, target_y + 9));
  return s + e;
}

TEST(DxfModelSpace, PlanViewAwayFromTheOriginIsFramed) {
  dxftest::Drawing d;
  const std::string path = dxftest::WriteFile(d.dir, "v.dxf", ViewFile(100, 200));
  ASSERT_GT(ReadWith(d, path, dxf::kDefaultImportOptions), 0);
  const auto made = Children(d.Root());
  ASSERT_EQ(made.size(), 1u);
  VertexRecord* a = GraphicVertexAt(made[0], 0);
  VertexRecord* b = GraphicVertexAt(made[0], 1);
  EXPECT_NEAR(VertexGetX(a), 1, 1e-9);
  EXPECT_NEAR(VertexGetY(a), 1, 1e-9);
  EXPECT_NEAR(VertexGetX(b), 9, 1e-9);
  EXPECT_NEAR(VertexGetY(b), 9, 1e-9);
  TableRecord* vars = DrawingGetTable(d.drawing, "_DrawingDefaults_");
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  TableGetNumericVarEx(vars, "$VPXMIN", &x1);
  TableGetNumericVarEx(vars, "$VPXMAX", &x2);
  TableGetNumericVarEx(vars, "$VPYMIN", &y1);
  TableGetNumericVarEx(vars, "$VPYMAX", &y2);
  EXPECT_DOUBLE_EQ(x1, 0);
  EXPECT_DOUBLE_EQ(x2, 10);
  EXPECT_DOUBLE_EQ(y1, 0);
  EXPECT_DOUBLE_EQ(y2, 10);
  int32_t tile = 0;
  ASSERT_TRUE(TableGetIntVarEx(vars, "$TILEMODE", &tile));
  EXPECT_EQ(tile, 1);
  // The temporary block is gone.
  EXPECT_EQ(BlocksFindBlock(BlocksFromDrawing(d.drawing), "$$MODEL_SPACE"), 0);
}

// With the option the model space is a block "$MODEL_SPACE" shown by a view
// insertion; a drawing that has one gets the entities and no new insertion.
TEST(DxfModelSpace, ModelSpaceOptionBothWays) {
  const int16_t with = static_cast<int16_t>(dxf::kDefaultImportOptions | dxf::kOptionModelSpace);
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing);
    dxftest::Drawing d;
    TableRecord* blocks = BlocksFromDrawing(d.drawing);
    GraphicRecord* old = nullptr;
    if (existing) {
      old = GraphicNewEx(d.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
      ASSERT_NE(BlocksAddBlock(blocks, "$MODEL_SPACE", old), 0);
    }
    const std::string path = dxftest::WriteFile(d.dir, "m.dxf", ViewFile(0, 0));
    ASSERT_GT(ReadWith(d, path, with), 0);
    const uint16_t id = BlocksFindBlock(blocks, "$MODEL_SPACE");
    ASSERT_NE(id, 0);
    GraphicRecord* ms = BlockGetGraphic(blocks, id);
    EXPECT_EQ(GraphicCount(ms, 0, -1), 1);
    const auto made = Children(d.Root());
    if (existing) {
      EXPECT_EQ(ms, old);
      EXPECT_TRUE(made.empty());
    } else {
      ASSERT_EQ(made.size(), 1u);
      EXPECT_EQ(GraphicGetKind(made[0]), GRAPHIC_KIND_INSERT);
      EXPECT_EQ(InsertGetBlockID(made[0]), id);
      EXPECT_NE(InsertGetFlags(made[0]) & INSERT_VIEW, 0);
    }
  }
  // Without the option an existing "$MODEL_SPACE" is left alone.
  dxftest::Drawing d;
  TableRecord* blocks = BlocksFromDrawing(d.drawing);
  GraphicRecord* old = GraphicNewEx(d.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  ASSERT_NE(BlocksAddBlock(blocks, "$MODEL_SPACE", old), 0);
  const std::string path = dxftest::WriteFile(d.dir, "m.dxf", ViewFile(0, 0));
  ASSERT_GT(ReadWith(d, path, dxf::kDefaultImportOptions), 0);
  EXPECT_EQ(GraphicCount(old, 0, -1), 0);
  EXPECT_EQ(Children(d.Root()).size(), 1u);
  // Into a container that is not the root the option does not apply.
  dxftest::Drawing e;
  GraphicRecord* group = GraphicNewEx(e.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  ASSERT_TRUE(GraphicAdd(e.Root(), group));
  ASSERT_GT(ReadWith(e, path, with, group), 0);
  EXPECT_EQ(GraphicCount(group, 0, -1), 1);
  EXPECT_EQ(BlocksFindBlock(BlocksFromDrawing(e.drawing), "$MODEL_SPACE"), 0);
}

// The placement's order: -target, the view's turn, the twist, -origin, the
// scale, then the point.
TEST(DxfModelSpace, PlacementMatrixOrder) {
  const struct {
    dxf::DxfPoint3 at;
    dxf::DxfPoint2 origin;
    double num, den;
    dxf::DxfPoint3 target, direction;
    double twist;
    dxf::DxfPoint3 in, out;
  } rows[] = {
      {{0, 0, 0}, {0, 0}, 1, 1, {0, 0, 0}, {0, 0, 1}, 0, {1, 2, 3}, {1, 2, 3}},
      {{10, 20, 0}, {1, 1}, 2, 1, {5, 5, 0}, {0, 0, 1}, 0, {6, 6, 0}, {10, 20, 0}},
      {{10, 20, 0}, {1, 1}, 2, 1, {5, 5, 0}, {0, 0, 1}, 0, {7, 6, 0}, {12, 20, 0}},
      {{0, 0, 0}, {0, 0}, 1, 1, {0, 0, 0}, {0, 0, 1}, M_PI / 2, {1, 0, 0}, {0, 1, 0}},
      // twist before the origin: (2,0) turns to (0,2), less (1,1) is (-1,1), times 3
      {{0, 0, 0}, {1, 1}, 3, 1, {0, 0, 0}, {0, 0, 1}, M_PI / 2, {2, 0, 0}, {-3, 3, 0}},
      // a view along x: world y is the view's x, world z its y
      {{0, 0, 0}, {0, 0}, 1, 1, {0, 0, 0}, {1, 0, 0}, 0, {0, 1, 0}, {1, 0, 0}},
      {{0, 0, 0}, {0, 0}, 1, 1, {0, 0, 0}, {1, 0, 0}, 0, {0, 0, 1}, {0, 1, 0}},
  };
  for (const auto& r : rows) {
    Matrix* m = dxf::BuildPlacementMatrix(r.at, r.origin, r.num, r.den, r.target, r.direction, r.twist);
    ASSERT_NE(m, nullptr);
    VertexRecord* v = VertexNewEx(r.in.x, r.in.y, r.in.z);
    VertexTransform(v, m);
    EXPECT_NEAR(VertexGetX(v), r.out.x, 1e-12);
    EXPECT_NEAR(VertexGetY(v), r.out.y, 1e-12);
    EXPECT_NEAR(VertexGetZ(v), r.out.z, 1e-12);
    VertexDispose(&v);
    MatrixDispose(&m);
  }
}

// "*MODEL_SPACE" and "*PAPER_SPACE" blocks are skipped; "*D" blocks go to
// the scratch graphic; anonymous blocks join the drawing's blocks at the
// end, a named one at once with its pen by block.
TEST(DxfBlocks, SpecialNames) {
  const auto block = [](const std::string& name) {
    std::vector<std::string> b = {"0", "BLOCK", "8", "0", "2", name, "70", "0", "10", "0", "20", "0", "30", "0"};
    const auto l = Line(0, 0, 1, 1);
    b.insert(b.end(), l.begin(), l.end());
    b.insert(b.end(), {"0", "ENDBLK"});
    return b;
  };
  std::vector<std::string> items = {"0", "SECTION", "2", "BLOCKS"};
  for (const char* name : {"*MODEL_SPACE", "*Paper_Space", "*D1", "*A2", "WINDOW", "$MODEL_SPACE"}) {
    const auto b = block(name);
    items.insert(items.end(), b.begin(), b.end());
  }
  items.insert(items.end(), {"0", "ENDSEC", "0", "EOF"});
  dxftest::Drawing d;
  const std::string path = dxftest::WriteFile(d.dir, "blocks.dxf", Pairs(items));
  dxf::DxfImportContext context(d.app, d.Root(), d.drawing, dxf::kDefaultImportOptions);
  dxf::DxfReader reader;
  ASSERT_TRUE(reader.OpenFile(path.c_str()));
  reader.SetContext(&context);
  reader.Begin("");
  ASSERT_GT(reader.RunDxfReader(), 0);
  reader.Close();
  ASSERT_NE(context.Scratch(), nullptr);
  EXPECT_EQ(GraphicCount(context.Scratch(), 0, -1), 1);
  TableRecord* blocks = BlocksFromDrawing(d.drawing);
  const uint16_t window = BlocksFindBlock(blocks, "WINDOW");
  ASSERT_NE(window, 0);
  EXPECT_EQ(GraphicGetPenColor(BlockGetGraphic(blocks, window)), -4);
  EXPECT_EQ(GraphicGetPenStyle(BlockGetGraphic(blocks, window)), -3);
  EXPECT_EQ(BlocksFindBlock(blocks, "*A2"), 0);  // until the end
  context.Finish();
  EXPECT_EQ(context.Scratch(), nullptr);
  EXPECT_NE(BlocksFindBlock(blocks, "*A2"), 0);
  for (const char* name : {"*MODEL_SPACE", "*Paper_Space", "*D1", "$MODEL_SPACE"})
    EXPECT_EQ(BlocksFindBlock(blocks, name), 0) << name;
  EXPECT_TRUE(Children(d.Root()).empty());
}

// Another application's extended data stays as a kind-16 child: its items
// in order, a point's coordinates joined into one item.
TEST(DxfExtData, ForeignDataKeptAsAChild) {
  dxftest::Drawing d;
  auto line = Line(0, 0, 1, 0);
  line.insert(line.end(), {"1001", "OTHERAPP", "1000", "hello", "1010", "1", "1020", "2", "1030", "3", "1040",
                           "0.5", "1070", "7", "1002", "{", "1002", "}"});
  const auto plain = Line(5, 5, 6, 6);
  line.insert(line.end(), plain.begin(), plain.end());
  const std::string path = dxftest::WriteFile(d.dir, "x.dxf", Entities(line));
  ASSERT_GT(DXFREAD(path.c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0), 0);
  const auto made = Children(d.Root());
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(GraphicCount(made[1], 0, -1), 0);  // the plain line has none
  const auto kids = Children(made[0]);
  ASSERT_EQ(kids.size(), 1u);
  ASSERT_EQ(GraphicGetKind(kids[0]), GRAPHIC_KIND_EED);
  auto* table = static_cast<TableRecord*>(GraphicGetKindData(kids[0]));
  ASSERT_NE(table, nullptr);
  std::vector<int32_t> codes;
  std::vector<std::string> values;
  uintptr_t it = 0;
  for (uint16_t id = TableEntryFirst(table, &it); id; id = TableEntryNext(table, &it)) {
    const int32_t code = EEDGetGroup(table, id);
    codes.push_back(code);
    char text[128] = "";
    if (code == 1010) {
      auto* v = reinterpret_cast<VertexRecord*>(TableEntryGetData(table, id));
      std::snprintf(text, sizeof text, "%g,%g,%g", VertexGetX(v), VertexGetY(v), VertexGetZ(v));
    } else {
      EEDToPtr(code, text, TableEntryGetData(table, id), sizeof text, EED_MODE_TEXT);
    }
    values.emplace_back(text);
  }
  EXPECT_EQ(codes, (std::vector<int32_t>{1001, 1000, 1010, 1040, 1070, 1002, 1002}));
  ASSERT_EQ(values.size(), 7u);
  EXPECT_EQ(values[0], "OTHERAPP");
  EXPECT_EQ(values[1], "hello");
  EXPECT_EQ(values[2], "1,2,3");
  EXPECT_EQ(values[4], "7");
}

// One segment per ten degrees; bulge 0.5 sweeps about 106.26 degrees.
TEST(DxfGeometry, BulgeArcPointCounts) {
  std::vector<dxf::DxfPoint3> out;
  const struct {
    double bulge;
    int32_t points;
  } rows[] = {{0.5, 10}, {0.01, 0}, {-0.5, 10}, {0.2, 4}, {0, 0}, {1e300, 0}, {NAN, 0}, {-1e-300, 0}};
  for (const auto& r : rows) EXPECT_EQ(dxf::BulgeArcPoints({0, 0, 0}, {2, 0, 0}, r.bulge, out), r.points) << r.bulge;
  // A half circle (17 or 18 points, as 180 degrees falls on a step) over
  // (0,0)-(2,0): counter-clockwise below the chord, clockwise above, at a's z.
  for (const double bulge : {1.0, -1.0}) {
    const int32_t n = dxf::BulgeArcPoints({0, 0, 5}, {2, 0, 0}, bulge, out);
    EXPECT_TRUE(n == 17 || n == 18) << n;
    for (const auto& p : out) {
      EXPECT_NEAR(std::hypot(p.x - 1, p.y), 1, 1e-12);
      EXPECT_LT(p.y * bulge, 0);
      EXPECT_EQ(p.z, 5);
    }
    // Evenly spaced: the first step is the sweep over the count.
    EXPECT_NEAR(std::atan2(std::fabs(out[0].y), 1 - out[0].x), M_PI / (n + 1), 1e-12);
  }
  // Nearly a full turn: at most 36 segments.
  EXPECT_LE(dxf::BulgeArcPoints({0, 0, 0}, {0.01, 0, 0}, 300, out), 35);
}

// A thick circle: a closed outline of two half circles lifted by the
// thickness with an edge at each vertex.
TEST(DxfGeometry, ThickCircleAndClosedExtrusion) {
  dxftest::Drawing d;
  const std::string path = dxftest::WriteFile(
      d.dir, "c.dxf",
      Entities({"0", "CIRCLE", "8", "0", "39", "2", "10", "1", "20", "0", "30", "0", "40", "1"}));
  ASSERT_GT(DXFREAD(path.c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0), 0);
  const auto made = Children(d.Root());
  ASSERT_EQ(made.size(), 1u);
  GraphicRecord* g = made[0];
  EXPECT_EQ(GraphicGetKind(g), GRAPHIC_KIND_VERTEX);
  EXPECT_EQ(GraphicGetClosed(g), 1);
  // 1 + k + 1 + k + 1 outline vertices, then 3 per segment.
  std::vector<dxf::DxfPoint3> arc;
  const int32_t n = 3 + 2 * dxf::BulgeArcPoints({0, 0, 0}, {2, 0, 0}, 1, arc);
  ASSERT_EQ(GraphicVertexCount(g, 0, -1), n + 3 * (n - 1));
  for (int32_t i = 0; i < n; ++i) {
    VertexRecord* v = GraphicVertexAt(g, i);
    EXPECT_NEAR(std::hypot(VertexGetX(v) - 1, VertexGetY(v)), 1, 1e-12) << i;
    EXPECT_EQ(VertexGetZ(v), 0);
  }
  // The closing vertex has no marker bits.
  EXPECT_EQ(VertexGetFlags(GraphicVertexAt(g, n - 1)) & 0xF0, 0u);
  // A closed outline needs no first rise: the lifted part begins with a move.
  VertexRecord* lift = GraphicVertexAt(g, n);
  EXPECT_EQ(VertexGetFlags(lift) & VERTEX_PEN_DOWN, 0u);
  EXPECT_NEAR(VertexGetZ(lift), 2, 1e-12);
  VertexRecord* down = GraphicVertexAt(g, n + 2);
  EXPECT_NEAR(VertexGetZ(down), 0, 1e-12);
  EXPECT_NE(VertexGetFlags(down) & VERTEX_PEN_DOWN, 0u);
}

}  // namespace

namespace {

// Into an empty container: the view window, limits, paper and scale fit
// the graphics (a landscape box here); into one with graphics nothing
// changes.  The header's limits take the box's place when they enclose it.
TEST(DxfDrawingSetup, FitViewAndPaper) {
  const std::string file = Entities(Line(0, 0, 22, 8.5));
  for (const bool had_graphics : {false, true}) {
    SCOPED_TRACE(had_graphics);
    dxftest::Drawing d;
    if (had_graphics) {
      GraphicRecord* g = GraphicNewEx(d.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
      ASSERT_TRUE(GraphicAdd(d.Root(), g));
    }
    TableRecord* vars = DrawingGetTable(d.drawing, "_DrawingDefaults_");
    TableSetNumericVarEx(vars, "$VPXMAX", -1);
    const std::string path = dxftest::WriteFile(d.dir, "fit.dxf", file);
    ASSERT_GT(DXFREAD(path.c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0), 0);
    double x2 = 0;
    TableGetNumericVarEx(vars, "$VPXMAX", &x2);
    int32_t w = 0, h = 0;
    DrawingGetPaperSize(d.drawing, &w, &h);
    if (had_graphics) {
      EXPECT_EQ(x2, -1);
      continue;
    }
    EXPECT_DOUBLE_EQ(x2, 22);
    EXPECT_EQ(w, 2794);
    EXPECT_EQ(h, 2159);
    // s = max(22 / 11, 8.5 / 8.5) = 2 drawing units per inch.
    VertexRecord* lo = VertexNewEx(0, 0, 0);
    ASSERT_TRUE(TableGetVertexVarEx(vars, "$LIMMIN", lo));
    EXPECT_NEAR(VertexGetX(lo), 11 - 2794.0 * 2 / 508, 1e-9);
    EXPECT_NEAR(VertexGetY(lo), 4.25 - 2159.0 * 2 / 508, 1e-9);
    VertexDispose(&lo);
  }
  // Limits of the file around the graphics: the box they give is portrait.
  dxftest::Drawing d;
  const std::string limits = Pairs({"0", "SECTION", "2", "HEADER", "9", "$LIMMIN", "10", "-10", "20", "-10", "9",
                                    "$LIMMAX", "10", "30", "20", "50", "0", "ENDSEC"});
  const std::string path = dxftest::WriteFile(d.dir, "lim.dxf", limits + file);
  ASSERT_GT(DXFREAD(path.c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0), 0);
  int32_t w = 0, h = 0;
  DrawingGetPaperSize(d.drawing, &w, &h);
  EXPECT_EQ(w, 2159);
  EXPECT_EQ(h, 2794);
}

// $QTEXTMODE sets or clears bit 1 of "$REGENMODE", only with
// OverwriteSysVars (the default options have it).
TEST(DxfDrawingSetup, QuickTextModeSetsTheRegenMode) {
  for (const int mode : {1, 0}) {
    dxftest::Drawing d;
    TableRecord* vars = DrawingGetTable(d.drawing, "_DrawingDefaults_");
    TableSetIntVarEx(vars, "$REGENMODE", mode ? 4 : 5);
    const std::string path = dxftest::WriteFile(
        d.dir, "q.dxf",
        Pairs({"0", "SECTION", "2", "HEADER", "9", "$QTEXTMODE", "70", std::to_string(mode), "0", "ENDSEC", "0", "EOF"}));
    ASSERT_GE(DXFREAD(path.c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0), 0);
    int32_t value = -1, regen = -1;
    ASSERT_TRUE(TableGetIntVarEx(vars, "$QTEXTMODE", &value));
    ASSERT_TRUE(TableGetIntVarEx(vars, "$REGENMODE", &regen));
    EXPECT_EQ(value, mode);
    EXPECT_EQ(regen, mode ? 5 : 4);
    // Without OverwriteSysVars the drawing keeps its variables.
    TableSetIntVarEx(vars, "$QTEXTMODE", 7);
    EXPECT_GE(ReadWith(d, path, static_cast<int16_t>(dxf::kDefaultImportOptions & ~dxf::kOptionOverwriteSysVars)), 0);
    TableGetIntVarEx(vars, "$QTEXTMODE", &value);
    EXPECT_EQ(value, 7);
  }
}

}  // namespace
