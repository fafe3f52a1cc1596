// Parametric graphics read back from the extended data this filter writes:
// points, double lines with children, curves, leaders, groups, brushes and
// hatch patterns, text fonts and skipped polylines; malformed blocks; and
// DIMENSION entities of other programs as parametric dimensions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dxf_exports.h"
#include "dxf_test_support.h"

namespace {

using dxftest::Pairs;
using Items = std::vector<std::string>;

// Walks the parent with one iterator value, which GraphicFirst sets up and GraphicNext carries on,
// so both calls must be given the same variable. The tests index into the result and match it with
// the order of entities in the file, so the order of the walk must be kept.
std::vector<GraphicRecord*> Children(GraphicRecord* parent) {
  std::vector<GraphicRecord*> out;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(parent, &it, 0, -1); g; g = GraphicNext(parent, &it, 0, -1)) out.push_back(g);
  return out;
}

// Items alternate between a group code and its value. With no tables the TABLES section is left
// out altogether; otherwise it comes before ENTITIES, so that styles are known before the entities
// that name them. The closing EOF means nothing can be appended to the result.
std::string File(const Items& entities, const Items& tables = {}) {
  Items all;
  if (!tables.empty()) {
    all = {"0", "SECTION", "2", "TABLES"};
    all.insert(all.end(), tables.begin(), tables.end());
    all.insert(all.end(), {"0", "ENDSEC"});
  }
  all.insert(all.end(), {"0", "SECTION", "2", "ENTITIES"});
  all.insert(all.end(), entities.begin(), entities.end());
  all.insert(all.end(), {"0", "ENDSEC", "0", "EOF"});
  return Pairs(all);
}

// The file name is fixed, so each test reads once per drawing. The result is handed back
// unchanged: the tests take a value above zero as a successful read and zero or less as a refused
// one.
int32_t Read(dxftest::Drawing& d, const std::string& text) {
  const std::string path = dxftest::WriteFile(d.dir, "x.dxf", text);
  return DXFREAD(path.c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0);
}

// Each part must hold whole code and value pairs. A part of odd length would turn every later
// value into a group code.
Items Join(std::initializer_list<Items> parts) {
  Items out;
  for (const Items& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// One vertex of a description. In the data below the first vertex of a path carries 0xF2 and those
// after it 0xF3, while the single vertex of the point carries 0xF3.
struct V {
  int flags;
  double x, y, z;
};
// A graphic description: info, closed, pen colour, scale, width, line style, layer, vertices.
Items Description(const std::string& info, const std::vector<V>& vs, int pen = 5, double width = 0.25) {
  // The vertex count is written ahead of the vertices and taken from the same list, so the two
  // agree. Closed is fixed at 1, which the double line's check relies on. std::to_string writes
  // six decimals, so 0.25 goes out as 0.250000 and comes back exactly; a finer value would be
  // rounded.
  Items out = {"1000", info, "1070", "1", "1071", std::to_string(pen), "1040", "1.0", "1040", std::to_string(width),
               "1000", "CONTINUOUS", "1000", "0", "1071", std::to_string(vs.size())};
  for (const V& v : vs)
    out.insert(out.end(), {"1071", std::to_string(v.flags), "1010", std::to_string(v.x), "1020", std::to_string(v.y),
                           "1030", std::to_string(v.z)});
  return out;
}

// Extended data follows the entity's own groups, so it goes last. The line runs from (0, 0) to (9,
// 9), which no description below uses, so a vertex left over from the line would show in the
// checks.
Items Line(const Items& xdata = {}) {
  return Join({{"0", "LINE", "8", "0", "10", "0", "20", "0", "30", "0", "11", "9", "21", "9", "31", "0"}, xdata});
}
// The insertion point is the origin, as is the base point that Block writes, so the insertion
// moves nothing. The block name must be one that the same file defines.
Items Insert(const std::string& block, const Items& xdata) {
  return Join({{"0", "INSERT", "8", "0", "2", block, "10", "0", "20", "0", "30", "0"}, xdata});
}
// Flag 70 with value 1 marks an anonymous block, which fits the names starting with an asterisk
// that the tests use.
Items Block(const std::string& name, const Items& entities) {
  return Join({{"0", "BLOCK", "8", "0", "2", name, "70", "1", "10", "0", "20", "0", "30", "0"}, entities,
               {"0", "ENDBLK", "8", "0"}});
}
// Blocks come first so that an insertion can find the block it names. File supplies the ENTITIES
// section and the EOF, so it has to be the last piece.
std::string FileWithBlocks(const std::vector<Items>& blocks, const Items& entities) {
  Items all = {"0", "SECTION", "2", "BLOCKS"};
  for (const Items& b : blocks) all.insert(all.end(), b.begin(), b.end());
  all.insert(all.end(), {"0", "ENDSEC"});
  std::string head = Pairs(all);
  return head + File(entities);
}

// The two values after the brace, 3 and 0.5, are what the first test reads back as properties 1
// and 2 of the point.
const Items kPointData = Join({{"1001", "QVAD", "1000", "QVW30POINT", "1002", "{", "1070", "3", "1040", "0.5"},
                               Description("a point", {{0xF3, 2, 3, 0}}),
                               {"1002", "}"}});
// Four values of the kind, then the description of the double line itself, then its children. Each
// 1070 with value 2 announces one more child description, here the lines at y = 1 and y = -1, and
// the 1070 with value 3 ends the list.
const Items kDoubleLineData =
    Join({{"1001", "QVAD", "1000", "QVW25DblLine", "1002", "{", "1040", "0.75", "1070", "1", "1070", "2", "1070", "0"},
          Description("walls", {{0xF2, 0, 0, 0}, {0xF3, 10, 0, 0}}),
          {"1070", "2"},
          Description("", {{0xF2, 0, 1, 0}, {0xF3, 10, 1, 0}}),
          {"1070", "2"},
          Description("", {{0xF2, 0, -1, 0}, {0xF3, 10, -1, 0}}),
          {"1070", "3", "1002", "}"}});
// Of the three leading numbers the first test reads back 12 as property 1 and 2 as property 3. The
// path has three vertices, the least number the curve must show after the read.
const Items kCurveData = Join({{"1001", "QVAD", "1000", "QVW30CURVE", "1002", "{", "1070", "12", "1070", "1", "1070", "2"},
                               Description("curve", {{0xF2, 0, 0, 0}, {0xF3, 5, 5, 0}, {0xF3, 10, 0, 0}}),
                               {"1002", "}"}});
// The 9 counts the text with its terminator: "see here" has 8 characters. It must be changed
// together with the text.
const Items kLeaderData = Join({{"1001", "QVAD", "1000", "QVW25DimLead", "1002", "{", "1070", "9", "1000", "see here"},
                                Description("", {{0xF2, 0, 0, 0}, {0xF3, 4, 4, 0}}),
                                {"1002", "}"}});
// A group has no description, only lines of text. They come back as one info string joined by a
// carriage return and line feed.
const Items kGroupData = {"1001", "QVAD", "1000", "ACAD_QVW25GROUP", "1002", "{", "1000", "first", "1000", "second",
                          "1002", "}"};

// The offset counts from the base ID of the graphic's own method, so the same offset means
// different things for different kinds. The value starts at -1, which no test expects, so a
// property that is not delivered fails the comparison.
double RealProperty(AppRecord* app, GraphicRecord* g, int32_t offset) {
  const int32_t m = GraphicGetRegenMethod(g);
  double v = -1;
  RegenMethodGetPropertyEx(app, m, g, RegenMethodGetBaseID(app, m) + offset, 0, VT_R8, &v);
  return v;
}
// VT_UI2 stands for a 16-bit value, so the variable must be a uint16_t. If nothing is written, the
// result is 65535 and not -1, because the start value is widened without a sign.
int32_t ShortProperty(AppRecord* app, GraphicRecord* g, int32_t offset) {
  const int32_t m = GraphicGetRegenMethod(g);
  uint16_t v = 0xFFFF;
  RegenMethodGetPropertyEx(app, m, g, RegenMethodGetBaseID(app, m) + offset, 0, VT_UI2, &v);
  return v;
}
// The buffer starts as an empty string, so a graphic without info text gives an empty result.
std::string Info(GraphicRecord* g) {
  char buffer[512] = "";
  GraphicGetInfoString(g, buffer, sizeof buffer, nullptr);
  return buffer;
}
int32_t Method(AppRecord* app, const char* name) { return RegenMethodFromName(app, name); }

TEST(DxfParametric, KindsComeBackFromTheirData) {
  dxftest::Drawing d;
  // Method gives 0 for a name it does not know, and a plain graphic also has method 0. Without
  // this check the comparisons further down could pass as 0 == 0 with the kinds absent.
  for (const char* k : {"QVW30POINT", "QVW25DblLine", "QVW30CURVE", "QVW25DimLead"})
    ASSERT_NE(Method(d.app, k), 0) << k << " is installed";
  // A point written on a LINE, a double line, a curve and a leader as
  // insertions, a group.
  const std::string text = FileWithBlocks(
      {Block("*L1", Line()), Block("*C1", Line()), Block("*A1", Line()), Block("*G1", Line())},
      Join({Line(kPointData), Insert("*L1", kDoubleLineData), Insert("*C1", kCurveData), Insert("*A1", kLeaderData),
            Insert("*G1", kGroupData)}));
  ASSERT_GT(Read(d, text), 0);
  const auto made = Children(d.Root());
  // One graphic for each entity, in file order: the indexes 0 to 4 below stand for the point,
  // double line, curve, leader and group.
  ASSERT_EQ(made.size(), 5u);
  GraphicRecord* point = made[0];
  EXPECT_EQ(GraphicGetRegenMethod(point), Method(d.app, "QVW30POINT"));
  EXPECT_EQ(ShortProperty(d.app, point, 1), 3);
  EXPECT_DOUBLE_EQ(RealProperty(d.app, point, 2), 0.5);
  // The description's vertex takes the place of the line's two.
  ASSERT_EQ(GraphicVertexCount(point, 0, -1), 1);
  EXPECT_DOUBLE_EQ(VertexGetX(GraphicVertexAt(point, 0)), 2);
  EXPECT_EQ(Info(point), "a point");
  EXPECT_EQ(GraphicGetPenColor(point), 5);

  GraphicRecord* dline = made[1];
  EXPECT_EQ(GraphicGetRegenMethod(dline), Method(d.app, "QVW25DblLine"));
  EXPECT_DOUBLE_EQ(RealProperty(d.app, dline, 1), 0.75);
  EXPECT_EQ(ShortProperty(d.app, dline, 2), 1);
  EXPECT_EQ(ShortProperty(d.app, dline, 3), 2);
  EXPECT_EQ(Info(dline), "walls");
  EXPECT_EQ(GraphicVertexCount(dline, 0, -1), 2);
  EXPECT_EQ(GraphicGetClosed(dline), 1);
  EXPECT_DOUBLE_EQ(GraphicGetPenWidth(dline), 0.25);
  // Two marker-2 children (the kind's generated children come beside them).
  int own = 0;
  // The mask leaves out children whose top flag bit is set, so only those that came from the data
  // count. Two are expected at least, for the lines at y = 1 and y = -1.
  for (GraphicRecord* c : Children(dline))
    if (GraphicGetKind(c) == GRAPHIC_KIND_VERTEX && !(prGraphicGetFlags(c) & 0x80000000u)) ++own;
  EXPECT_GE(own, 2);

  GraphicRecord* curve = made[2];
  EXPECT_EQ(GraphicGetRegenMethod(curve), Method(d.app, "QVW30CURVE"));
  EXPECT_EQ(ShortProperty(d.app, curve, 1), 12);
  EXPECT_EQ(ShortProperty(d.app, curve, 3), 2);
  // Only a lower bound: the three vertices of the data must be there, while the exact number is
  // left open.
  EXPECT_GE(GraphicVertexCount(curve, 0, -1), 3);
  EXPECT_DOUBLE_EQ(VertexGetX(GraphicVertexAt(curve, 0)), 0);

  GraphicRecord* leader = made[3];
  EXPECT_EQ(GraphicGetRegenMethod(leader), Method(d.app, "QVW25DimLead"));
  // Asserted before the text is compared, so the pointer is not read as a string when no text was
  // stored. The length includes the terminator: 8 + 1 = 9.
  ASSERT_EQ(GraphicGetKindDataLength(leader), 9);
  EXPECT_STREQ(static_cast<const char*>(GraphicGetKindData(leader)), "see here");

  GraphicRecord* group = made[4];
  // A group is a plain graphic without a regeneration method. What marks it is its info text and
  // the content of its block, here one line.
  EXPECT_EQ(GraphicGetRegenMethod(group), 0);
  EXPECT_EQ(Info(group), "first\r\nsecond");
  EXPECT_EQ(Children(group).size(), 1u) << "the group's block fills it";
}

// Each kind's block with one group code changed at each place: only that
// graphic goes (a brush keeps it), and the line after it still arrives.
TEST(DxfParametric, MalformedBlocksDropOnlyTheirGraphic) {
  const Items brush = {"1001", "QVAD", "1000", "QVW25Brush", "1002", "{", "1000", "SOLID",
                       "1071", "3",    "1070", "1",          "1002", "}"};
  const struct Kind {
    const char* what;
    bool insert;
    const char* block;
    Items data;
    bool kept;
  } kinds[] = {{"point", false, "", kPointData, false},          {"double line", true, "*L1", kDoubleLineData, false},
               {"curve", true, "*C1", kCurveData, false},         {"leader", true, "*A1", kLeaderData, false},
               {"group", true, "*G1", kGroupData, false},         {"brush", false, "", brush, true}};
  for (const Kind& k : kinds) {
    // Positions from the "{" on, each a group code.
    for (size_t at = 4; at < k.data.size(); at += 2) {
      SCOPED_TRACE(std::string(k.what) + " at item " + std::to_string(at / 2));
      Items bad = k.data;
      const std::string code = bad[at];
      // The replacement always differs from the original: 1070 becomes 1071 and any other code
      // becomes 1070. In the point's data, for example, the 0.5 under 1040 then arrives under
      // 1070.
      bad[at] = code == "1070" ? "1071" : "1070";
      if (code == "1020" || code == "1030") continue;  // coordinates of a point, not a group of their own
      dxftest::Drawing d;
      if (k.kept) {
        // The brush names the style SOLID, so it has to exist in each new drawing. It is added
        // only when the lookup gives 0, which avoids a second entry of the same name.
        TableRecord* styles = DrawingGetTable(d.drawing, "_BrushStyles_");
        if (styles && BrushStyleGetID(styles, "SOLID") == 0) BrushStyleNew(styles, "SOLID", 0);
      }
      // The point and the brush hang on a LINE; the other kinds hang on an insertion and need its
      // block in the file.
      const Items entity = k.insert ? Insert(k.block, bad) : Line(bad);
      const std::vector<Items> blocks = k.insert ? std::vector<Items>{Block(k.block, Line())} : std::vector<Items>{};
      const std::string text = blocks.empty() ? File(Join({entity, Line()})) : FileWithBlocks(blocks, Join({entity, Line()}));
      ASSERT_GT(Read(d, text), 0);
      const size_t n = Children(d.Root()).size();
      // The plain line at the end always counts as one. A brush that cannot be read leaves its
      // carrier in place, giving 2; for the other kinds the carrier goes too, giving 1.
      EXPECT_EQ(n, k.kept ? 2u : 1u);
    }
  }
}

TEST(DxfParametric, DoubleLineEndingInAnotherKindIsDropped) {
  dxftest::Drawing d;
  Items data = kDoubleLineData;
  // The extra kind name comes after the closing brace and under the same application name, so it
  // belongs to the double line's data. The graphic is dropped even though the block before it is
  // well formed, and only the plain line is left.
  data.insert(data.end(), {"1000", "QVW30CURVE"});
  ASSERT_GT(Read(d, FileWithBlocks({Block("*L1", Line())}, Join({Insert("*L1", data), Line()}))), 0);
  EXPECT_EQ(Children(d.Root()).size(), 1u);
}

TEST(DxfParametric, ForeignDataIsKeptAndSkippedPolylinesVanish) {
  dxftest::Drawing d;
  // The marker sits on the POLYLINE itself, ahead of its vertices. Skipping must also consume the
  // VERTEX and SEQEND entities, or they would be left over as entities of their own.
  const Items polyline = {"0", "POLYLINE", "8", "0", "66", "1", "1001", "QVAD", "1000", "QVW40_SKIP", "1002", "{",
                          "1002", "}", "0", "VERTEX", "8", "0", "10", "0", "20", "0", "0", "VERTEX", "8", "0",
                          "10", "5", "20", "0", "0", "SEQEND", "8", "0"};
  // The line's data belongs to another application, OTHER, so it is not interpreted but stored as
  // a child graphic that holds the groups.
  ASSERT_GT(Read(d, File(Join({Line({"1001", "OTHER", "1000", "kept text"}), polyline}))), 0);
  const auto made = Children(d.Root());
  ASSERT_EQ(made.size(), 1u) << "the skipped polyline makes no graphic";
  const auto kids = Children(made[0]);
  ASSERT_EQ(kids.size(), 1u);
  ASSERT_EQ(GraphicGetKind(kids[0]), GRAPHIC_KIND_EED);
  // The cast holds only because the kind was asserted just before: the data of this kind of
  // graphic is a table with one entry for each group.
  auto* table = static_cast<TableRecord*>(GraphicGetKindData(kids[0]));
  uintptr_t it = 0;
  int n1000 = 0;
  // The walk ends at ID 0. Exactly one 1000 group must be found, the "kept text" of the line.
  for (uint16_t id = TableEntryFirst(table, &it); id; id = TableEntryNext(table, &it))
    if (EEDGetGroup(table, id) == 1000) ++n1000;
  EXPECT_EQ(n1000, 1);
}

TEST(DxfParametric, TextFontRecord) {
  dxftest::Drawing d;
  const Items text = {"0", "TEXT", "8", "0", "10", "1", "20", "1", "30", "0", "40", "2", "1", "hello",
                      "1001", "QVAD", "1000", "QVW40_TEXT", "1002", "{", "1000", "Liberation Serif",
                      "1070", "4096", "1070", "0", "1002", "}"};
  ASSERT_GT(Read(d, File(text)), 0);
  const auto made = Children(d.Root());
  ASSERT_EQ(made.size(), 1u);
  char face[64] = "";
  GraphicGetTextFont(made[0], face, sizeof face);
  EXPECT_STREQ(face, "Liberation Serif");
  // 4096 in the font record is 0x1000. Only that bit is compared, so other style bits may be set
  // without failing the test.
  EXPECT_EQ(GraphicGetTextStyle(made[0]) & 0x1000, 0x1000);
  EXPECT_TRUE(Children(made[0]).empty()) << "the font record is used up, not kept";
}

// --- Hatches -------------------------------------------------------------------

Items Square(const Items& xdata) {
  return Join({{"0", "POLYLINE", "8", "0", "66", "1", "70", "1"}, xdata,
               {"0", "VERTEX", "8", "0", "10", "0", "20", "0", "0", "VERTEX", "8", "0", "10", "4", "20", "0",
                "0", "VERTEX", "8", "0", "10", "4", "20", "4", "0", "SEQEND", "8", "0"}});
}

TEST(DxfParametric, BrushesAndHatchPatterns) {
  dxftest::Drawing d;
  TableRecord* styles = DrawingGetTable(d.drawing, "_BrushStyles_");
  ASSERT_NE(styles, nullptr);
  int16_t solid = BrushStyleGetID(styles, "SOLID");
  // A lookup result of 0 means the style is not there yet. SOLID must be settled before CROSSES is
  // added, since the test expects it to have ID 1.
  if (!solid) solid = BrushStyleNew(styles, "SOLID", 0);
  ASSERT_EQ(solid, 1) << "style 1 is the solid brush";
  const int16_t cross = BrushStyleNew(styles, "CROSSES", MODLX_BRUSHSTYLE_VECTOR);
  const Items solid_data = {"1001", "QVAD", "1000", "QVW25Brush", "1002", "{", "1000", "SOLID",
                            "1071", "7", "1070", "1", "1002", "}"};
  // The values after the name are read back as colour 9, winding 0, cross 2, scale 2.0 and angle
  // 45. The angle is in degrees in the file and in radians in the graphic, hence the comparison
  // with M_PI / 4.
  const Items cross_data = {"1001", "QVAD", "1000", "QVW25Brush", "1002", "{", "1000", "CROSSES", "1071", "9",
                            "1070", "0", "1070", "2", "1040", "2.0", "1040", "45.0", "1002", "}"};
  // MISSING is never added to the style table. The polyline with this data is the boundary, and
  // the insertion that follows with the same name brings the pattern lines.
  const Items unknown_data = {"1001", "QVAD", "1000", "QVW25Brush", "1002", "{", "1000", "MISSING", "1070", "0",
                              "1002", "}"};
  const Items hatch_insert = {"1001", "QVAD", "1000", "QVW25Brush", "1002", "{", "1000", "MISSING", "1002", "}"};
  // No polyline names NOBODY, so this insertion has no boundary to join.
  const Items lonely_insert = {"1001", "QVAD", "1000", "QVW25Brush", "1002", "{", "1000", "NOBODY", "1002", "}"};
  const std::string text =
      FileWithBlocks({Block("*H1", Join({Line(), Line()})), Block("*H2", Line())},
                     Join({Square(solid_data), Square(cross_data), Square(unknown_data), Insert("*H1", hatch_insert),
                           Insert("*H2", lonely_insert)}));
  ASSERT_GT(Read(d, text), 0);
  const auto made = Children(d.Root());
  // Five entities give three graphics: the two brushed outlines and one group that takes in both
  // the MISSING boundary and its insertion.
  ASSERT_EQ(made.size(), 3u) << "the insertion without a boundary adds nothing";
  EXPECT_EQ(GraphicGetBrushStyle(made[0]), solid);
  EXPECT_EQ(GraphicGetBrushColor(made[0]), 7);
  EXPECT_EQ(GraphicGetBrushWinding(made[0]), 1);
  EXPECT_EQ(GraphicGetBrushStyle(made[1]), cross);
  EXPECT_DOUBLE_EQ(GraphicGetBrushScale(made[1]), 2.0);
  EXPECT_NEAR(GraphicGetBrushAngle(made[1]), M_PI / 4, 1e-7);
  EXPECT_EQ(GraphicGetHatchCross(made[1]), 2);
  // The unknown style: the boundary and its pattern lines in one group.
  GraphicRecord* group = made[2];
  EXPECT_EQ(Info(group), "Hatched entity");
  const auto parts = Children(group);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(GraphicVertexCount(parts[0], 0, -1), 4) << "the boundary first";
  EXPECT_EQ(Info(parts[1]), "Hatch: MISSING");
  EXPECT_EQ(Children(parts[1]).size(), 2u) << "the pattern lines";
}

// --- Dimensions ------------------------------------------------------------------

Items Dimension(int type, const Items& more) {
  // Point 10 is (5, 5) and the text point (3, 6) for every type; the caller adds the points that
  // the type needs. The block *D1 is named but not defined in the files built here, so the graphic
  // must come from these groups. Extended data in the added items stays last.
  return Join({{"0", "DIMENSION", "8", "0", "2", "*D1", "10", "5", "20", "5", "30", "0", "11", "3", "21", "6", "31",
                "0", "70", std::to_string(type)},
               more});
}

TEST(DxfDimensions, KindsVerticesAndTexts) {
  dxftest::Drawing d;
  for (const char* k : {"QVW25DimLin", "QVW25DimDat", "QVW25DimDia"}) ASSERT_NE(Method(d.app, k), 0) << k;
  const Items linear = Dimension(0, {"13", "0", "23", "0", "33", "0", "14", "5", "24", "5", "34", "0", "50", "0.5",
                                     "1", "12.5 mm"});
  const Items measured = Dimension(1, {"13", "0", "23", "0", "33", "0", "14", "10", "24", "0", "34", "0", "1", "<>"});
  // Type 70 is 64 + 6: 6 is the ordinate type and 64 the flag for an X ordinate, so the flag has
  // to be masked off before the type is chosen.
  const Items ordinate = Dimension(70, {"13", "1", "23", "1", "33", "0", "14", "2", "24", "2", "34", "0"});
  const Items diameter = Dimension(3, {"15", "8", "25", "5", "35", "0", "40", "5"});
  // After DSTYLE each override is a pair: a 1070 with the group code of the style variable, then
  // its value. Here 40 is set to 2.0 and 6 to the arrow name _DOT.
  const Items dimscale = Dimension(1, {"13", "0", "23", "0", "33", "0", "14", "10", "24", "0", "34", "0", "1001",
                                       "ACAD", "1000", "DSTYLE", "1002", "{", "1070", "40", "1040", "2.0", "1070", "6",
                                       "1000", "_DOT", "1002", "}"});
  ASSERT_GT(Read(d, File(Join({linear, measured, ordinate, diameter, dimscale}))), 0);
  const auto made = Children(d.Root());
  ASSERT_EQ(made.size(), 5u);
  // Rotated, with point 10 on point 14: e = (1, 0, 0) gives A = (0, 1, 0).
  EXPECT_EQ(GraphicGetRegenMethod(made[0]), Method(d.app, "QVW25DimLin"));
  const auto lin = dxftest::Points(made[0]);
  ASSERT_EQ(lin.size(), 6u);
  EXPECT_DOUBLE_EQ(lin[0].x, 0);
  EXPECT_DOUBLE_EQ(lin[0].y, 1);
  // "12.5 mm" has 7 characters, and the terminator makes 8.
  ASSERT_EQ(GraphicGetKindDataLength(made[0]), 8);
  EXPECT_STREQ(static_cast<const char*>(GraphicGetKindData(made[0])), "12.5 mm");
  EXPECT_EQ(GraphicGetKindDataLength(made[1]), 0) << "\"<>\" keeps no text";
  EXPECT_EQ(GraphicGetRegenMethod(made[2]), Method(d.app, "QVW25DimDat"));
  EXPECT_EQ(GraphicVertexCount(made[2], 0, -1), 3);
  // Diameter: L five units beyond point 15, away from point 10.
  const auto dia = dxftest::Points(made[3]);
  ASSERT_EQ(dia.size(), 5u);
  // Point 10 is at x = 5 and point 15 at x = 8. Vertex 0 lies midway, (5 + 8) / 2 = 6.5, and
  // vertex 2 lies the leader length of 5 beyond point 15, 8 + 5 = 13.
  EXPECT_DOUBLE_EQ(dia[0].x, 6.5);
  EXPECT_DOUBLE_EQ(dia[2].x, 13);
  EXPECT_DOUBLE_EQ(RealProperty(d.app, made[4], 13), 2.0) << "the DSTYLE override of DIMSCALE";
  EXPECT_EQ(ShortProperty(d.app, made[4], 4), 12) << "the arrow block _DOT";
  EXPECT_DOUBLE_EQ(RealProperty(d.app, made[1], 13), 1.0) << "the header's default";
  // The empty case is tested first, since back() must not be called on an empty vector.
  EXPECT_TRUE(Children(made[4]).empty() || GraphicGetKind(Children(made[4]).back()) != GRAPHIC_KIND_EED)
      << "the style data is not kept as well";
}

TEST(DxfDimensions, StylesAndRefusals) {
  // The style has a tick size of 0.1 in group 142 and an arrow size of 0.3 in group 41. The two
  // differ so that the test can tell which one reaches the arrow size property.
  const Items tables = {"0", "TABLE", "2", "DIMSTYLE", "70", "1", "0", "DIMSTYLE", "2", "TICKS", "70", "0",
                        "142", "0.1", "41", "0.3", "0", "ENDTAB"};
  const Items measured = {"13", "0", "23", "0", "33", "0", "14", "10", "24", "0", "34", "0"};
  {
    dxftest::Drawing d;
    // The dimension writes "ticks" while the table has "TICKS", so the style must be found
    // regardless of case.
    ASSERT_GT(Read(d, File(Dimension(1, Join({measured, {"3", "ticks"}})), tables)), 0);
    const auto made = Children(d.Root());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(ShortProperty(d.app, made[0], 29), 1);
    EXPECT_NEAR(RealProperty(d.app, made[0], 2), 0.1, 1e-12) << "DIMTSZ takes DIMASZ's place";
  }
  {
    // The text height: a fixed height of the style an override names by handle.
    Items with_style = tables;
    // The text style BIG has handle 1A and a fixed height of 2.0. The override below names it as
    // 1a, so handles must match regardless of case too.
    with_style.insert(with_style.end(), {"0", "TABLE", "2", "STYLE", "70", "1", "0", "STYLE", "5", "1A", "2", "BIG",
                                         "70", "0", "40", "2.0", "41", "1", "3", "txt", "0", "ENDTAB"});
    dxftest::Drawing d;
    ASSERT_GT(Read(d, File(Dimension(1, Join({measured, {"1001", "ACAD", "1000", "DSTYLE", "1002", "{", "1070", "340",
                                                          "1005", "1a", "1002", "}"}})),
                           with_style)),
              0);
    const auto made = Children(d.Root());
    ASSERT_EQ(made.size(), 1u);
    // The expected 2.6 is 1.3 times the fixed height of 2.0.
    EXPECT_NEAR(RealProperty(d.app, made[0], 31), 2.6, 1e-9);
  }
  // Unlike malformed extended data, which costs one graphic, either of these makes the whole read
  // fail. The style table is supplied in both cases, so NONE fails because it is not listed and
  // not for want of a table.
  for (const auto& [what, entity] : {std::pair<const char*, Items>{"unknown type", Dimension(7, measured)},
                                     {"unknown style", Dimension(1, Join({measured, {"3", "NONE"}}))}}) {
    SCOPED_TRACE(what);
    dxftest::Drawing d;
    EXPECT_LE(Read(d, File(entity, tables)), 0) << "the read is refused";
  }
}

}  // namespace

namespace {

// Another program's dimensions (written by the independent library): each
// a graphic of its type's kind with the definition points in the kind's
// order, its style and its overrides applied.
TEST(DxfDimensions, OtherProgramsDimensions) {
  const std::string dir = dxftest::GeneratedFiles();
  if (dir.empty()) GTEST_SKIP() << "python3-ezdxf is missing";
  dxftest::Drawing d;
  ASSERT_GT(DXFREAD((dir + "/dimensions_R2000.dxf").c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0), 0);
  std::vector<GraphicRecord*> dims;
  // Graphics without a method are passed over, so that the indexes below count dimensions only.
  for (GraphicRecord* g : Children(d.Root()))
    if (GraphicGetRegenMethod(g)) dims.push_back(g);
  const char* kinds[] = {"QVW25DimLin", "QVW25DimLin", "QVW25DimAng", "QVW25DimDia", "QVW25DimRad", "QVW25DimDat"};
  // Asserted before the loop, because the size also bounds the index into the six expected kinds.
  ASSERT_EQ(dims.size(), 6u);
  for (size_t i = 0; i < dims.size(); ++i) EXPECT_EQ(GraphicGetRegenMethod(dims[i]), Method(d.app, kinds[i])) << i;
  // Linear: A, point 13, point 14, point 10.
  const auto lin = dxftest::Points(dims[0]);
  // At least four, as the kind's vertices may go on after the definition points. Vertex 0 is A, so
  // point 13 is found at index 1.
  ASSERT_GE(lin.size(), 4u);
  EXPECT_DOUBLE_EQ(lin[1].x, 0);
  EXPECT_DOUBLE_EQ(lin[2].x, 10);
  EXPECT_DOUBLE_EQ(lin[3].y, 3);
  // The style with tick marks; the header's values elsewhere.
  EXPECT_EQ(ShortProperty(d.app, dims[1], 29), 1);
  EXPECT_NEAR(RealProperty(d.app, dims[1], 2), 0.1, 1e-12);
  EXPECT_EQ(ShortProperty(d.app, dims[0], 29), 0);
  EXPECT_NEAR(RealProperty(d.app, dims[3], 13), 2.0, 1e-6) << "the scale override";
  // Compared with the first dimension and not with a fixed number, so the check holds whatever
  // arrow the kind starts with.
  EXPECT_EQ(ShortProperty(d.app, dims[3], 4), ShortProperty(d.app, dims[0], 4))
      << "an arrow given by a block handle (group 343) is no override: the kind's stays";
  // An empty length would mean that no text was stored, so the string is compared only after this
  // holds.
  ASSERT_GT(GraphicGetKindDataLength(dims[4]), 0);
  EXPECT_STREQ(static_cast<const char*>(GraphicGetKindData(dims[4])), "R four");
  EXPECT_EQ(GraphicVertexCount(dims[5], 0, -1), 3);
}

}  // namespace
