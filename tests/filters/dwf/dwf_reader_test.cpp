// The DWF reader over hand-made files: every single-byte opcode, extended
// opcodes known and unknown, texts, colour maps and backgrounds, layers,
// symbols, units and extents, cancelling, the decoder's faults and hostile
// sizes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dwf_test_support.h"

namespace {

using dwftest::Children;
using dwftest::DwfFile;
using dwftest::ReadFromMemory;
using modeltest::Drawing;

std::string B16(int v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string B32(int64_t v) { return B16(static_cast<int>(v & 0xFFFF)) + B16(static_cast<int>((v >> 16) & 0xFFFF)); }
std::string P32(int x, int y) { return B32(x) + B32(y); }
std::string P16(int x, int y) { return B16(x) + B16(y); }
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s += static_cast<char>(c);
  return s;
}

// One line per graphic: kind (11 vertices, 2 arc, 17 insertion, 1 group),
// vertex count (a closed one repeats its first), pen colour, "c" when closed,
// "h" when hidden; children of groups in brackets.
std::string Dump(GraphicRecord* parent) {
  std::string out;
  for (GraphicRecord* g : Children(parent)) {
    char line[96];
    std::snprintf(line, sizeof line, "%d:%d:%x%s%s", GraphicGetKind(g), GraphicVertexCount(g, 0, -1),
                  static_cast<unsigned>(GraphicGetPenColor(g)), GraphicGetClosed(g) ? "c" : "",
                  (prGraphicGetFlags(g) & 0x2) ? "" : "h");
    if (!out.empty()) out += " ";
    out += line;
    if (GraphicGetKind(g) == 1) out += "[" + Dump(g) + "]";
  }
  return out;
}

struct Read {
  Drawing d;
  int32_t code = 0;
  explicit Read(const std::string& file) { code = ReadFromMemory(d, file); }
  std::string dump() const { return Dump(d.Root()); }
};

struct OpcodeCase {
  const char* name;
  std::string body;
  std::string dump;  // of the root after the read
};

// Every single-byte opcode, in binary and text, one row each (the first
// line of a row's body sets up what the opcode needs).
TEST(DwfReaderTest, EverySingleByteOpcode) {
  const std::string line = "l" + P32(0, 0) + P32(10, 0);
  const std::vector<OpcodeCase> cases = {
      {"0x03 colour", Bytes({0x03, 0x30, 0x20, 0x10, 0xFF}) + line, "11:2:302010"},
      {"0x07 Gouraud", Bytes({0x07, 1}) + P16(0, 0) + Bytes({255, 0, 0, 255}) + P16(10, 0) + Bytes({0, 0, 255, 255}) +
                           P16(0, 10) + Bytes({0, 255, 0, 255}),
       "1:0:fffffffd[11:2:7f7f]"},
      {"0x0C line", "\x0C" + P16(5, 5) + P16(-5, 0), "11:2:ffffff"},
      {"0x10 polyline", Bytes({0x10, 3}) + P16(0, 0) + P16(1, 0) + P16(0, 1), "11:3:ffffff"},
      {"0x12 circle", "\x12" + P16(100, 100) + B32(50), "2:4:ffffff"},
      {"0x14 strip", Bytes({0x14, 4}) + P16(0, 0) + P16(10, 0) + P16(0, 10) + P16(10, 0), "11:5:ffffffc"},
      {"( extended", "(Color 1,2,3,255)" + line, "11:2:30201"},
      {") symbol end", "(Glyph 9 0,0 1000000(L 0,0 1,1))G 9 S 1000000 M 1 5,5", "17:4:ffffff"},
      {"} symbol end", "{" + B32(0) + B16(3) + B16(9) + P32(0, 0) + B32(1000000) + line + "}" + "G 9 S 1000000 M 1 5,5",
       "17:4:ffffff"},
      {"C index", "C 3 L 0,0 1,1", "11:2:ff00"},
      {"E ellipse", "E 0,0 10, 5 0, 16384 0", "2:4:ffffff"},
      {"F fill", "F P 3 0,0 10,0 10,10", "11:4:ffffffc"},
      {"G symbol", "G 1 S 2000000 M 2 0,0 5,5", "17:4:ffffff 17:4:ffffff"},
      {"L line", "L 0,0 10,10", "11:2:ffffff"},
      {"M markers", "G 0 M 1 3,3", "17:4:ffffff"},
      {"O origin", "O" + P32(100, 100) + line, "11:2:ffffff"},
      {"P polyline", "P 4 0,0 1,0 1,1 0,1", "11:4:ffffff"},
      {"R arc", "R 0,0, 10 0, 16384", "2:4:ffffff"},
      {"S size", "S 1000000 G 2 M 1 0,0", "17:4:ffffff"},
      {"V visible", "vVL 0,0 1,1", "11:2:ffffff"},
      {"b Bezier", "b\x01" + P32(0, 0) + P32(1, 1) + P32(2, 1) + P32(3, 0), "11:4:ffffff"},
      {"c index", "c\x04" + line, "11:2:ffff00"},
      {"e ellipse", "e" + P32(0, 0) + B32(10) + B32(5) + B16(0) + B16(0) + B16(0), "2:4:ffffff"},
      {"f fill off", "FfP 3 0,0 10,0 10,10", "11:3:ffffff"},
      {"g Gouraud", "Fg\x01" + P32(0, 0) + Bytes({255, 0, 0, 255}) + P32(10, 0) + Bytes({0, 0, 255, 255}) + P32(0, 10) +
                        Bytes({0, 255, 0, 255}),
       "1:0:fffffffd[11:4:555555c]"},
      {"l line", line, "11:2:ffffff"},
      {"m markers", "G 1 m\x02" + P32(0, 0) + P32(5, 5), "17:4:ffffff 17:4:ffffff"},
      {"p polyline", "p\x03" + P32(0, 0) + P32(1, 0) + P32(0, 1), "11:3:ffffff"},
      {"r circle", "r" + P32(0, 0) + B32(7), "2:4:ffffff"},
      {"s size", "s" + B32(2000000) + "G 1 M 1 0,0", "17:4:ffffff"},
      {"t strip", "t\x03" + P32(0, 0) + P32(10, 0) + P32(0, 10), "11:4:ffffffc"},
      {"v invisible", "v" + line, "11:2:ffffffh"},
      {"w strip", "w\x03" + P32(0, 0) + P32(10, 0) + P32(0, 10), "11:4:ffffffc"},
      {"{ extended", "{" + B32(6) + B16(77) + "abcd" + line, "11:2:ffffff"},
      {"0x87 symbol", "\x87" + B16(1) + "S 2000000 M 1 0,0", "17:4:ffffff"},
      {"0x8C pairs", Bytes({0x8C, 2}) + P16(0, 0) + P16(1, 0) + P16(1, 1) + P16(1, 0), "11:4:ffffff"},
      {"0x8D markers", Bytes({0x87}) + B16(2) + Bytes({0x8D, 2}) + P16(0, 0) + P16(3, 3), "17:4:ffffff 17:4:ffffff"},
      {"0x92 arc", "\x92" + P32(0, 0) + B32(10) + B16(0) + B16(100), "2:4:ffffff"},
      {"white space", " \t\r\n" + line, "11:2:ffffff"},
  };
  for (const OpcodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Read r(DwfFile(c.body));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.dump(), c.dump);
  }
  // Every other byte is no opcode.
  const std::string known = "\x03\x07\x0C\x10\x12\x14(){}CEFGLMOPRSVbcefglmprstvw\x87\x8C\x8D\x92 \t\r\n";
  Drawing into;
  for (int b = 0; b < 256; ++b) {
    if (known.find(static_cast<char>(b)) != std::string::npos) continue;
    EXPECT_EQ(ReadFromMemory(into, DwfFile(std::string(1, static_cast<char>(b)))), -32762) << b;
  }
  EXPECT_EQ(into.Children(), 0);
}

TEST(DwfReaderTest, ShapesOfTheBuilders) {
  Drawing d;
  // A repeated point is left out; two equal points make one vertex.
  ASSERT_EQ(ReadFromMemory(d, DwfFile("L 5,5 5,5 P 4 0,0 0,0 1,0 1,1")), 1);
  const auto g = Children(d.Root());
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(GraphicVertexCount(g[0], 0, -1), 1);
  EXPECT_EQ(modeltest::DumpVertices(g[1]), "0,0,0+ 1,0,0+ 1,1,0+");
  // A fill's vertices all break the outline; pairs are separate segments.
  Drawing f;
  ASSERT_EQ(ReadFromMemory(f, DwfFile("F(Color 1,2,3,255)P 4 0,0 4,0 4,4 0,4 f" + Bytes({0x8C, 2}) + P16(0, 0) + P16(1, 0) +
                                      P16(1, 1) + P16(1, 0))),
            1);
  const auto h = Children(f.Root());
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(modeltest::DumpVertices(h[0]), "0,0,0- 4,0,0- 4,4,0- 0,4,0- 0,0,0-");
  EXPECT_NE(GraphicGetBrushStyle(h[0]), 0);
  // A fill takes the current colour as its brush colour.
  EXPECT_EQ(GraphicGetBrushColor(h[0]), 0x030201);
  // Binary offsets go on from the fill's last point.
  EXPECT_EQ(modeltest::DumpVertices(h[1]), "0,4,0- 1,4,0+ 2,5,0- 3,5,0+");
  // The strip p0..p4 gives the outline p0, p1, p3, p4, p2.
  Drawing s;
  ASSERT_EQ(ReadFromMemory(s, DwfFile("t\x05" + P32(0, 0) + P32(1, 0) + P32(1, 1) + P32(1, 1) + P32(1, 1))), 1);
  EXPECT_EQ(modeltest::DumpVertices(Children(s.Root())[0]), "0,0,0+ 1,0,0+ 3,2,0+ 4,3,0+ 2,1,0+ 0,0,0+");
  // A strip count below 2 reads two points and no more.
  Drawing one;
  ASSERT_EQ(ReadFromMemory(one, DwfFile("t\x01" + P32(0, 0) + P32(1, 0) + "L 0,0 1,1")), 1);
  EXPECT_EQ(Children(one.Root()).size(), 2u);
  // Circles and arcs: full turns when start and end agree.
  Drawing a;
  ASSERT_EQ(ReadFromMemory(a, DwfFile("R 0,0, 10 0, 0 E 0,0 10, 5 0, 16384 8192")), 1);
  const auto arcs = Children(a.Root());
  ASSERT_EQ(arcs.size(), 2u);
  EXPECT_NEAR(ArcGetMajor(arcs[0]), 10, 1e-9);
  EXPECT_NEAR(ArcGetEnd(arcs[1]) - ArcGetStart(arcs[1]), M_PI / 2, 1e-9);
  EXPECT_NEAR(ArcGetRotation(arcs[1]), M_PI / 4, 1e-9);
  EXPECT_NEAR(ArcGetMinor(arcs[1]), 5, 1e-9);
  // Markers of the built-in plus at its design size: one unit to each side.
  Drawing m;
  ASSERT_EQ(ReadFromMemory(m, DwfFile("G 1 S 2000000 M 1 100,100")), 1);
  Extents* e = ExtentsNewEx();
  ExtentsRegenSelectorEx(e, m.Root(), 1, 1);
  EXPECT_NEAR(ExtentsGetX1(e), 99, 1e-9);
  EXPECT_NEAR(ExtentsGetX2(e), 101, 1e-9);
  EXPECT_NEAR(ExtentsGetY1(e), 99, 1e-9);
  ExtentsDispose(&e);
  // Texts: centred on the middle of their box, as high as it.
  Drawing t;
  ASSERT_EQ(ReadFromMemory(t, DwfFile("(Text 10,20 50,30 'Hall' 2)")), 1);
  GraphicRecord* text = Children(t.Root())[0];
  char string[32] = {};
  TextGetText(text, string, sizeof string);
  EXPECT_STREQ(string, "'Hall' 2");
  // (The engine keeps the frame's top-left corner.)
  EXPECT_NEAR(TextGetX(text, nullptr), 10, 1e-9);
  EXPECT_NEAR(TextGetY(text, nullptr), 30, 1e-9);
  EXPECT_NEAR(TextGetW(text, nullptr), 40, 1e-9);
  EXPECT_NEAR(TextGetH(text, nullptr), 10, 1e-9);
}

// Bezier curves become curves of the curve kind (SPLINEGEN40), Bezier type,
// holding the file's 3n + 1 points in order, every first of three a knot and
// the two between handles; closed when the fill is on.
TEST(DwfReaderTest, BezierCurvesOfTheCurveKind) {
  Drawing d;
  const int32_t regen = RegenMethodFromName(d.app, "QVW30CURVE");
  ASSERT_NE(regen, 0) << "SPLINEGEN40 not bound";
  ASSERT_EQ(ReadFromMemory(d, DwfFile("(Bezier 2 0,0 1,5 5,5 6,0 7,-5 11,-5 12,0)F(Bezier 1 0,0 1,1 2,1 3,0)b\x01" +
                                      P32(20, 0) + P32(1, 1) + P32(1, 0) + P32(1, -1))),
            1);
  const auto g = Children(d.Root());
  ASSERT_EQ(g.size(), 3u);
  for (GraphicRecord* c : g) {
    EXPECT_EQ(GraphicGetRegenMethod(c), regen);
    int16_t type = 0;
    RegenMethodGetPropertyEx(d.app, regen, c, RegenMethodGetBaseID(d.app, regen) + 3, 0, VT_I2, &type);
    EXPECT_EQ(type, 1);
  }
  std::string knots, handles;
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(g[0], &it, 0, 0); v; v = GraphicVertexNext(g[0], &it, 0, 0)) {
    std::string& to = (VertexGetFlags(v) & 0x1000) ? handles : knots;
    char b[32];
    std::snprintf(b, sizeof b, "%s%g,%g", to.empty() ? "" : " ", VertexGetX(v), VertexGetY(v));
    to += b;
  }
  EXPECT_EQ(knots, "0,0 6,0 12,0");
  EXPECT_EQ(handles, "1,5 5,5 7,-5 11,-5");
  EXPECT_EQ(GraphicGetClosed(g[0]), 0);
  EXPECT_NE(GraphicGetClosed(g[1]), 0);
  EXPECT_NE(GraphicGetBrushStyle(g[1]), 0);
  EXPECT_NE(GraphicGetClosed(g[2]), 0);
  // The kind's polyline runs from the first point to the last.
  Extents* e = ExtentsNewEx();
  ExtentsRegenSelectorEx(e, g[0], 1, 1);
  EXPECT_NEAR(ExtentsGetX1(e), 0, 1e-6);
  EXPECT_NEAR(ExtentsGetX2(e), 12, 1e-6);
  // The Bezier's own bulge: 3/4 of its controls' height, not through them.
  EXPECT_NEAR(ExtentsGetY2(e), 3.75, 0.05);
  EXPECT_NEAR(ExtentsGetY1(e), -3.75, 0.05);
  ExtentsDispose(&e);
}

TEST(DwfReaderTest, TextsQuotedEscapedNestedAndCounted) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain)", "plain"},
      {"'a ) b')", "'a ) b'"},
      {"a\\)b)", "a)b"},
      {"a(b)c)", "a(b)c"},
      {"(x\\)y))", "(x\\)y)"},
      {"{" + B32(3) + "a)b)", "a)b"},
      {"{" + B32(0) + ")", ""},
  };
  for (const auto& [operand, want] : cases) {
    SCOPED_TRACE(want);
    Drawing d;
    ASSERT_EQ(ReadFromMemory(d, DwfFile("(Text 0,0 10,10 " + operand)), 1);
    char text[64] = {};
    TextGetText(Children(d.Root())[0], text, sizeof text);
    EXPECT_EQ(std::string(text), want);
  }
  // Unknown opcodes are skipped whole, whatever their operands hold.
  Read r(DwfFile("(Unknown (a (b) 'c)' \\) d) e)(Comment \\)\\)) L 0,0 1,1"));
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.dump(), "11:2:ffffff");
}

TEST(DwfReaderTest, ColourMapsAndBackgroundsAcrossVersions) {
  // Index 7: white before 0.25, black from 0.25 on.
  EXPECT_EQ(Read(DwfFile("C 7 L 0,0 1,1", "00.24")).dump(), "11:2:ffffff");
  EXPECT_EQ(Read(DwfFile("C 7 L 0,0 1,1", "00.25")).dump(), "11:2:0");
  // An empty map gives grey for every index; a map past 256 is refused.
  EXPECT_EQ(Read(DwfFile("(ColorMap 0) C 3 L 0,0 1,1")).dump(), "11:2:808080");
  EXPECT_EQ(Read(DwfFile("(ColorMap 257)")).code, -32761);
  EXPECT_EQ(Read(DwfFile("(ColorMap 2 1,2,3,255 4,5,6,255) c\x01" "C 5 L 0,0 1,1")).dump(), "11:2:808080");
  EXPECT_EQ(Read(DwfFile("(ColorMap 2 1,2,3,255 4,5,6,255) c\x05L 0,0 1,1")).dump(), "11:2:808080");
  EXPECT_EQ(Read(DwfFile("{" + B32(12) + B16(1) + Bytes({2, 3, 2, 1, 255, 6, 5, 4, 255}) + "}c\x01L 0,0 1,1"))
                .dump(),
            "11:2:60504");
  // Before 0.25 a map's first colour is the background.
  auto page = [](const std::string& file) {
    Drawing d;
    TableSetStringVarEx(AppGetTable(d.app, "_SystemDefaults_"), "$PAGECOLOR", "1");
    EXPECT_EQ(ReadFromMemory(d, file), 1);
    char text[32] = {};
    TableGetStringVarEx(AppGetTable(d.app, "_SystemDefaults_"), "$PAGECOLOR", text, sizeof text);
    return std::string(text);
  };
  EXPECT_EQ(page(DwfFile("(ColorMap 2 10,0,0,255 4,5,6,255)", "00.22")), "10");
  EXPECT_EQ(page(DwfFile("(ColorMap 2 10,0,0,255 4,5,6,255) C 1 L 0,0 1,1", "00.22")), "10");
  // A map index with alpha 255; explicit colours keep their alpha.
  EXPECT_EQ(page(DwfFile("(Background 3)")), std::to_string(dwf::kDefaultColorMap[3]));
  EXPECT_EQ(page(DwfFile("(Background 1,2,3,0)")), "1");
  EXPECT_EQ(page(DwfFile("(Background 1,2,3,200)")), std::to_string(0x030201));
  EXPECT_EQ(page(DwfFile("(Background 3)", "00.24")), std::to_string(dwf::kDefaultColorMap[0]));
  EXPECT_EQ(page(DwfFile("(DrawingInfo (Background 9))")), std::to_string(dwf::kDefaultColorMap[9]));
}

TEST(DwfReaderTest, LayersAndVisibility) {
  Drawing d;
  const uint16_t walls = LayerNew(d.drawing, "Walls", 0, 0, 0, 0x00FF00, 0, 0);
  ASSERT_NE(walls, 0);
  ASSERT_EQ(ReadFromMemory(d, DwfFile("(Layer 1 Walls) L 0,0 1,1 v(Layer 2 Doors) L 0,0 2,2 V(Layer 3 ) L 0,0 3,3 "
                                      "(Layer 2 Other) L 0,0 4,4 (Layer 0 x) L 0,0 5,5")),
            1);
  // An existing layer is left as it was; new ones are made.
  EXPECT_EQ(LayerGetVisible(d.drawing, walls), 0);
  EXPECT_EQ(LayerGetColor(d.drawing, walls), 0x00FF00);
  const uint16_t doors = LayerGetID(d.drawing, "Doors");
  ASSERT_NE(doors, 0);
  EXPECT_EQ(LayerGetVisible(d.drawing, doors), 0);
  EXPECT_NE(LayerGetID(d.drawing, "3"), 0);
  EXPECT_EQ(LayerGetID(d.drawing, "Other"), 0);
  const auto g = Children(d.Root());
  ASSERT_EQ(g.size(), 5u);
  const uint16_t want[5] = {walls, doors, LayerGetID(d.drawing, "3"), doors, LayerGetID(d.drawing, "0")};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(static_cast<uint16_t>(GraphicGetLayer(g[i])), want[i]) << i;
  // An invisible layer hides its graphics itself: they stay visible.
  EXPECT_NE(prGraphicGetFlags(g[1]) & 0x2, 0u);
}

TEST(DwfReaderTest, SymbolsNestedAndRedefined) {
  Drawing d;
  // A block of the drawing's own is never replaced.
  AddBlock(d, "Marker_7-0", 0);
  const std::string file = DwfFile(
      "(Glyph 7 0,0 1000000(L 0,0 1,0))G 7 M 1 0,0 (Glyph 7 0,0 1000000(L 0,0 0,1))M 1 0,0 "
      "(Glyph 8 0,0 500000((Glyph 9 0,0 1000000(L 0,0 1,1)) G 9 S 1000000 M 1 0,0))G 8 S 1000000 M 1 0,0");
  ASSERT_EQ(ReadFromMemory(d, file), 1);
  TableRecord* blocks = BlocksFromDrawing(d.drawing);
  for (const char* name : {"Marker_7-1", "Marker_7-2", "Marker_8-0", "Marker_9-0"})
    EXPECT_NE(BlocksFindBlock(blocks, name), 0) << name;
  EXPECT_EQ(GraphicCount(BlockGetGraphic(blocks, BlocksFindBlock(blocks, "Marker_7-0")), 0, -1), 1);
  // Units inside a definition scale by the parent's design size over its
  // own: symbol 8 doubles them, symbol 9 halves them again.
  GraphicRecord* nine = BlockGetGraphic(blocks, BlocksFindBlock(blocks, "Marker_9-0"));
  EXPECT_EQ(modeltest::DumpVertices(Children(nine)[0]), "0,0,0+ 1,1,0+");
  GraphicRecord* eight = BlockGetGraphic(blocks, BlocksFindBlock(blocks, "Marker_8-0"));
  ASSERT_EQ(Children(eight).size(), 1u);
  EXPECT_EQ(GraphicGetKind(Children(eight)[0]), 17);
  // A binary definition's point is absolute, and its offsets go on from it.
  Drawing b;
  ASSERT_EQ(ReadFromMemory(b, DwfFile("L 0,0 100,100 {" + B32(0) + B16(3) + B16(12) + P32(5, 5) + B32(1000000) + "l" +
                                      P32(1, 1) + P32(1, 0) + "}")),
            1);
  GraphicRecord* twelve = BlockGetGraphic(BlocksFromDrawing(b.drawing), BlocksFindBlock(BlocksFromDrawing(b.drawing), "Marker_12-0"));
  ASSERT_NE(twelve, nullptr);
  EXPECT_EQ(modeltest::DumpVertices(Children(twelve)[0]), "6,6,0+ 7,6,0+");
  // A marker of a symbol never defined; a design size of 0; nesting past 256.
  EXPECT_EQ(Read(DwfFile("G 77 M 1 0,0")).code, -32761);
  EXPECT_EQ(Read(DwfFile("(Glyph 7 0,0 0(L 0,0 1,0))")).code, -32761);
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "(Glyph 7 0,0 1000000(";
  EXPECT_EQ(Read(DwfFile(deep)).code, -32762);
  EXPECT_EQ(Read(DwfFile("(Glyph 7 0,0 1000000 L")).code, -32762);
}

TEST(DwfReaderTest, UnitsFromScaleViewAndAspectRatio) {
  struct Case {
    std::string body;
    double x, y;  // where DWF point (1000, 1000) lands
    const char* units;
  };
  const std::vector<Case> cases = {
      {"", 1000, 1000, "in"},
      {"(View 0,0 5000,2000)", 200, 200, "in"},
      {"(View 0,0 -5,-2)", 1000, 1000, "in"},
      {"(DrawingInfo (Scale 0.5 0.25 meter))(View 0,0 5000,2000)", 500, 250, "m"},
      {"(DrawingInfo (Scale 2 2 inch) (AspectRatio 1.5))", 2000, 3000, "in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    Drawing d;
    dwf::CDwfReader reader(std::make_unique<std::stringbuf>(DwfFile(c.body + "L 1000,1000 0,0")), "units.dwf", d.app,
                           d.Root(), d.drawing);
    reader.SetProgressOff();
    ASSERT_EQ(reader.Read(), 1);
    EXPECT_EQ(modeltest::DumpVertices(Children(d.Root())[0]),
              std::to_string(static_cast<int>(c.x)) + "," + std::to_string(static_cast<int>(c.y)) + ",0+ 0,0,0+");
    EXPECT_STREQ(reader.GetUnitsName(), c.units);
  }
  // The extents: the view, else the bounds, else none.
  auto extents = [](const std::string& body, CRect3D* rect) {
    Drawing d;
    dwf::CDwfReader reader(std::make_unique<std::stringbuf>(DwfFile(body)), "x.dwf", d.app, d.Root(), d.drawing);
    reader.SetProgressOff();
    EXPECT_EQ(reader.Read(), 1);
    return reader.GetExtents(*rect);
  };
  CRect3D rect;
  EXPECT_EQ(extents("", &rect), 0);
  ASSERT_EQ(extents("(DrawingInfo (Scale 2 2 inch) (Bounds 1,2 30,40))", &rect), 1);
  EXPECT_DOUBLE_EQ(rect.second.y, 80);
  ASSERT_EQ(extents("(DrawingInfo (Scale 2 2 inch) (Bounds 1,2 30,40))(View 0,0 5,6)", &rect), 1);
  EXPECT_DOUBLE_EQ(rect.second.x, 10);
  EXPECT_DOUBLE_EQ(rect.first.x, 0);
}

int g_steps = 0;
int16_t CancelAtThird(int32_t, const char*) { return ++g_steps >= 3 ? 0 : 1; }

TEST(DwfReaderTest, ProgressCancels) {
  Drawing d;
  HostCallbacks slots{};
  slots.progress_step = &CancelAtThird;
  AppSetHostCallbacks(d.app, &slots);
  g_steps = 0;
  dwf::CDwfReader reader(std::make_unique<std::stringbuf>(DwfFile("L 0,0 1,1 L 0,0 2,2 L 0,0 3,3 L 0,0 4,4")),
                         "cancel.dwf", d.app, d.Root(), d.drawing);
  EXPECT_EQ(reader.Read(), -32758);
  // The built-in symbols took the first steps; what was made stays.
  EXPECT_GE(g_steps, 3);
}

// A compressed block: the moniker, the tokens, the end token and "}".
std::string Block(const std::string& tokens) { return "{" + B32(0) + B16(0x0123) + tokens + Bytes({0, '}'}); }

TEST(DwfReaderTest, CompressedBlocks) {
  // Literals only, empty blocks, a match repeating its own output.
  const std::string literals = Bytes({11}) + "L 0,0 10,10";
  EXPECT_EQ(Read(DwfFile(Block(literals) + Block("") + Block(literals))).dump(), "11:2:ffffff 11:2:ffffff");
  // "L 0,0 11111,1": a run of 1 made by a match of offset 0.
  Drawing run;
  ASSERT_EQ(ReadFromMemory(run, DwfFile(Block(Bytes({0x17}) + "L 0,0 1" + Bytes({0, 0, 0x02}) + ",1"))), 1);
  EXPECT_EQ(modeltest::DumpVertices(Children(run.Root())[0]), "0,0,0+ 11111,1,0+");
  // 270 literals (15 + 255) and a match of 273 (18 + 255).
  const std::string spaces(261, ' ');
  EXPECT_EQ(Read(DwfFile(Block(Bytes({0x0F, 255}) + spaces + "L 0,0 1,1"))).dump(), "11:2:ffffff");
  EXPECT_EQ(Read(DwfFile(Block(Bytes({0xF1}) + " " + Bytes({255, 0, 0, 9}) + "L 0,0 1,1"))).dump(), "11:2:ffffff");
  // Before 0.23 offsets are history positions.
  EXPECT_EQ(Read(DwfFile(Block(Bytes({0x6F, 1}) + "      L 0,0 1,1 " + Bytes({6, 0})), "00.22")).dump(),
            "11:2:ffffff 11:2:ffffff");
  // A match reaching before the block's own output: no preset dictionary
  // is held, so from 0.23 on it is refused; older files are read as said.
  // (Zeros read there would land in a comment and pass unnoticed.)
  const std::string reach = Block(Bytes({0x19}) + "(Comment " + Bytes({40, 0, 0x01}) + ")");
  EXPECT_EQ(Read(DwfFile(reach, "00.25")).code, -32762);
  EXPECT_EQ(Read(DwfFile(reach, "00.22")).code, 1);
  // Also when the fault comes in the middle of an opcode's number.
  EXPECT_EQ(Read(DwfFile(Block(Bytes({0x03}) + "l\x01\x02" + Bytes({0x10, 40, 0})), "00.25")).code, -32762);
  // A block inside a block; a block cut short; a bad end.
  EXPECT_EQ(Read(DwfFile(Block(Bytes({7}) + "{" + B32(0) + B16(0x0123)))).code, -32762);
  EXPECT_EQ(Read("(DWF V01.00)" + Block("").substr(0, 8)).code, -32764);
  EXPECT_EQ(Read(DwfFile("{" + B32(0) + B16(0x0123) + Bytes({0, 'x'}))).code, -32762);
}

TEST(DwfReaderTest, HostileSizesAllocateNothingAhead) {
  // Files that end where the sizes say more is to come.
  const std::vector<std::pair<std::string, int32_t>> cases = {
      {"(Text 0,0 1,1 {" + B32(0xFFFFFFF0) + "abc", -32764},
      {"{" + B32(1) + B16(99), -32762},
      {"{" + B32(0xFFFFFFFF) + B16(99) + "abc", -32764},
      {"P 4000000000 0,0 1,1", -32764},
      {"p" + Bytes({0}) + B16(65535) + P32(0, 0), -32764},
      {"b" + Bytes({0}) + B16(65535) + P32(0, 0), -32764},
      {"(Image 0,5 0,0 1,1 RGB)", -32761},
      {"(Image 40000,5 0,0 1,1 RGB)", -32761},
      {"(Image 32767,32767 0,0 1,1 RGB 1,2,3", -32764},
      {"", -32764},
      {"(Layer 70000 x)", -32761},
      {"(Glyph 7 0,0 1000000(L 0,0 1,0)", -32764},
  };
  for (const auto& [body, code] : cases) {
    SCOPED_TRACE(body.substr(0, 24));
    Read r("(DWF V01.00)" + body);
    EXPECT_EQ(r.code, code);
  }
  // An image whose format carries no pixels adds nothing.
  Read unknown(DwfFile("(Image 2,2 0,0 1,1 (Unknown))"));
  EXPECT_EQ(unknown.code, 1);
  EXPECT_EQ(unknown.dump(), "");
  // Headers that are not DWF.
  for (const char* file : {"", "(DWG V01.00)", "(DWF 01.00)", "(DWF V01.00", "(DWF Vx)"})
    EXPECT_LT(Read(file).code, 0) << file;
}

TEST(DwfReaderTest, ImagesBecomeOleGraphics) {
  dwftest::RecordingOle ole;
  Drawing d;
  AppSetOleHandler(d.app, &ole);
  ASSERT_EQ(ReadFromMemory(d, DwfFile("(ColorMap 2 255,0,0,255 0,0,255,255)(Image 3,2 0,0 30,20 (Mapped) 0 1 1 1 0 0)"
                                      "(Image 1,1 0,0 1,1 RGBA 10,20,30,40)")),
            1);
  ASSERT_EQ(ole.pictures.size(), 2u);
  const std::vector<uint8_t>& p = ole.pictures[0].bytes;
  ASSERT_GE(p.size(), 40u + 8 + 8);
  EXPECT_EQ(p[0], 40);
  EXPECT_EQ(p[4], 3);   // width
  EXPECT_EQ(p[8], 2);   // height
  EXPECT_EQ(p[14], 8);  // bits
  EXPECT_EQ(p[32], 2);  // colours used
  // Palette blue, green, red, 0; the first row read is the top row.
  EXPECT_EQ(std::vector<uint8_t>(p.begin() + 40, p.begin() + 48), (std::vector<uint8_t>{0, 0, 255, 0, 255, 0, 0, 0}));
  EXPECT_EQ(std::vector<uint8_t>(p.begin() + 48, p.begin() + 56), (std::vector<uint8_t>{1, 0, 0, 0, 0, 1, 1, 0}));
  const std::vector<uint8_t>& q = ole.pictures[1].bytes;
  ASSERT_GE(q.size(), 44u);
  EXPECT_EQ(q[14], 24);
  EXPECT_EQ(std::vector<uint8_t>(q.begin() + 40, q.begin() + 43), (std::vector<uint8_t>{10, 20, 30}));
  // Without a handler the picture has nowhere to go.
  EXPECT_EQ(Read(DwfFile("(Image 1,1 0,0 1,1 RGB 1,2,3)")).code, -32759);
}

// Every file the writer makes, cut at any byte before its end opcode is
// whole, gives a negative code.
TEST(DwfReaderTest, EveryCutWrittenFileFails) {
  Drawing d;
  AddLine(d, d.Root(), 0, 0, 10, 10, "0", 0x0000FF);
  AddBlock(d, "B", 0);
  Insert(d, d.Root(), "B", 5);
  AddText(d, "Text", 0, 0);
  CArc3D arc;
  arc.SetArc(CVertex3D(5, 5, 0), 3, 0.5, 2.0);
  arc.CreateGraphic(d.app, d.Root(), d.drawing);
  for (const auto& o : {dwftest::Options(0, 1, 0), dwftest::Options(0, 0, 0), dwftest::Options(0, 0, 1),
                        dwftest::Options(1, 0, 1)}) {
    std::string file;
    ASSERT_EQ(dwftest::WriteToMemory(d, o, &file), 0);
    ASSERT_EQ(Read(file).code, 1);
    const size_t end = file.rfind("(EndOfDWF)") + 10;
    // One drawing for all the cuts, each read into a group of its own.
    Drawing into;
    for (size_t n = 0; n < end; ++n) {
      GraphicRecord* group = GraphicNewEx(nullptr, 0xFFFF, 1, nullptr, 1);
      ASSERT_LT(ReadFromMemory(into, file.substr(0, n), group), 0) << n;
      GraphicDispose(&group);
    }
  }
}

}  // namespace
