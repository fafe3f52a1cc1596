// A drawing with one graphic of each parametric kind, hatches and texts
// saved with DXFWRITE and read back with DXFREAD: a canonical dump of
// both compares kinds, properties, vertices, pens, layers and info
// strings at float precision; saving again changes nothing; the written
// extended data is what the independent library reads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "dxf_write_support.h"

namespace {

using dxfwrite::Point;

// A real at float precision.
std::string F(double v) {
  char b[64];
  const float f = static_cast<float>(v);
  std::snprintf(b, sizeof b, "%.6g", std::fabs(f) < 5e-6f ? 0.0f : f);
  return b;
}

struct PropertyRow {
  int offset;
  VARTYPE type;
};

std::vector<PropertyRow> RowsOf(const std::string& kind) {
  if (kind == "QVW25DblLine") return {{1, VT_R8}, {2, VT_UI2}, {3, VT_UI2}, {4, VT_UI2}};
  if (kind == "QVW30CURVE") return {{1, VT_UI2}, {2, VT_UI2}, {3, VT_UI2}};
  if (kind == "QVW30POINT") return {{1, VT_UI2}, {2, VT_R8}};
  if (kind.compare(0, 8, "QVW25Dim") == 0 && kind != "QVW25DimLead")
    return {{2, VT_R8}, {4, VT_UI2}, {5, VT_UI2}, {13, VT_R8}, {16, VT_UI2}, {20, VT_UI2}, {31, VT_R8}, {36, VT_R8}};
  return {};
}

void Dump(AppRecord* app, DrawingRecord* drawing, GraphicRecord* g, int depth, std::ostringstream& out) {
  const std::string pad(static_cast<size_t>(depth) * 2, ' ');
  char name[64] = "";
  const int32_t m = GraphicGetRegenMethod(g);
  // Texts take the text kind when they are made; the file does not carry it.
  if (m && GraphicGetKind(g) != GRAPHIC_KIND_TEXT) RegenMethodName(app, m, name, sizeof name);
  char info[1024] = "";
  GraphicGetInfoString(g, info, sizeof info, nullptr);
  char layer[128] = "";
  LayerGetName(drawing, static_cast<uint16_t>(GraphicGetLayer(g)), layer, sizeof layer);
  // A dimension kind gives its graphic its own line style when it draws it.
  const bool dimension = std::strncmp(name, "QVW25Dim", 8) == 0 && std::strcmp(name, "QVW25DimLead") != 0;
  out << pad << "kind " << GraphicGetKind(g) << " " << name << " info '" << info << "' layer " << layer << " pen "
      << GraphicGetPenColor(g) << " " << (dimension ? 0 : GraphicGetPenStyle(g)) << " " << F(GraphicGetPenWidth(g)) << " closed "
      << GraphicGetClosed(g) << "\n";
  for (const PropertyRow& r : RowsOf(name)) {
    const int32_t id = RegenMethodGetBaseID(app, m) + r.offset;
    if (r.type == VT_R8) {
      double v = 0;
      RegenMethodGetPropertyEx(app, m, g, id, 0, VT_R8, &v);
      out << pad << " prop " << r.offset << " " << F(v) << "\n";
    } else {
      uint16_t v = 0;
      RegenMethodGetPropertyEx(app, m, g, id, 0, VT_UI2, &v);
      out << pad << " prop " << r.offset << " " << v << "\n";
    }
  }
  if (GraphicGetKind(g) == GRAPHIC_KIND_TEXT) {
    char face[128] = "";
    GraphicGetTextFont(g, face, sizeof face);
    out << pad << " text '" << (prGraphicGetInfoBuffer(g) ? prGraphicGetInfoBuffer(g) : "") << "' font " << face
        << " style " << (GraphicGetTextStyle(g) & 0xFFFF) << "\n";
  } else {
    const int32_t n = GraphicVertexCount(g, 0, -1);
    for (int32_t i = 0; i < n; ++i) {
      VertexRecord* v = GraphicVertexAt(g, i);
      out << pad << " v " << F(VertexGetX(v)) << " " << F(VertexGetY(v)) << " " << F(VertexGetZ(v)) << "\n";
    }
  }
  // A bitmap brush carries no colour.
  TableRecord* brushes = DrawingGetTable(drawing, "_BrushStyles_");
  const int16_t brush = GraphicGetBrushStyle(g);
  const bool coloured = brush == 1 || (BrushStyleGetFlags(brushes, brush) & MODLX_BRUSHSTYLE_HATCH);
  if (brush)
    out << pad << " brush " << brush << " " << (coloured ? GraphicGetBrushColor(g) : 0) << " "
        << GraphicGetBrushWinding(g) << " " << F(GraphicGetBrushScale(g)) << " " << F(GraphicGetBrushAngle(g)) << "\n";
  if (GraphicGetKind(g) == GRAPHIC_KIND_VERTEX && GraphicGetKindDataLength(g) > 0)
    out << pad << " data '" << static_cast<const char*>(GraphicGetKindData(g)) << "'\n";
  // Own children only: what a kind generates, and kept extended data, are not the drawing's.
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(g, &it, 0, -1); c; c = GraphicNext(g, &it, 0, -1)) {
    if ((prGraphicGetFlags(c) & GRAPHIC_GENERATED) || GraphicGetKind(c) == GRAPHIC_KIND_EED ||
        GraphicGetKind(c) == GRAPHIC_KIND_DATA)
      continue;
    Dump(app, drawing, c, depth + 1, out);
  }
}

std::string DumpDrawing(AppRecord* app, DrawingRecord* drawing) {
  std::ostringstream out;
  GraphicRecord* root = DrawingGetRootGraphic(drawing);
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(root, &it, 0, -1); g; g = GraphicNext(root, &it, 0, -1))
    Dump(app, drawing, g, 0, out);
  return out.str();
}

struct Styles {
  int16_t solid, vector, bitmap;
};
Styles MakeStyles(DrawingRecord* drawing) {
  TableRecord* t = DrawingGetTable(drawing, "_BrushStyles_");
  Styles s{BrushStyleGetID(t, "SOLID"), 0, 0};
  if (!s.solid) s.solid = BrushStyleNew(t, "SOLID", 0);
  s.vector = BrushStyleNew(t, "CROSSES", MODLX_BRUSHSTYLE_VECTOR);
  BrushStyleAddPattern(t, s.vector, BrushPatternNew(0, 0, 0, 0, 1, 0, nullptr));
  s.bitmap = BrushStyleNew(t, "PICTURE", MODLX_BRUSHSTYLE_BITMAP);
  return s;
}

GraphicRecord* Kind(AppRecord* app, GraphicRecord* parent, const char* kind, const std::vector<Point>& points) {
  GraphicRecord* g = dxfwrite::Poly(app, nullptr, points);
  GraphicSetRegenMethod(g, RegenMethodFromName(app, kind));
  GraphicAdd(parent, g);
  return g;
}
void SetReal(AppRecord* app, GraphicRecord* g, int offset, double v) {
  const int32_t m = GraphicGetRegenMethod(g);
  RegenMethodSetProperty(app, m, g, RegenMethodGetBaseID(app, m) + offset, VT_R8, &v);
}
void SetShort(AppRecord* app, GraphicRecord* g, int offset, uint16_t v) {
  const int32_t m = GraphicGetRegenMethod(g);
  RegenMethodSetProperty(app, m, g, RegenMethodGetBaseID(app, m) + offset, VT_UI2, &v);
}
void SetData(GraphicRecord* g, const std::string& text) {
  void* data = MODLXNewEx(static_cast<int32_t>(text.size()) + 1);
  std::memcpy(data, text.c_str(), text.size() + 1);
  if (void* old = GraphicSetKindData(g, data, static_cast<int32_t>(text.size()) + 1)) MODLXDisposeEx(old);
}

void BuildDrawing(AppRecord* app, DrawingRecord* drawing) {
  GraphicRecord* root = DrawingGetRootGraphic(drawing);
  const Styles styles = MakeStyles(drawing);
  const uint16_t walls = LayerNew(drawing, "WALLS", 1, 0, 0, 0x00FF0000, 0, 0);
  // A double line with a child of its own.
  GraphicRecord* dline = Kind(app, root, "QVW25DblLine", {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}});
  SetReal(app, dline, 1, 0.5);
  SetShort(app, dline, 2, 1);
  SetShort(app, dline, 3, 1);
  GraphicSetInfoString(dline, "walls");
  GraphicSetLayer(dline, static_cast<int16_t>(walls));
  GraphicSetPenColor(dline, 0x00336699);
  dxfwrite::Poly(app, dline, {{2, 1, 0}, {3, 1, 0}});
  // A curve of each type.
  for (uint16_t type : {0, 1}) {
    GraphicRecord* curve = Kind(app, root, "QVW30CURVE", {{0, 10, 0}, {2, 14, 0}, {4, 10, 0}, {6, 14, 0}});
    SetShort(app, curve, 1, 8);
    SetShort(app, curve, 3, type);
  }
  GraphicRecord* point = Kind(app, root, "QVW30POINT", {{1, 2, 0}});
  SetShort(app, point, 1, 3);
  SetReal(app, point, 2, 0.75);
  // Leaders with a two-line text and without one.
  GraphicRecord* leader = Kind(app, root, "QVW25DimLead", {{20, 0, 0}, {22, 3, 0}, {25, 3, 0}});
  SetData(leader, "first line\r\nsecond line");
  Kind(app, root, "QVW25DimLead", {{20, 10, 0}, {22, 13, 0}});
  // A group with a multi-line info string.
  GraphicRecord* group = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  dxfwrite::Poly(app, group, {{30, 0, 0}, {31, 1, 0}});
  dxfwrite::Poly(app, group, {{30, 1, 0}, {31, 0, 0}});
  GraphicSetInfoString(group, "a group\r\nof two lines");
  GraphicAdd(root, group);
  // Hatches of the three style kinds.
  int n = 0;
  for (int16_t style : {styles.solid, styles.vector, styles.bitmap}) {
    const double x = 40 + 10 * n++;
    GraphicRecord* g = dxfwrite::Poly(app, root, {{x, 0, 0}, {x + 5, 0, 0}, {x + 5, 5, 0}, {x, 5, 0}, {x, 0, 0}});
    GraphicSetClosed(g, 1);
    GraphicSetBrushStyle(g, style);
    GraphicSetBrushColor(g, 4);
    GraphicSetBrushWinding(g, 1);
    if (style == styles.solid) GraphicSetPenWidth(g, 0.25);  // a wide filled outline stays one
    if (style == styles.vector) {
      GraphicSetBrushScale(g, 2);
      GraphicSetBrushAngle(g, 0.5);
    }
  }
  // A boxed and a struck text.
  GraphicRecord* boxed = dxfwrite::Text(app, root, 0, 30, 0, 2, "boxed");
  GraphicSetTextStyle(boxed, TEXT_STYLE_BOXED);
  GraphicSetTextFont(boxed, "Liberation Serif");
  GraphicRecord* struck = dxfwrite::Text(app, root, 0, 40, 0, 2, "struck");
  GraphicSetTextStyle(struck, TEXT_STYLE_STRIKEOUT);
  // The five dimension kinds, each with changed properties and arrows; the
  // linear and the radial one with a text moved from its place.
  struct Dim {
    const char* kind;
    std::vector<Point> points;
  } dims[] = {{"QVW25DimLin", {{-3, 50, 0}, {0, 50, 0}, {10, 50, 0}, {10, 53, 0}, {5, 53, 0}, {7, 57, 0}}},
              {"QVW25DimAng", {{60, 60, 0}, {70, 60, 0}, {60, 70, 0}, {67, 67, 0}, {68, 68, 0}, {68, 68, 0}}},
              {"QVW25DimDia", {{80, 60, 0}, {85, 60, 0}, {88, 60, 0}, {88, 60, 0}, {88, 60, 0}}},
              {"QVW25DimRad", {{100, 60, 0}, {104, 60, 0}, {107, 60, 0}, {107, 60, 0}, {110, 63, 0}}},
              {"QVW25DimDat", {{120, 60, 0}, {120, 65, 0}, {125, 65, 0}}}};
  n = 0;
  for (const Dim& d : dims) {
    GraphicRecord* g = Kind(app, root, d.kind, d.points);
    SetReal(app, g, 13, 2.0 + n);
    SetShort(app, g, 4, 12);
    if (n % 2) SetShort(app, g, 5, static_cast<uint16_t>(n));
    SetReal(app, g, 31, 0.25);
    SetShort(app, g, 20, 1);
    if (n == 0) SetData(g, "12.5 mm");
    ++n;
  }
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(root, &it, 0, -1); g; g = GraphicNext(root, &it, 0, -1))
    if (GraphicGetRegenMethod(g)) RegenMethodRegen(app, GraphicGetRegenMethod(g), g);
}

bool KindsInstalled(AppRecord* app) {
  for (const char* k : {"QVW25DblLine", "QVW30CURVE", "QVW30POINT", "QVW25DimLead"})
    if (!RegenMethodFromName(app, k)) return false;
  return true;
}

// The drawing of every kind built and saved; false when a kind is missing
// or the save fails.
bool SaveBuiltDrawing(dxfwrite::Saving& first) {
  if (!KindsInstalled(first.app)) return false;
  BuildDrawing(first.app, first.drawing);
  return first.Save() == 0;
}

TEST(DxfParametricRoundTrip, KindsHatchesAndTextsComeBack) {
  dxfwrite::Saving first;
  ASSERT_TRUE(SaveBuiltDrawing(first));
  const std::string before = DumpDrawing(first.app, first.drawing);

  dxftest::Drawing back;
  MakeStyles(back.drawing);
  ASSERT_GT(DXFREAD(first.path.c_str(), nullptr, back.Root(), back.drawing, back.app, 0, 0), 0);
  const std::string after = DumpDrawing(back.app, back.drawing);
  EXPECT_EQ(after, before);

  // Saving what was read gives the same file, and so does saving again.
  const std::string second = back.dir + "/second.dxf", third = back.dir + "/third.dxf";
  ASSERT_EQ(DXFWRITE(second.c_str(), nullptr, nullptr, back.drawing, back.app, 1), 0);
  dxftest::Drawing again;
  MakeStyles(again.drawing);
  ASSERT_GT(DXFREAD(second.c_str(), nullptr, again.Root(), again.drawing, again.app, 0, 0), 0);
  ASSERT_EQ(DXFWRITE(third.c_str(), nullptr, nullptr, again.drawing, again.app, 1), 0);
  EXPECT_EQ(dxfwrite::ReadAll(second), dxfwrite::ReadAll(third));

  // The independent library reads every entity's extended data, kind first.
  if (!dxfwrite::OracleAvailable()) GTEST_SKIP() << "python3-ezdxf is missing";
  const std::string out = dxftest::Command(std::string("/usr/bin/python3 ") + QV_TEST_SOURCE_DIR +
                                           "/written_files.py xdata '" + first.path + "' 2>&1");
  std::istringstream in(out);
  std::vector<std::string> kinds;
  for (std::string line; std::getline(in, line);) {
    EXPECT_NE(line.compare(0, 6, "error "), 0) << line;
    const size_t at = line.find("| 1000 ");
    ASSERT_NE(at, std::string::npos) << "extended data on " << line;
    kinds.push_back(line.substr(0, line.find(' ')) + " " +
                    line.substr(at + 7, line.find(' ', at + 7) - at - 7));
  }
  const std::vector<std::string> want = {
      "INSERT QVW25DblLine", "INSERT QVW30CURVE", "INSERT QVW30CURVE", "POINT QVW30POINT",
      "INSERT QVW25DimLead", "INSERT QVW25DimLead", "INSERT ACAD_QVW25GROUP", "POLYLINE QVW25Brush",
      "POLYLINE QVW25Brush", "POLYLINE QVW25Brush", "TEXT QVW40_TEXT", "POLYLINE QVW40_SKIP",
      "TEXT QVW40_TEXT", "POLYLINE QVW40_SKIP", "DIMENSION DSTYLE", "DIMENSION DSTYLE",
      "DIMENSION DSTYLE", "DIMENSION DSTYLE", "DIMENSION DSTYLE"};
  EXPECT_EQ(kinds, want);
}

}  // namespace

namespace {

// A graphic of the brush kind: its outline carries the brush, and the
// insertion of its pattern block the style's name.  A drawing that knows
// the style fills the outline again; one that does not groups the outline
// with the pattern lines.
TEST(DxfParametricRoundTrip, HatchKindPatternLines) {
  dxfwrite::Saving s;
  const int32_t brush = RegenMethodFromName(s.app, "QVW25Brush");
  ASSERT_NE(brush, 0);
  const Styles styles = MakeStyles(s.drawing);
  GraphicRecord* g = dxfwrite::Poly(s.app, nullptr, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}});
  GraphicSetClosed(g, 1);
  GraphicSetBrushStyle(g, styles.vector);
  GraphicSetRegenMethod(g, brush);
  GraphicAdd(s.Root(), g);
  RegenMethodRegen(s.app, brush, g);
  ASSERT_EQ(s.Save(), 0);
  const auto inserts = dxfwrite::EntitiesOfType(s.Written(), "INSERT");
  ASSERT_EQ(inserts.size(), 1u);
  std::vector<std::string> texts;
  for (const auto& group : inserts[0])
    if (group.first == 1000) texts.push_back(group.second);
  EXPECT_EQ(texts, (std::vector<std::string>{"QVW25Brush", "CROSSES"}));
  {
    dxftest::Drawing known;
    MakeStyles(known.drawing);
    ASSERT_GT(DXFREAD(s.path.c_str(), nullptr, known.Root(), known.drawing, known.app, 0, 0), 0);
    std::vector<GraphicRecord*> made;
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicFirst(known.Root(), &it, 0, -1); c; c = GraphicNext(known.Root(), &it, 0, -1))
      made.push_back(c);
    ASSERT_EQ(made.size(), 1u) << "the pattern's insertion adds nothing";
    char name[32] = "";
    BrushStyleGetName(DrawingGetTable(known.drawing, "_BrushStyles_"), GraphicGetBrushStyle(made[0]), name, 32);
    EXPECT_STREQ(name, "CROSSES");
  }
  dxftest::Drawing unknown;
  ASSERT_GT(DXFREAD(s.path.c_str(), nullptr, unknown.Root(), unknown.drawing, unknown.app, 0, 0), 0);
  uintptr_t it = 0;
  GraphicRecord* group = GraphicFirst(unknown.Root(), &it, 0, -1);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(GraphicNext(unknown.Root(), &it, 0, -1), nullptr);
  char info[64] = "";
  GraphicGetInfoString(group, info, sizeof info, nullptr);
  EXPECT_STREQ(info, "Hatched entity");
  EXPECT_EQ(GraphicCount(group, 0, -1), 2);
}

}  // namespace

namespace {

// Every graphic below `g` that carries a kind.
int KindedGraphics(GraphicRecord* g) {
  int n = 0;
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(g, &it, 0, -1); c; c = GraphicNext(g, &it, 0, -1))
    n += (GraphicGetRegenMethod(c) ? 1 : 0) + KindedGraphics(c);
  return n;
}

// An application that lacks the kinds a file names reads it all the same:
// an insertion that stands for a graphic of a missing kind adds nothing
// (its block is the kind's own drawing, not the user's), a point arrives
// as a plain point and a dimension keeps its definition points, both
// without a kind.
TEST(DxfParametricRoundTrip, MissingKindsGivePlainGraphics) {
  dxfwrite::Saving first;
  ASSERT_TRUE(SaveBuiltDrawing(first));
  const int32_t written = GraphicCount(first.Root(), 0, -1);

  dxftest::Drawing back;
  MakeStyles(back.drawing);
  // The kinds go out of the application's table by name; their records stay
  // where the application frees them.
  TableRecord* methods = AppGetTable(back.app, "_RegenMethods_");
  ASSERT_NE(methods, nullptr);
  const char* hidden[] = {"QVW25DblLine", "QVW30CURVE",  "QVW30POINT",  "QVW25DimLead", "QVW25DimLin",
                          "QVW25DimAng",  "QVW25DimDia", "QVW25DimRad", "QVW25DimDat"};
  int n = 0;
  for (const char* kind : hidden) {
    const int32_t id = RegenMethodFromName(back.app, kind);
    ASSERT_NE(id, 0) << kind;
    TableEntrySetName(methods, static_cast<uint16_t>(id), ("hidden kind " + std::to_string(n++)).c_str());
    ASSERT_EQ(RegenMethodFromName(back.app, kind), 0) << kind;
  }
  ASSERT_GT(DXFREAD(first.path.c_str(), nullptr, back.Root(), back.drawing, back.app, 0, 0), 0);
  // The double line, the two curves and the two leaders are left out.
  EXPECT_EQ(GraphicCount(back.Root(), 0, -1), written - 5);
  // Only the hatches keep their (installed) brush kind; the dimensions come
  // last, with their definition points.
  int brushes = 0;
  const int32_t brush = RegenMethodFromName(back.app, "QVW25Brush");
  std::vector<int32_t> points;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(back.Root(), &it, 0, -1); g; g = GraphicNext(back.Root(), &it, 0, -1)) {
    const int32_t m = GraphicGetRegenMethod(g);
    EXPECT_TRUE(m == 0 || (m == brush && GraphicGetKind(g) != GRAPHIC_KIND_TEXT)) << m;
    brushes += m == brush && m != 0;
    if (GraphicGetKind(g) == GRAPHIC_KIND_VERTEX) points.push_back(GraphicVertexCount(g, 0, -1));
  }
  ASSERT_GE(points.size(), 5u);
  EXPECT_EQ(std::vector<int32_t>(points.end() - 5, points.end()), (std::vector<int32_t>{6, 6, 5, 5, 3}));
  EXPECT_EQ(KindedGraphics(back.Root()), brushes);
}

}  // namespace
