// The Object Trim tool through the tool host: the trims of lines,
// polylines, polygons, arcs, circles, ellipses and double lines as a table
// of cases (each undone and redone to the same dump), the ids and links of
// the pieces, the steps with Shift and the refusals, the host's answers and
// cancel.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "edit_fixture.h"
#include "object_trim.h"
#include "win/ui.h"
#include "win/window.h"

namespace edittest {
namespace {

using qv::tools::CObjectTrimDragger;
constexpr double kPi = 3.14159265358979323846;

class TrimTest : public EditTest {
 protected:
  // Starts tool 2 of the plugin and returns what the start wrote to reset. The first paint is done
  // and the recorded beeps are dropped last, so Beeps counts from the tool's first click.
  int32_t Begin() {
    int32_t reset = 0;
    EXPECT_NE(host->Start(plugin, 2, &reset, plugin.first_id), nullptr);
    host->UpdateWindow();
    qv::win::ClearRecorded();
    return reset;
  }
  // The cast is unchecked, so it holds only while the host runs the trim tool, that is after
  // Begin.
  CObjectTrimDragger* Tool() { return static_cast<CObjectTrimDragger*>(host->dragger); }
  // The dump without the undo and redo titles.
  std::string Canonical() const {
    // The titles change with undo and redo even when the drawing is back to the same state, so
    // they would spoil a comparison. With no such title in the dump, find gives npos and substr
    // keeps the whole text.
    const std::string d = host->Dump();
    return d.substr(0, d.find("undo \""));
  }
  // A click with Shift held (key and flag).
  int32_t ShiftClick(double x, double y) {
    // The tool is told of Shift both as a key event and as bit 4 of the click's flags. The key is
    // released before returning, so a following plain click is not taken as a shifted one.
    host->Shift(16, true);
    const int32_t r = host->Point(x, y, 1 | 4);
    host->Shift(16, false);
    return r;
  }
  // What a graphic's shape is for the comparisons: an arc's centre, start
  // and end point; a polyline's vertices.
  static std::vector<double> Shape(GraphicRecord* g) {
    std::vector<double> xy = XY(g);
    // Six values are three points; whatever vertices an arc has after its centre, start and end
    // are left out of the comparison.
    if (GraphicGetKind(g) == GRAPHIC_KIND_ARC && xy.size() > 6) xy.resize(6);
    return xy;
  }
  size_t Beeps() const { return qv::win::RecordedBeeps().size(); }
};

// One row of the table: make builds the drawing before the tool starts, the edge clicks take the
// tool to step 1, and the click on the object does the trim.
struct TrimCase {
  const char* what;
  std::function<GraphicRecord*(EditTest&)> make;  // the edges and the object; returns the object
  std::vector<std::pair<double, double>> edges;   // clicks on the edges (Shift after the first)
  std::pair<double, double> click;                // on the object
  const char* title;                              // "" when the trim is refused
  std::vector<std::vector<double>> pieces;        // what the object leaves
};

const std::vector<TrimCase>& Cases() {
  static const std::vector<TrimCase> cases = {
      {"line crossed once",
       [](EditTest& t) {
         // The edge meets the line at (20, 0). The click at x = 30 lies to the right of it, so 20
         // to 40 goes and 0 to 20 stays.
         t.Line(20, -10, 20, 10);
         return t.Line(0, 0, 40, 0);
       },
       {{20, 5}}, {30, 0}, "Trim Line", {{0, 0, 20, 0}}},
      {"edge at the first vertex",
       [](EditTest& t) {
         // The crossing falls on the line's start, so the clicked part is the whole line. The trim
         // still succeeds with its title but leaves no piece.
         t.Line(0, -10, 0, 10);
         return t.Line(0, 0, 40, 0);
       },
       {{0, 5}}, {30, 0}, "Trim Line", {}},
      {"line crossed twice",
       [](EditTest& t) {
         // The click at x = 20 lies between the crossings at 10 and 30, so the middle goes and two
         // pieces stay, in the order of the line.
         t.Line(10, -10, 10, 10);
         t.Line(30, -10, 30, 10);
         return t.Line(0, 0, 40, 0);
       },
       {{10, 5}, {30, 5}}, {20, 0}, "Trim Line", {{0, 0, 10, 0}, {30, 0, 40, 0}}},
      {"polyline crossed behind the click",
       [](EditTest& t) {
         // The click is on the second leg and the crossing at (5, 0) on the first. Everything from
         // there to the open end goes, the corner at (20, 0) included.
         t.Line(5, -10, 5, 10);
         return t.Poly({{0, 0}, {20, 0}, {20, 20}});
       },
       {{5, 5}}, {20, 10}, "Trim Line", {{0, 0, 5, 0}}},
      {"polyline crossed ahead of the click",
       [](EditTest& t) {
         // The edge cuts the second leg at (20, 10). From the clicked first leg the removal runs
         // forward past the corner, and back to the open start.
         t.Line(15, 10, 25, 10);
         return t.Poly({{0, 0}, {20, 0}, {20, 20}});
       },
       {{16, 10}}, {10, 0}, "Trim Line", {{20, 10, 20, 20}}},
      {"polyline crossed at a vertex ahead",
       [](EditTest& t) {
         // The diagonal edge passes exactly through the corner (20, 0), where both legs report a
         // crossing. The piece must start there once, with no doubled vertex.
         t.Line(10, -10, 30, 10);
         return t.Poly({{0, 0}, {20, 0}, {20, 20}});
       },
       {{28, 8}}, {5, 0}, "Trim Line", {{20, 0, 20, 20}}},
      {"polyline crossed at a vertex behind",
       [](EditTest& t) {
         t.Line(10, -10, 30, 10);
         return t.Poly({{0, 0}, {20, 0}, {20, 20}});
       },
       {{28, 8}}, {20, 15}, "Trim Line", {{0, 0, 20, 0}}},
      {"closed polygon cut twice on one side",
       [](EditTest& t) {
         // With both cuts on the clicked side, the rest is a single open piece: it starts at (30,
         // 0), runs round the other three sides and over the closing vertex (0, 0) to (10, 0).
         t.Line(10, -10, 10, 10);
         t.Line(30, -10, 30, 10);
         return t.Poly({{0, 0}, {40, 0}, {40, 40}, {0, 40}}, true);
       },
       {{10, -5}, {30, -5}}, {20, 0}, "Trim Line", {{30, 0, 40, 0, 40, 40, 0, 40, 0, 0, 10, 0}}},
      {"closed polygon cut on two sides",
       [](EditTest& t) {
         // The edge cuts the right side at (40, 20) and the left one at (0, 20). The clicked top
         // goes, and the piece runs through the polygon's first vertex instead of being split
         // there.
         t.Line(-10, 20, 50, 20);
         return t.Poly({{0, 0}, {40, 0}, {40, 40}, {0, 40}}, true);
       },
       {{-5, 20}}, {20, 40}, "Trim Line", {{0, 20, 0, 0, 40, 0, 40, 20}}},
      {"circle with one crossing",
       [](EditTest& t) {
         // The edge starts at the centre and so meets the circle only at (30, 20). One crossing
         // does not bound a part to remove, so the trim is refused and the circle keeps its
         // coinciding start and end.
         t.Line(20, 20, 40, 20);
         return t.Circle(20, 20, 10);
       },
       {{38, 20}}, {20, 30}, "", {{20, 20, 30, 20, 30, 20}}},
      {"circle with two crossings",
       [](EditTest& t) {
         // Crossings at (10, 20) and (30, 20); the clicked upper half goes. The arc that stays
         // runs counter-clockwise from the left point through the bottom to the right one.
         t.Line(0, 20, 40, 20);
         return t.Circle(20, 20, 10);
       },
       {{2, 20}}, {20, 30}, "Trim Arc", {{20, 20, 10, 20, 30, 20}}},
      {"partial arc",
       [](EditTest& t) {
         t.Line(20, 0, 20, 40);
         return t.Arc(20, 20, 10, 10, 0, kPi);
       },
       {{20, 2}}, {20 + 10 * std::cos(kPi / 4), 20 + 10 * std::sin(kPi / 4)}, "Trim Arc", {{20, 20, 20, 30, 10, 20}}},
      {"partial arc cut inside",
       [](EditTest& t) {
         // The edge lies 4 above the centre, so the crossings are sqrt(10 * 10 - 4 * 4) =
         // sqrt(84), about 9.17, to either side. The click at the top lies between them and leaves
         // a piece at each end.
         t.Line(10, 24, 30, 24);
         return t.Arc(20, 20, 10, 10, 0, kPi);
       },
       {{12, 24}}, {20, 30}, "Trim Arc",
       {{20, 20, 30, 20, 20 + std::sqrt(84.0), 24}, {20, 20, 20 - std::sqrt(84.0), 24, 10, 20}}},
      {"flipped arc",
       [](EditTest& t) {
         t.Line(20, 0, 20, 40);
         GraphicRecord* a = t.Arc(20, 20, 10, 10, 0, kPi);
         // Scaling x by -1 about the arc's own centre mirrors the half circle onto itself but
         // leaves it flipped. The expected piece is therefore the same as for the plain partial
         // arc, although the direction inside the arc is reversed.
         VertexRecord* factors = VertexNewEx(-1, 1, 1);
         VertexRecord* centre = VertexNewEx(20, 20, 0);
         Matrix* m = MatrixScaleEx(nullptr, factors, centre);
         GraphicTransform(a, m, 0, 0);
         MatrixDispose(&m);
         VertexDispose(&factors);
         VertexDispose(&centre);
         EXPECT_EQ(ArcIsFlipped(a), 1);
         return a;
       },
       {{20, 2}}, {20 + 10 * std::cos(kPi / 4), 20 + 10 * std::sin(kPi / 4)}, "Trim Arc", {{20, 20, 20, 30, 10, 20}}},
      {"partial ellipse",
       [](EditTest& t) {
         // The start angle is a true direction, not the ellipse's parameter: the start lies
         // (13.09, 7.56) from the centre, a slope of tan 30 degrees, where the parameter pi / 6
         // would give (17.32, 5). The click is likewise at 135 degrees, beyond the crossing at
         // (20, 30).
         t.Line(20, 0, 20, 40);
         return t.Arc(20, 20, 20, 10, kPi / 6, kPi);
       },
       {{20, 2}}, {11.055728090000843, 28.94427190999916}, "Trim Arc",
       {{20, 20, 33.09307341415955, 27.559289460184544, 20, 30}}},
      {"ellipse",
       [](EditTest& t) {
         t.Line(20, 0, 20, 40);
         return t.Arc(20, 20, 20, 10, 0, 2 * kPi);
       },
       {{20, 2}}, {40, 20}, "Trim Arc", {{20, 20, 20, 30, 20, 10}}},
  };
  return cases;
}

TEST_F(TrimTest, TrimsAsATableOfCasesEachUndoneAndRedone) {
  for (const TrimCase& c : Cases()) {
    // Each case needs an empty drawing, so the fixture is rebuilt by hand. The pair in this order
    // keeps the framework's own SetUp and TearDown balanced.
    TearDown();
    SetUp();
    GraphicRecord* object = c.make(*this);
    Begin();
    // Further edges need Shift: at step 1 a plain click would already name the object to trim.
    for (size_t i = 0; i < c.edges.size(); ++i)
      EXPECT_EQ(i == 0 ? host->Point(c.edges[i].first, c.edges[i].second) : ShiftClick(c.edges[i].first, c.edges[i].second),
                1)
          << c.what;
    ASSERT_EQ(Tool()->step(), 1) << c.what;
    // Taken after the edges are picked, so a difference later can come only from the trim itself.
    const std::string before = Canonical();
    EXPECT_EQ(host->Point(c.click.first, c.click.second), 1) << c.what;
    EXPECT_EQ(Tool()->step(), 2) << c.what;
    const bool refused = *c.title == 0;
    EXPECT_EQ(Beeps(), refused ? 1u : 0u) << c.what;
    EXPECT_EQ(UndoTitle(), c.title) << c.what;
    // A trim replaces the object by new graphics and takes the normal flag from the old one; a
    // refusal leaves the flag in place.
    EXPECT_EQ((prGraphicGetFlags(object) & GRAPHIC_NORMAL) != 0, refused) << c.what;
    // What is left of the object: the normal graphics after the edges.
    std::vector<GraphicRecord*> left;
    // The cutting edges stay selected after the trim, which tells them apart from the pieces.
    for (GraphicRecord* g : Normal())
      if (!GraphicGetSelected(g)) left.push_back(g);
    ASSERT_EQ(left.size(), c.pieces.size()) << c.what;
    for (size_t i = 0; i < left.size(); ++i) {
      ExpectNear(Shape(left[i]), c.pieces[i], c.what);
      // Pieces must come out open, also those cut from a closed polygon.
      if (GraphicGetKind(left[i]) == GRAPHIC_KIND_VERTEX) {
        EXPECT_EQ(GraphicGetClosed(left[i]), 0) << c.what;
      }
    }
    // A refused trim has made no undo step, so there is nothing to undo and redo.
    if (refused) {
      EXPECT_EQ(Canonical(), before) << c.what;
      continue;
    }
    const std::string after = Canonical();
    ASSERT_EQ(UndoEngineUndo(host->drawing), 1) << c.what;
    EXPECT_EQ(Canonical(), before) << c.what;
    ASSERT_EQ(UndoEngineRedo(host->drawing), 1) << c.what;
    EXPECT_EQ(Canonical(), after) << c.what;
  }
}

TEST_F(TrimTest, DoubleLineGetsAGapAndLosesItsHatch) {
  for (const bool hatched : {false, true}) {
    TearDown();
    SetUp();
    // Both edges cross the whole double line: its path runs at y = 20 and, with a width of 4, its
    // walls at 18 and 22.
    Line(20, 0, 20, 40);
    Line(40, 0, 40, 40);
    GraphicRecord* d = DoubleLine({{0, 20}, {60, 20}}, 4);
    ASSERT_NE(d, nullptr);
    uintptr_t it = 0;
    GraphicRecord* outline = GraphicFirst(d, &it, 0, GRAPHIC_GENERATED);
    ASSERT_NE(outline, nullptr);
    if (hatched) {
      // The outline filled by the brush kind with a vector hatch: its hatch child is generated.
      TableRecord* styles = DrawingGetTable(host->drawing, "_BrushStyles_");
      const int16_t style = BrushStyleNew(styles, "TRIMHATCH", MODLX_BRUSHSTYLE_VECTOR);
      BrushStyleAddPattern(styles, style, BrushPatternNew(0.7, 0, 0, 0, 1, 0, nullptr));
      GraphicSetBrushStyle(d, style);
      GraphicSetBrushStyle(outline, style);
      GraphicSetRegenMethod(outline, RegenMethodFromName(host->app, "QVW25Brush"));
      // Marked dirty and regenerated at once, so that the hatch child exists before the trim and
      // its removal can be tested.
      GraphicSetDirty(outline, 1);
      GraphicRegen(outline);
      uintptr_t ci = 0;
      GraphicRecord* hatch = GraphicFirst(outline, &ci, 0, GRAPHIC_NORMAL);
      ASSERT_NE(hatch, nullptr);
      ASSERT_TRUE(prGraphicGetFlags(hatch) & GRAPHIC_GENERATED);
    }
    Begin();
    host->Point(20, 2);
    ShiftClick(40, 2);
    const std::string before = Canonical();
    EXPECT_EQ(host->Point(30, 22), 1);
    EXPECT_EQ(Beeps(), 0u) << hatched;
    EXPECT_EQ(UndoTitle(), "Trim Line");
    EXPECT_FALSE(prGraphicGetFlags(d) & GRAPHIC_NORMAL);
    const std::vector<GraphicRecord*> now = Normal();
    // The two edges and the trimmed double line, which comes last.
    ASSERT_EQ(now.size(), 3u);
    GraphicRecord* copy = now[2];
    // The copy takes over the id, loses the brush and keeps the full path: the cut is held by a
    // child named Gap, not by shorter vertices.
    EXPECT_EQ(GraphicGetID(copy), GraphicGetID(d));
    EXPECT_EQ(GraphicGetBrushStyle(copy), 0);
    EXPECT_EQ(XY(copy), XY(d));
    // The gap: the two crossings of the upper wall and the click between them.
    GraphicRecord* gap = nullptr;
    uintptr_t ci = 0;
    for (GraphicRecord* c = GraphicFirst(copy, &ci, 0, GRAPHIC_NORMAL); c; c = GraphicNext(copy, &ci, 0, GRAPHIC_NORMAL)) {
      char name[8] = "";
      GraphicGetInfoString(c, name, sizeof name, nullptr);
      if (std::string(name) == "Gap") gap = c;
    }
    ASSERT_NE(gap, nullptr);
    // All three points lie on the clicked wall, y = 20 + 4 / 2 = 22.
    ExpectNear(XY(gap), {20, 22, 30, 22, 40, 22}, "gap");
    const std::string after = Canonical();
    ASSERT_EQ(UndoEngineUndo(host->drawing), 1);
    EXPECT_EQ(Canonical(), before);
    ASSERT_EQ(UndoEngineRedo(host->drawing), 1);
    EXPECT_EQ(Canonical(), after);
  }
}

TEST_F(TrimTest, OutlinesWithOtherChildrenOrKindsAreRefused) {
  // Each change is made to the object after the edge is picked, so the click at (30, 0), which
  // would otherwise trim the line as in the table, has to be refused because of that change.
  const struct {
    const char* what;
    std::function<void(GraphicRecord*)> spoil;
  } cases[] = {
      {"a child of a plain line",
       [&](GraphicRecord* g) {
         GraphicRecord* c = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
         GraphicAdd(g, c);
       }},
      {"another regen kind", [&](GraphicRecord* g) { GraphicSetRegenMethod(g, RegenMethodFromName(host->app, "QVW30CURVE")); }},
      {"a read-only line", [&](GraphicRecord* g) { prGraphicSetFlags(g, prGraphicGetFlags(g) | GRAPHIC_NOT_CHANGEABLE); }},
      {"a cutting edge crossed by another", [&](GraphicRecord* g) { GraphicSetSelected(g, 4); }},
  };
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    Line(20, -10, 20, 10);
    GraphicRecord* object = Line(0, 0, 40, 0);
    Begin();
    host->Point(20, 5);
    c.spoil(object);
    // Taken after the change, so the comparison covers the refused click alone.
    const std::string before = Canonical();
    EXPECT_EQ(host->Point(30, 0), 1) << c.what;
    EXPECT_EQ(Beeps(), 1u) << c.what;
    EXPECT_EQ(Canonical(), before) << c.what;
    EXPECT_TRUE(prGraphicGetFlags(object) & GRAPHIC_NORMAL) << c.what;
  }
}

TEST_F(TrimTest, OneArcPieceKeepsTheIdAndLinksTwoPiecesReplaceThem) {
  for (const bool one_piece : {true, false}) {
    TearDown();
    SetUp();
    // From x = 20 the edge reaches only the right crossing at about (29.17, 24); from x = 10 it
    // also reaches the left one at about (10.83, 24).
    Line(one_piece ? 20 : 10, 24, 30, 24);
    GraphicRecord* arc = Arc(20, 20, 10, 10, 0, kPi);
    // A dimension from the arc's end point to a point beside it.
    const int32_t method = RegenMethodFromName(host->app, "QVW25DimLin");
    ASSERT_NE(LinkedDimension({{10, 10}, {10, 20}, {50, 20}}), nullptr);
    ASSERT_TRUE(prGraphicGetFlags(arc) & GRAPHIC_LINK_SUBJECT);
    const int32_t id = GraphicGetID(arc);
    Begin();
    host->Point(29, 24);
    // One piece: the crossing at 24 leaves the arc from its start up to it;
    // two pieces: the click between two crossings.
    EXPECT_EQ(host->Point(one_piece ? 12 : 20, one_piece ? 26 : 30), 1);
    EXPECT_EQ(Beeps(), 0u);
    std::vector<GraphicRecord*> pieces;
    for (GraphicRecord* g : Normal())
      if (GraphicGetKind(g) == GRAPHIC_KIND_ARC) pieces.push_back(g);
    ASSERT_EQ(pieces.size(), one_piece ? 1u : 2u);
    uintptr_t li = 0;
    if (one_piece) {
      EXPECT_EQ(GraphicGetID(pieces[0]), id);
      EXPECT_TRUE(prGraphicGetFlags(pieces[0]) & GRAPHIC_LINK_SUBJECT);
      EXPECT_NE(LinkGetFirst(host->drawing, &li, pieces[0], nullptr), 0);
      // The dimension followed the arc's end to the crossing.
      GraphicRecord* moved = Normal().back();
      ASSERT_EQ(GraphicGetRegenMethod(moved), method);
      // The second point of the dimension, which was at the arc's old end (10, 20).
      ExpectNear({XY(moved)[2], XY(moved)[3]}, {20 + std::sqrt(84.0), 24}, "dimension");
    } else {
      EXPECT_NE(GraphicGetID(pieces[0]), id);
      EXPECT_NE(GraphicGetID(pieces[1]), id);
      // The link of the old arc is gone; the piece through the dimension's point holds it now.
      EXPECT_EQ(LinkGetFirst(host->drawing, &li, arc, nullptr), 0);
      // The second piece runs from the left crossing to (10, 20), the point the dimension is
      // attached to.
      EXPECT_NE(LinkGetFirst(host->drawing, &li, pieces[1], nullptr), 0);
    }
  }
}

TEST_F(TrimTest, StepsShiftAndTheHostsAnswers) {
  GraphicRecord* e1 = Line(10, -10, 10, 10);
  GraphicRecord* e2 = Line(30, -10, 30, 10);
  GraphicRecord* object = Line(0, 0, 40, 0);
  EXPECT_EQ(Begin(), 18);
  // Checks the step together with the answers that depend on it. Undo is allowed at steps 0 and 2
  // but not at step 1, while edges are being gathered.
  auto expect_step = [&](int32_t step, int32_t prompt, int32_t help, int32_t undo) {
    EXPECT_EQ(Tool()->step(), step);
    EXPECT_EQ(Call0("EDDgetpromptID"), prompt);
    EXPECT_EQ(Call0("EDDgetHelpID"), help);
    EXPECT_EQ(Call0("EDDallowsUndo"), undo);
  };
  expect_step(0, 407, 29274, 1);
  EXPECT_EQ(Call0("EDDcurrentcursor"), 32512);
  // Nothing under the pointer: a beep, still step 0.
  EXPECT_EQ(host->Point(100, 100), 1);
  EXPECT_EQ(Beeps(), 1u);
  expect_step(0, 407, 29274, 1);
  EXPECT_EQ(host->Point(10, 5), 1);
  EXPECT_TRUE(GraphicGetSelected(e1));
  expect_step(1, 408, 29275, 0);
  EXPECT_EQ(Call1("EDDshiftdown", 16), 2);
  EXPECT_EQ(Call1("EDDshiftdown", 16), 0);  // already held
  EXPECT_EQ(Call0("EDDcurrentcursor"), 1014);
  // Shift is already down from the direct call above, so the click passes just the flag;
  // ShiftClick would release the key.
  EXPECT_EQ(host->Point(30, 5, 1 | 4), 1);
  EXPECT_TRUE(GraphicGetSelected(e2));
  EXPECT_EQ(host->Point(10, 5, 1 | 4), 1);  // deselected again
  EXPECT_FALSE(GraphicGetSelected(e1));
  expect_step(1, 408, 29275, 0);
  EXPECT_EQ(host->Point(30, 5, 1 | 4), 1);  // the last edge goes: back to step 0
  expect_step(0, 407, 29274, 1);
  // Shift is still held here, yet the cursor is back to the plain one: the Shift cursor belongs to
  // step 1.
  EXPECT_EQ(Call0("EDDcurrentcursor"), 32512);
  EXPECT_EQ(Call1("EDDshiftup", 16), 2);
  EXPECT_EQ(Tool()->shift_held(), 0);
  // Edges again; an object in another plane at step 1 only beeps.
  host->Point(10, 5);
  Matrix* lifted = MatrixRotateZEx(nullptr, 0.5, nullptr);
  GraphicRecord* other = Line(60, 0, 80, 0);
  GraphicSetMatrix(other, lifted);
  MatrixDispose(&lifted);
  qv::win::ClearRecorded();
  const std::string before = Canonical();
  // The line's matrix turns it by 0.5 radians about the origin, so its middle (70, 0) has to be
  // turned the same way to hit it, to about (61.4, 33.6).
  VertexRecord* p = VertexNewEx(70, 0, 0);
  Matrix* m = MatrixRotateZEx(nullptr, 0.5, nullptr);
  VertexTransform(p, m);
  MatrixDispose(&m);
  EXPECT_EQ(host->Point(VertexGetX(p), VertexGetY(p)), 1);
  VertexDispose(&p);
  EXPECT_EQ(Beeps(), 1u);
  expect_step(1, 408, 29275, 0);
  EXPECT_EQ(Canonical(), before);
  // The cutting edge clicked as the object: step 2, a beep, nothing changed.
  EXPECT_EQ(host->Point(10, 5), 1);
  expect_step(2, 409, 29276, 1);
  EXPECT_EQ(Beeps(), 2u);
  EXPECT_EQ(Canonical(), before);
  // Step 2 trims every click, Shift or not.
  EXPECT_EQ(host->Point(20, 0, 1 | 4), 1);
  EXPECT_FALSE(prGraphicGetFlags(object) & GRAPHIC_NORMAL);
  expect_step(2, 409, 29276, 1);
  // The simple answers.
  EXPECT_EQ(Call0("EDDlevel"), 1);
  EXPECT_EQ(Call0("EDDonenter"), 0);
  EXPECT_EQ(Call0("EDDcandragdepressed"), 0);
  EXPECT_EQ(Call0("EDDwantsnextpointfiltered"), 0);
  EXPECT_EQ(Call1("EDDExtInquiry", 15), 0);
  EXPECT_EQ(Call1("EDDExtInquiry", 0), 1);
  EXPECT_EQ(host->Drag(5, 5), 0);
  // The next reset deselects the edges and starts again.
  EXPECT_EQ(Fn<int32_t (*)(void*, DrawingRecord*)>("EDDreset")(host->dragger, host->drawing), 18);
  expect_step(0, 407, 29274, 1);
  EXPECT_FALSE(GraphicGetSelected(e1));
  EXPECT_EQ(GraphicCount(host->root, 0, 5), 0);
}

TEST_F(TrimTest, CancelOnlyDeselectsTheEdges) {
  for (const int32_t step : {1, 2}) {
    TearDown();
    SetUp();
    Line(10, -10, 10, 10);
    Line(0, 0, 40, 0);
    Begin();
    // Taken before any edge is highlighted, as the picture that cancelling has to bring back.
    const std::vector<uint32_t> fresh = host->Pixels();
    const std::string before = Canonical();
    host->Point(10, 5);
    if (step == 2) host->Point(10, 5);  // the edge as object: refused, but step 2
    ASSERT_EQ(Tool()->step(), step);
    EXPECT_NE(host->Pixels(), fresh);  // the edge highlighted
    EXPECT_EQ(Call0("EDDcancancel"), 1);
    EXPECT_EQ(Call0("EDDcancel"), 18);
    EXPECT_EQ(Tool()->step(), 0);
    EXPECT_EQ(GraphicCount(host->root, 0, 5), 0);
    RECT r{};
    EXPECT_TRUE(GetUpdateRect(host->view_window, &r, FALSE));  // the edge's area waits for a paint
    EXPECT_EQ(Canonical(), before);
    // Cancelling only marks the area for painting, so the pixels can be compared after this paint
    // and not before.
    host->UpdateWindow();
    EXPECT_EQ(host->Pixels(), fresh) << step;
  }
}

}  // namespace
}  // namespace edittest
