// The builders as tables: walls cut by their openings, doors and windows
// placed in their walls, symbols, outlines with their fills, texts,
// dimensions and both stairs, from records made here.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "rmstr_test_support.h"

namespace {

using namespace rmstr;
using rm3test::Drawing;

// "x,y" per vertex, "¹" after a vertex with a flag word.
std::string Vertices(const CPolyLine3D& p) {
  std::string out;
  char buf[64];
  for (int i = 0; i < p.VertexCount(); ++i) {
    const CVertex3D* v = p.Vertex(i);
    // Turning by M_PI / 2 leaves residues near 6e-17 where a 0 is meant. They are set to a plain 0
    // here, which also removes a minus sign before zero, as the results are compared as text.
    // Larger values need no such care, since %g keeps six significant digits.
    auto tidy = [](double x) { return std::fabs(x) < 1e-9 ? 0.0 : x; };
    std::snprintf(buf, sizeof buf, "%s(%g,%g)%s", out.empty() ? "" : " ", tidy(v->x), tidy(v->y), v->flag ? "'" : "");
    out += buf;
  }
  return out;
}

// The image of (x, y) under a matrix of row vectors.
std::pair<double, double> Apply(const Matrix* m, double x, double y) {
  // A null matrix stands for the identity, as some groups carry none.
  if (!m) return {x, y};
  // With row vectors the move sits in row 3: x' = x * m00 + y * m10 + m30.
  return {x * MatrixGetElement(m, 0, 0) + y * MatrixGetElement(m, 1, 0) + MatrixGetElement(m, 3, 0),
          x * MatrixGetElement(m, 0, 1) + y * MatrixGetElement(m, 1, 1) + MatrixGetElement(m, 3, 1)};
}

// The tests put records into the reader's build list by hand and call one builder at a time, so no
// plan file is parsed. The helpers give plain records that a test then changes where its case
// needs it.
class PlanBuilders : public ::testing::Test {
 protected:
  // Must stay declared before the reader, which is made from it: members are initialised in order
  // of declaration and destroyed in reverse.
  Drawing d;
  std::unique_ptr<PlanReader> reader = rm3test::MakeReader(d, "", -1);

  // A wall along the x axis, 500 long and 10 thick. The corners run start, end, end across, start
  // across, and must agree with the thickness when a test changes either. The default id 1 is also
  // the default wall of Opening().
  static std::unique_ptr<PlanWallRecord> Wall(int32_t id = 1) {
    auto w = std::make_unique<PlanWallRecord>();
    w->type = 1;
    w->id = id;
    w->style.thickness = 10;
    w->style.fill = 6;
    w->side = 1;
    w->corners[0] = {0, 0};
    w->corners[1] = {500, 0};
    w->corners[2] = {500, 10};
    w->corners[3] = {0, 10};
    return w;
  }
  // Type 2 is a door and 3 a window. The position is where the opening starts, measured along the
  // wall, so position 100 and width 80 take out 100 to 180.
  static std::unique_ptr<PlanOpeningRecord> Opening(uint8_t type, double position, double width, int32_t wall = 1) {
    auto o = std::make_unique<PlanOpeningRecord>();
    o->type = type;
    o->position = position;
    o->style.width = width;
    o->wall_id = wall;
    o->style.name = type == 2 ? "Door" : "Window";
    return o;
  }
  // A symbol w wide and depth deep, with as many diagonal lines as children. The count field is
  // set to match the list; a test that wants them to differ changes it afterwards.
  static std::unique_ptr<PlanSymbolRecord> Symbol(double w, double depth, int children = 0) {
    auto s = std::make_unique<PlanSymbolRecord>();
    s->type = 5;
    s->p2 = {w, 0};
    s->p3 = {0, depth};
    s->style.name = "Sym";
    for (int i = 0; i < children; ++i) {
      auto line = std::make_unique<PlanPolylineRecord>();
      line->type = 11;
      line->points = {{0, 0}, {w, depth}};
      s->children.Append(std::move(line));
    }
    s->child_count = static_cast<int16_t>(children);
    return s;
  }
};

TEST_F(PlanBuilders, WallsCutByTheirOpenings) {
  // Each piece of wall left standing gives five vertices, the last equal to the first, and only
  // its first vertex carries the flag. A door at 100 of width 80 leaves 0 to 100 and 180 to 500,
  // so ten vertices.
  const struct {
    const char* what;
    std::vector<std::pair<double, double>> openings;  // position, width (wall 1)
    const char* vertices;
  } cases[] = {
      {"no opening: one piece, its start edge drawn", {}, "(0,0)' (500,0) (500,10) (0,10) (0,0)"},
      {"a door in the middle", {{100, 80}},
       "(0,0)' (100,0) (100,10) (0,10) (0,0) (180,0)' (500,0) (500,10) (180,10) (180,0)"},
      {"covered whole", {{0, 500}}, ""},
      {"two openings", {{100, 80}, {300, 50}},
       "(0,0)' (100,0) (100,10) (0,10) (0,0) (180,0)' (300,0) (300,10) (180,10) (180,0) "
       "(350,0)' (500,0) (500,10) (350,10) (350,0)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reader->BuildList().Clear();
    auto wall = Wall();
    // The reference is taken before the move. Only ownership passes to the list; the record stays
    // at its address until the list is cleared.
    const PlanWallRecord& w = *wall;
    reader->BuildList().Append(std::move(wall));
    for (const auto& [position, width] : c.openings) {
      reader->BuildList().Append(Opening(2, position, width));
      // An opening is followed in the list by its symbol, the order in which BuildOpening expects
      // the two.
      reader->BuildList().Append(Symbol(width, 10));
    }
    // Another wall's opening cuts nothing here.
    reader->BuildList().Append(Opening(3, 0, 400, 2));
    std::unique_ptr<CPolyLine3D> p(BuildWall(*reader, w));
    // The wall covered whole still gives a polyline object, only without vertices, so the two
    // checks below hold for it too.
    EXPECT_EQ(Vertices(*p), c.vertices);
    EXPECT_EQ(p->m_closed, 1);
    EXPECT_EQ(p->m_pen_width, 0.01);
  }
}

TEST_F(PlanBuilders, WallColoursStylesAndDirection) {
  auto wall = Wall();
  wall->style.colour = 12;
  wall->style.line_style = 1;
  wall->style.fill = 7;
  // Origin (100, 50), running up: the wall's x is the world's y.
  wall->x0 = 100;
  wall->y0 = 50;
  wall->angle = M_PI / 2;
  // The corners are world coordinates and have to fit the origin and angle above. After a quarter
  // turn the wall's length runs along +y and its thickness along -x, hence 90 for the far side.
  wall->corners[0] = {100, 50};
  wall->corners[1] = {100, 550};
  wall->corners[2] = {90, 550};
  wall->corners[3] = {90, 50};
  const PlanWallRecord& w = *wall;
  reader->BuildList().Append(std::move(wall));
  reader->BuildList().Append(Opening(2, 100, 80));
  std::unique_ptr<CPolyLine3D> p(BuildWall(*reader, w));
  // The door's 100 to 180 is measured from the wall's origin at y = 50, so the cuts fall at 150
  // and 230.
  EXPECT_EQ(Vertices(*p),
            "(100,50)' (100,150) (90,150) (90,50) (100,50) (100,230)' (100,550) (90,550) (90,230) (100,230)");
  EXPECT_EQ(p->m_pen_color, 0x0000FF);
  EXPECT_EQ(p->m_brush_color, 0x0000FF);
  EXPECT_STREQ(p->m_line_style, "DASHED");
  EXPECT_STREQ(p->m_brush_style, "SOLID");
  // Indexes beyond the tables.
  auto odd = Wall();
  // Each index is past its table and has its own fallback: colour -2, a continuous line and an
  // empty brush name.
  odd->style.colour = 16;
  odd->style.line_style = 6;
  odd->style.fill = 12;
  std::unique_ptr<CPolyLine3D> q(BuildWall(*reader, *odd));
  EXPECT_EQ(q->m_pen_color, -2);
  EXPECT_STREQ(q->m_line_style, "CONTINUOUS");
  EXPECT_STREQ(q->m_brush_style, "");
  // A wall kept from an earlier level is not cut.
  auto earlier = Wall();
  earlier->other_level = 1;
  std::unique_ptr<CPolyLine3D> e(BuildWall(*reader, *earlier));
  // The door of wall 1 is still in the build list and this wall has id 1 as well, so a cut would
  // give ten vertices. Five show that other_level alone kept it whole.
  EXPECT_EQ(e->VertexCount(), 5);
}

TEST_F(PlanBuilders, DoorsAndWindowsPlacedInTheirWalls) {
  // Along the wall the symbol is scaled by width / symbol_w, so 100 / 50 = 2. Across it, windows
  // and fitted doors are scaled by thickness / symbol_d, so 10 / 80 = 0.125, while other doors
  // keep 1 and move by half the thickness. A symbol size of 1e-7 or less counts as zero and leaves
  // the scale at 1.
  const struct {
    const char* what;
    uint8_t type;
    double width, symbol_w, symbol_d, thickness;
    // Side 0 negates the across direction. In mirror, bit 1 flips along the wall and adds the
    // width, so that the symbol covers its opening again, and bit 2 flips across. In the last row
    // the flip and side 0 cancel in the scale, 10 / 40 = 0.25, but leave a move of -10.
    uint8_t side, depth_fit, mirror;
    double m00, m11, m30, m31;
  } cases[] = {
      {"window scaled to width and thickness", 3, 100, 50, 5, 10, 1, 0, 0, 2, 2, 0, 0},
      {"window, side 0: mirrored across", 3, 100, 100, 5, 10, 0, 0, 0, 1, -2, 0, 0},
      {"window of zero depth", 3, 100, 100, 0, 10, 1, 0, 0, 1, 1, 0, 0},
      {"window 1e-7 wide keeps x", 3, 100, 1e-7, 5, 10, 1, 0, 0, 1, 2, 0, 0},
      {"window 2e-7 wide scales", 3, 1e-6, 2e-7, 5, 10, 1, 0, 0, 5, 2, 0, 0},
      {"window 1e-7 deep keeps y", 3, 100, 100, 1e-7, 10, 1, 0, 0, 1, 1, 0, 0},
      {"door moved half the wall across", 2, 80, 80, 80, 10, 1, 0, 0, 1, 1, 0, 5},
      {"door, side 0", 2, 80, 80, 80, 10, 0, 0, 0, 1, -1, 0, -5},
      {"door fitted to the depth", 2, 80, 80, 80, 10, 1, 1, 0, 1, 0.125, 0, 0},
      {"door fitted, side 0", 2, 80, 80, 80, 10, 0, 1, 0, 1, -0.125, 0, 0},
      {"door fitted, no depth", 2, 80, 80, 0, 10, 1, 1, 0, 1, 1, 0, 0},
      {"door mirrored along: moved back over the opening", 2, 90, 90, 80, 10, 1, 0, 1, -1, 1, 90, 5},
      {"door flipped across", 2, 90, 90, 80, 10, 1, 0, 2, 1, -1, 0, 5},
      {"door mirrored both ways", 2, 90, 90, 80, 10, 1, 0, 3, -1, -1, 90, 5},
      {"mirror code 4: neither", 2, 90, 90, 80, 10, 1, 0, 4, 1, 1, 0, 5},
      {"mirrored and scaled", 2, 160, 80, 80, 10, 1, 0, 1, -2, 1, 160, 5},
      {"mirrored, fitted, side 0", 2, 80, 80, 40, 10, 0, 1, 2, 1, 0.25, 0, -10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reader->BuildList().Clear();
    auto wall = Wall();
    wall->style.thickness = c.thickness;
    wall->side = c.side;
    reader->BuildList().Append(std::move(wall));
    auto opening = Opening(c.type, 0, c.width);
    opening->style.depth_fit = c.depth_fit;
    opening->style.mirror = c.mirror;
    const PlanOpeningRecord& o = *opening;
    reader->BuildList().Append(std::move(opening));
    reader->BuildList().Append(Symbol(c.symbol_w, c.symbol_d, 1));
    // The list holds the wall at 0, the opening at 1 and the symbol at 2. The cursor must point at
    // the symbol when the builder is called, and it is left one past it.
    reader->BuildList().cursor = 2;
    std::unique_ptr<CGroup3D> g(BuildOpening(*reader, reader->BuildList(), o));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(reader->BuildList().cursor, 3u);
    const Matrix* m = g->GetMatrix();
    ASSERT_NE(m, nullptr);
    EXPECT_NEAR(MatrixGetElement(m, 0, 0), c.m00, 1e-9);
    EXPECT_NEAR(MatrixGetElement(m, 1, 1), c.m11, 1e-9);
    EXPECT_NEAR(MatrixGetElement(m, 3, 0), c.m30, 1e-9);
    EXPECT_NEAR(MatrixGetElement(m, 3, 1), c.m31, 1e-9);
    EXPECT_STREQ(g->m_info, c.type == 2 ? "Door" : "Window");
    ASSERT_EQ(g->m_members.GetSize(), 1);
    // The symbol's children take their layer from the type of the opening, not the "Symbols" layer
    // they get when a symbol is built by itself.
    EXPECT_STREQ(g->m_members.Object(0)->GetAttributes()->m_layer, c.type == 2 ? "Doors" : "Windows");
  }
}

TEST_F(PlanBuilders, OpeningsAlongTurnedWallsAndWithoutWalls) {
  auto wall = Wall();
  wall->x0 = 10;
  wall->y0 = 20;
  reader->BuildList().Append(std::move(wall));
  auto door = Opening(2, 100, 80);
  // The turn is given on the opening itself; the wall's own angle is left as Wall() made it.
  door->style.angle = M_PI / 2;
  const PlanOpeningRecord& o = *door;
  reader->BuildList().Append(std::move(door));
  reader->BuildList().Append(Symbol(80, 80, 1));
  reader->BuildList().cursor = 2;
  std::unique_ptr<CGroup3D> g(BuildOpening(*reader, reader->BuildList(), o));
  // (0, 0): half the wall across (0, 5), along to 100, turned, moved.
  const auto [x, y] = Apply(g->GetMatrix(), 0, 0);
  // Step by step: (0, 0) goes to (0, 5), then (100, 5), turned a quarter (-5, 100), and moved by
  // the wall's origin (10, 20) to (5, 120).
  EXPECT_NEAR(x, 5, 1e-9);
  EXPECT_NEAR(y, 120, 1e-9);

  // Wall id 0, and a wall that is not there: the symbol as drawn, its name.
  for (int32_t id : {0, 7}) {
    SCOPED_TRACE(id);
    auto lone = Opening(3, 100, 80, id);
    const PlanOpeningRecord& l = *lone;
    reader->BuildList().Append(std::move(lone));
    reader->BuildList().Append(Symbol(80, 80, 2));
    // The list is not cleared between passes, so the symbol's index is taken from the size: it is
    // the entry added last.
    reader->BuildList().cursor = reader->BuildList().Size() - 1;
    std::unique_ptr<CGroup3D> s(BuildOpening(*reader, reader->BuildList(), l));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetMatrix(), nullptr);
    // Without a wall the group is named after the symbol, not after the opening, and has no matrix
    // to place it.
    EXPECT_STREQ(s->m_info, "Sym");
    EXPECT_EQ(s->m_members.GetSize(), 2);
  }
}

TEST_F(PlanBuilders, SymbolsTheirChildLayersAndShortChildLists) {
  auto symbol = Symbol(10, 10, 2);
  symbol->child_count = 5;  // fewer buildable children than the count
  // The last argument is the type of the opening the symbol belongs to, and it selects the
  // children's layer: -1 gives "Symbols", and 3 further down gives "Windows". The number built is
  // the smaller of child_count and the list's length, here 2 although the count says 5.
  std::unique_ptr<CGroup3D> g(BuildSymbol(*reader, *symbol, -1));
  ASSERT_EQ(g->m_members.GetSize(), 2);
  EXPECT_STREQ(g->m_members.Object(0)->GetAttributes()->m_layer, "Symbols");
  EXPECT_STREQ(g->m_info, "Sym");
  EXPECT_STREQ(g->m_line_style, "CONTINUOUS");
  EXPECT_EQ(g->GetMatrix(), nullptr);
  auto two = Symbol(10, 10, 2);
  two->child_count = 1;  // the count limits the children built
  std::unique_ptr<CGroup3D> h(BuildSymbol(*reader, *two, 3));
  ASSERT_EQ(h->m_members.GetSize(), 1);
  EXPECT_STREQ(h->m_members.Object(0)->GetAttributes()->m_layer, "Windows");
}

TEST_F(PlanBuilders, PolylinesAndTheirFills) {
  // Once a closed outline gets a brush, the palette colour goes to the brush and the pen becomes
  // 0. Without a brush the pen keeps the palette colour and the brush colour is -2. Walls differ:
  // there the pen and the brush share the colour.
  const struct {
    const char* what;
    uint8_t type, colour, fill, line_style, closed;
    int32_t pen;
    const char* brush;
    int32_t brush_colour;
    const char* line;
  } cases[] = {
      {"open line", 11, 12, 0, 1, 0, 0x0000FF, "", -2, "DASHED"},
      {"closed area, cross hatch", 10, 9, 4, 0, 1, 0, "WH_CROSS", 0xFF0000, "CONTINUOUS"},
      {"closed, pattern 6: no fill", 10, 9, 6, 2, 1, 0xFF0000, "", -2, "DOT"},
      {"closed floor, solid", 4, 14, 7, 3, 1, 0, "SOLID", 0x00FFFF, "DASHDOT"},
      {"closed, pattern 11", 4, 1, 11, 4, 1, 0, "SOLID", 0x800000, "DIVIDE"},
      {"closed, pattern beyond the table", 6, 2, 12, 5, 1, 0x008000, "", -2, "CONTINUOUS"},
      {"open with a pattern: no fill", 9, 7, 0, 0, 0, 0x808080, "", -2, "CONTINUOUS"},
      {"colour beyond the palette", 11, 16, 0, 9, 0, -2, "", -2, "CONTINUOUS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlanPolylineRecord r;
    r.type = c.type;
    // Filled by position, so the order must follow the style's members: colour, fill, line style,
    // closed.
    r.style = {c.colour, c.fill, c.line_style, c.closed};
    r.points = {{1, 2}, {3, 4}, {5, 6}};
    std::unique_ptr<CPolyLine3D> p(BuildPlanPolyline(*reader, r));
    // Closing is told by m_closed alone. Unlike a wall piece, the outline does not repeat its
    // first point, and no vertex carries a flag.
    EXPECT_EQ(Vertices(*p), "(1,2) (3,4) (5,6)");
    EXPECT_EQ(p->m_closed, c.closed);
    EXPECT_EQ(p->m_pen_color, c.pen);
    EXPECT_STREQ(p->m_brush_style, c.brush);
    EXPECT_EQ(p->m_brush_color, c.brush_colour);
    EXPECT_STREQ(p->m_line_style, c.line);
    EXPECT_EQ(p->m_pen_width, 0.01);
  }
}

TEST_F(PlanBuilders, Texts) {
  PlanTextRecord r;
  r.type = 12;
  r.text = "Living room";
  r.font = "Arial";
  r.style.colour = 4;
  r.style.height = 12.5;
  r.x = 10;
  r.y = 20;
  r.angle = 0.5;
  std::unique_ptr<CText3D> t(BuildText(*reader, r));
  EXPECT_STREQ(t->m_text, "Living room");
  EXPECT_STREQ(t->m_font, "Arial");
  EXPECT_EQ(t->m_pen_color, 0x000080);
  EXPECT_EQ(t->m_height, 12.5);
  EXPECT_EQ(t->m_angle, 0.5);
  EXPECT_EQ(t->m_insertion.x, 10);
  EXPECT_EQ(t->m_insertion.y, 20);
  // The justification and the text mode come from the builder, as nothing set in the record above
  // gives them.
  EXPECT_EQ(t->m_justification, 8);
  EXPECT_EQ(t->m_text_mode, 2);
  EXPECT_STREQ(t->m_line_style, "CONTINUOUS");
}

TEST_F(PlanBuilders, DimensionsFontsStyleBitsAndEndMarks) {
  // The first three faces are fixed and the table below relies on their order. What follows them
  // may differ between machines, so only a minimum size is asked for.
  ASSERT_GE(reader->Fonts().size(), 3u);
  EXPECT_EQ(reader->Fonts()[0], "Roman");
  EXPECT_EQ(reader->Fonts()[1], "Modern");
  EXPECT_EQ(reader->Fonts()[2], "Script");
  // The three style bytes count as on when they are not zero, and add 0x001, 0x002 and 0x100; 5,
  // 5, 5 therefore gives 0x103. End code 2 gives mark 7 and 3 gives mark 8, while the other codes
  // here, 255 included, give 10.
  const struct {
    uint8_t font, a, b, c, end;
    std::string face;
    int16_t style, mark;
  } cases[] = {
      {0, 0, 0, 0, 0, "Roman", 0, 10},        {1, 1, 0, 0, 1, "Modern", 0x001, 10},
      {2, 0, 1, 0, 2, "Script", 0x002, 7},     {255, 0, 0, 1, 3, "Roman", 0x100, 8},
      {0, 5, 5, 5, 4, "Roman", 0x103, 10},     {0, 0, 0, 0, 255, "Roman", 0, 10},
  };
  for (const auto& c : cases) {
    // The end code differs in every row, so it is enough to name the failing one.
    SCOPED_TRACE(static_cast<int>(c.end));
    PlanDimensionRecord r;
    r.type = 13;
    r.x2 = 100;
    r.y2 = 0;
    r.style = {12, 1, c.end, c.a, c.b, c.c, 9.0, c.font};
    std::unique_ptr<CDimension3D> dim(BuildDimension(*reader, r));
    EXPECT_STREQ(dim->m_font, c.face.c_str());
    EXPECT_EQ(dim->m_text_style, c.style);
    EXPECT_EQ(dim->m_arrow_block, c.mark);
    EXPECT_EQ(dim->m_type, 1);
    EXPECT_EQ(dim->m_angular_units, 1);
    EXPECT_EQ(dim->m_text_height, 9.0);
    // The third point lies half way between the two ends: with the first end left at its default
    // and the second at (100, 0), that is (50, 0).
    EXPECT_EQ(dim->m_third.x, 50);
    EXPECT_EQ(dim->m_third.y, 0);
    EXPECT_EQ(dim->m_second.x, 100);
    EXPECT_EQ(dim->m_pen_color, 0x0000FF);
    EXPECT_STREQ(dim->m_line_style, "DASHED");
    EXPECT_EQ(dim->m_pen_width, 0.01);
  }
  // A font beyond the screen's faces: the first.
  PlanDimensionRecord r;
  // The size of the list is the first index past its end. The field is one byte, so with more than
  // 255 faces no such index can be stored, and the check below is left out.
  r.style.font = static_cast<uint8_t>(std::min<size_t>(reader->Fonts().size(), 255));
  std::unique_ptr<CDimension3D> dim(BuildDimension(*reader, r));
  if (reader->Fonts().size() <= 255) {
    EXPECT_STREQ(dim->m_font, "Roman");
  }
}

TEST(PlanFonts, NamesAreUniqueIgnoringCase) {
  // The builder adds to the names already present. "modern" keeps its place and spelling and stops
  // "Modern" from being added, so "Roman" and "Script" follow directly at 2 and 3.
  std::vector<std::string> fonts = {"modern", "Courier"};
  BuildFontList(fonts);
  ASSERT_GE(fonts.size(), 4u);
  EXPECT_EQ(fonts[0], "modern");
  EXPECT_EQ(fonts[2], "Roman");
  EXPECT_EQ(fonts[3], "Script");
  for (size_t i = 0; i < fonts.size(); ++i)
    for (size_t j = i + 1; j < fonts.size(); ++j) EXPECT_NE(strcasecmp(fonts[i].c_str(), fonts[j].c_str()), 0);
}

TEST_F(PlanBuilders, StraightStairs) {
  PlanStraightStairRecord r;
  r.type = 7;
  r.style.name = "Main";
  r.style.width = 100;
  r.style.run = 400;
  r.style.colour = 2;
  r.style.line_style = 1;
  r.x = 10;
  r.y = 20;
  r.angle = M_PI / 2;
  // With fewer than two steps there is nothing to divide, so only the outline is made, without
  // centre line, arrow or step lines.
  for (int16_t steps : {0, 1}) {
    r.style.steps = steps;
    std::unique_ptr<CGroup3D> g(BuildStraightStair(*reader, r));
    ASSERT_EQ(g->m_members.GetSize(), 1) << steps;
    // The outline is in the stair's own coordinates, the run along x and the width along y.
    // Position and angle appear only in the group's matrix.
    EXPECT_EQ(Vertices(*static_cast<CPolyLine3D*>(g->m_members.Object(0))), "(0,0) (400,0) (400,100) (0,100)");
  }
  r.style.steps = 4;
  std::unique_ptr<CGroup3D> g(BuildStraightStair(*reader, r));
  ASSERT_EQ(g->m_members.GetSize(), 4);
  auto member = [&](int i) { return static_cast<CPolyLine3D*>(g->m_members.Object(i)); };
  EXPECT_EQ(member(0)->m_closed, 1);
  // The walking line lies at half the width, 100 / 2 = 50, and covers the whole run.
  EXPECT_EQ(Vertices(*member(1)), "(0,50) (400,50)");
  // The arrow's tip is the end of the walking line, and its wings lie 100 back and 10 to either
  // side.
  EXPECT_EQ(Vertices(*member(2)), "(300,40) (400,50) (300,60)");
  // Four steps over a run of 400 are 100 apart, which gives three inner lines at 100, 200 and 300.
  // They share one polyline, and the flag marks the vertex at which each line begins.
  EXPECT_EQ(Vertices(*member(3)), "(100,100)' (100,0) (200,100)' (200,0) (300,100)' (300,0)");
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(member(i)->m_layer, "Stairs");
    EXPECT_EQ(member(i)->m_pen_color, 0x008000);
    EXPECT_STREQ(member(i)->m_line_style, "DASHED");
    EXPECT_EQ(member(i)->m_pen_width, 0.01);
    EXPECT_EQ(member(i)->m_scale_system, 0);
    EXPECT_STREQ(member(i)->m_brush_style, "");
  }
  EXPECT_STREQ(g->m_info, "Main");
  const auto [x, y] = Apply(g->GetMatrix(), 400, 0);  // turned a quarter, then moved
  // The far end (400, 0) turns to (0, 400) and is then moved by (10, 20) to (10, 420). Moving
  // before turning would give another point.
  EXPECT_NEAR(x, 10, 1e-9);
  EXPECT_NEAR(y, 420, 1e-9);
}

TEST_F(PlanBuilders, CircularStairs) {
  PlanCircularStairRecord r;
  r.type = 8;
  r.style.name = "Spiral";
  r.style.d1 = 20;
  r.style.d2 = 200;
  r.style.start_angle = 1;
  r.style.end_angle = 4;
  r.cx = 5;
  r.cy = 6;
  for (uint8_t turn : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(turn));
    r.style.turn = turn;
    std::unique_ptr<CGroup3D> g(BuildCircularStair(*reader, r));
    // In order: the outer and inner circles, the walking arc, the two end lines and the arrow. The
    // checks below go by these indexes.
    ASSERT_EQ(g->m_members.GetSize(), 6);
    auto* outer = dynamic_cast<CArc3D*>(g->m_members.Object(0));
    auto* inner = dynamic_cast<CArc3D*>(g->m_members.Object(1));
    auto* walk = dynamic_cast<CArc3D*>(g->m_members.Object(2));
    ASSERT_TRUE(outer && inner && walk);
    EXPECT_EQ(outer->m_arc_type, CArc3D::kCircle);
    // The record holds diameters, so 200 and 20 become radii of 100 and 10.
    EXPECT_EQ(outer->m_major_radius, 100);
    EXPECT_EQ(inner->m_major_radius, 10);
    EXPECT_EQ(walk->m_arc_type, CArc3D::kCircularArc);
    // The walking line runs at half the outer radius, 100 / 2 = 50, not midway between the two
    // circles, which would be 55.
    EXPECT_EQ(walk->m_major_radius, 50);
    EXPECT_EQ(walk->m_centre.x, 5);
    // For turn 1 the two angles change places, and the new start is lowered by a full circle to
    // stay below the end: from 4 - 2 * pi, about -2.28, up to 1. The arc then covers the part of
    // the circle that turn 0 leaves out.
    const double a1 = turn ? 4 - 2 * M_PI : 1, a2 = turn ? 1 : 4;
    EXPECT_DOUBLE_EQ(walk->m_start_angle, a1);
    EXPECT_DOUBLE_EQ(walk->m_end_angle, a2);
    auto* first = static_cast<CPolyLine3D*>(g->m_members.Object(3));
    // The end lines run from the inner to the outer circle, at the arc's start and then at its
    // end. The centre (5, 6) is already in the coordinates, which is why the group needs no
    // matrix.
    EXPECT_NEAR(first->Vertex(0)->x, 5 + 10 * std::cos(a1), 1e-9);
    EXPECT_NEAR(first->Vertex(1)->y, 6 + 100 * std::sin(a1), 1e-9);
    auto* second = static_cast<CPolyLine3D*>(g->m_members.Object(4));
    EXPECT_NEAR(second->Vertex(1)->x, 5 + 100 * std::cos(a2), 1e-9);
    // The arrow's tip on the walking line at the end angle, its wings 20 away.
    auto* arrow = static_cast<CPolyLine3D*>(g->m_members.Object(5));
    ASSERT_EQ(arrow->VertexCount(), 3);
    // The tip stays at the record's end angle for both turns, although for turn 1 the arc itself
    // starts there.
    EXPECT_NEAR(arrow->Vertex(1)->x, 5 + 50 * std::cos(4.0), 1e-9);
    EXPECT_NEAR(arrow->Vertex(1)->y, 6 + 50 * std::sin(4.0), 1e-9);
    const double wing = std::hypot(arrow->Vertex(0)->x - arrow->Vertex(1)->x, arrow->Vertex(0)->y - arrow->Vertex(1)->y);
    // Each wing lies 20 back from the tip and 20 to the side, so its distance is the diagonal,
    // about 28.28.
    EXPECT_NEAR(wing, std::hypot(20.0, 20.0), 1e-9);
    // The wings trail behind the walking direction, which is a quarter turn from the radius and
    // reverses with the turn. Averaging the two wings cancels their sideways parts and leaves just
    // the 20 back along that tangent.
    const double towards = turn ? 4 + M_PI / 2 : 4 - M_PI / 2;
    const double mid_x = (arrow->Vertex(0)->x + arrow->Vertex(2)->x) / 2 - arrow->Vertex(1)->x;
    EXPECT_NEAR(mid_x, 20 * std::cos(towards), 1e-9);
    EXPECT_EQ(g->GetMatrix(), nullptr);
    EXPECT_STREQ(g->m_info, "Spiral");
  }
}

TEST_F(PlanBuilders, ArrowHeads) {
  CPolyLine3D model;
  model.m_pen_color = 0x123456;
  // The angle points from the tip towards the wings, not the way the arrow points. With angle 0,
  // length 5 and full width 4, the wings are at x = 10 + 5 and y = 20 + 2 and 20 - 2, with the tip
  // as the middle vertex. The pen colour is taken from the model.
  std::unique_ptr<CPolyLine3D> a(MakeArrowHead(model, CVertex3D(10, 20, 0, 0), 0, 5, 4));
  EXPECT_EQ(Vertices(*a), "(15,22) (10,20) (15,18)");
  EXPECT_EQ(a->m_closed, 0);
  EXPECT_EQ(a->m_pen_color, 0x123456);
}

}  // namespace
