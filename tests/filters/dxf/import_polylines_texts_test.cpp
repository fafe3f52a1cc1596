// The conversion of polylines (bulges, closing, elevation, extrusion,
// thickness), meshes, polyface faces, traces, solids and 3D faces, and of
// texts: the justification table, heights from the entity or its style,
// the width factor, MTEXT attachment points and line counts, and the
// refusal of a text whose style the file lacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dxf_colours.h"
#include "dxf_exports.h"
#include "dxf_extrusion.h"
#include "dxf_reader.h"
#include "dxf_test_support.h"
#include "import_context.h"

namespace {

using dxftest::Pairs;

// Gathers the graphics under a parent in the order the GraphicFirst/GraphicNext walk yields them.
// The tests index the result directly, so that order is part of what they check. The vector is a
// snapshot: a graphic added to the parent later does not show up in it.
std::vector<GraphicRecord*> Children(GraphicRecord* parent) {
  std::vector<GraphicRecord*> out;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(parent, &it, 0, -1); g; g = GraphicNext(parent, &it, 0, -1)) out.push_back(g);
  return out;
}

using dxftest::P;
using dxftest::Points;

// Wraps the given raw code/value strings in a TABLES section holding one STYLE table. An empty
// list still gives the table, but with no entry in it, which is how a file without a wanted style
// is made. The text stops at ENDSEC, so Entities has to be appended to finish the file.
std::string Tables(const std::vector<std::string>& styles) {
  std::vector<std::string> t = {"0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "STYLE", "70", "1"};
  t.insert(t.end(), styles.begin(), styles.end());
  t.insert(t.end(), {"0", "ENDTAB", "0", "ENDSEC"});
  return Pairs(t);
}

// Ends with EOF as well as ENDSEC, so its text must come last in a file. A test that needs a
// section after the entities has to build its own text or cut the EOF off again.
std::string Entities(const std::vector<std::string>& items) {
  std::vector<std::string> all = {"0", "SECTION", "2", "ENTITIES"};
  all.insert(all.end(), items.begin(), items.end());
  all.insert(all.end(), {"0", "ENDSEC", "0", "EOF"});
  return Pairs(all);
}

// The z is fixed at 0, so any height seen in a result came from the polyline's own elevation or
// thickness. std::to_string writes six decimals: coordinates finer than 1e-6 would be rounded
// before the reader sees them.
std::vector<std::string> Vertex(double x, double y, double bulge = 0, int flags = 0) {
  return {"0", "VERTEX", "8", "0", "10", std::to_string(x), "20", std::to_string(y), "30", "0",
          "42", std::to_string(bulge), "70", std::to_string(flags)};
}

// The head goes between the fixed header and the vertices, because flags, widths, elevation and
// extrusion belong to the POLYLINE itself and not to its first VERTEX. Code 66 announces the
// vertices and SEQEND ends them.
std::vector<std::string> Polyline(const std::vector<std::string>& head, const std::vector<std::vector<std::string>>& vs) {
  std::vector<std::string> out = {"0", "POLYLINE", "8", "0", "66", "1"};
  out.insert(out.end(), head.begin(), head.end());
  for (const auto& v : vs) out.insert(out.end(), v.begin(), v.end());
  out.insert(out.end(), {"0", "SEQEND", "8", "0"});
  return out;
}

// Hands back DXFREAD's result unchanged. The tests take a positive value as success, compare it
// with an exact count where they know one, and expect -7 for a missing text style. The file name
// is fixed, so a second call on the same drawing overwrites the first file.
int32_t Read(dxftest::Drawing& d, const std::string& text) {
  const std::string path = dxftest::WriteFile(d.dir, "p.dxf", text);
  return DXFREAD(path.c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0);
}

// Uses EXPECT and not ASSERT, so one wrong coordinate still lets the others be reported; the label
// tells which point of the test was off.
void ExpectPoint(const P& got, const P& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-9) << what;
  EXPECT_NEAR(got.y, want.y, 1e-9) << what;
  EXPECT_NEAR(got.z, want.z, 1e-9) << what;
}

// A closed polyline with a bulge on its last vertex ends with the half
// circle back to its first vertex; the first vertex closes it again.
TEST(DxfPolylines, ClosedWithAClosingBulge) {
  dxftest::Drawing d;
  // Bulge 1 is the tangent of a quarter of the arc's angle, so 4 * atan(1) gives a half circle. It
  // sits on the last vertex and therefore bends the closing side from (2, 2) to (0, 0).
  ASSERT_GT(Read(d, Entities(Polyline({"70", "1"}, {Vertex(0, 0), Vertex(2, 0), Vertex(2, 2, 1)}))), 0);
  const auto made = Children(d.Root());
  ASSERT_EQ(made.size(), 1u);
  const auto pts = Points(made[0]);
  std::vector<dxf::DxfPoint3> arc;
  // The number of arc points is taken from BulgeArcPoints for the same chord, so the test does not
  // depend on how finely arcs are divided. The expected total is three vertices, k arc points and
  // the repeated first vertex.
  const size_t k = static_cast<size_t>(dxf::BulgeArcPoints({2, 2, 0}, {0, 0, 0}, 1, arc));
  ASSERT_EQ(pts.size(), 3 + k + 1);
  ExpectPoint(pts[2], {2, 2, 0}, "last");
  // The chord from (2, 2) to (0, 0) is the diameter of the half circle: centre (1, 1), radius half
  // of 2 * sqrt(2).
  for (size_t i = 0; i < k; ++i) EXPECT_NEAR(std::hypot(pts[3 + i].x - 1, pts[3 + i].y - 1), std::sqrt(2.0), 1e-9);
  ExpectPoint(pts.back(), {0, 0, 0}, "closing");
  EXPECT_EQ(GraphicGetClosed(made[0]), 1);
}

// Elevation lifts the outline; extrusion (0, 0, -1) mirrors x; thickness
// extrudes it.
TEST(DxfPolylines, ElevationExtrusionAndThickness) {
  dxftest::Drawing d;
  const auto two = std::vector<std::vector<std::string>>{Vertex(1, 2), Vertex(3, 2)};
  ASSERT_GT(Read(d, Entities([&] {
              // The vertices carry z 0, so the 5 in the result can come only from the header's
              // code 30.
              auto a = Polyline({"10", "0", "20", "0", "30", "5"}, two);
              // With the normal (0, 0, -1) the entity's x axis points along the world's -x while y
              // stays, which takes (1, 2) to (-1, 2).
              const auto b = Polyline({"210", "0", "220", "0", "230", "-1"}, two);
              const auto c = Polyline({"39", "2"}, two);
              a.insert(a.end(), b.begin(), b.end());
              a.insert(a.end(), c.begin(), c.end());
              return a;
            }())),
            0);
  const auto made = Children(d.Root());
  ASSERT_EQ(made.size(), 3u);
  ExpectPoint(Points(made[0])[0], {1, 2, 5}, "elevated");
  ExpectPoint(Points(made[1])[0], {-1, 2, 0}, "mirrored");
  const auto thick = Points(made[2]);
  // Two vertices give six points once thickened. The lifted first vertex is expected at index 3,
  // not 2, as in an outline that runs out along z 0 and comes back along z 2.
  ASSERT_EQ(thick.size(), 2u + 2 + 2);
  ExpectPoint(thick[3], {1, 2, 2}, "lifted");
}

// A 3 x 2 mesh closed in N keeps its counts and closed bits; spline-fit
// vertices are ignored.
TEST(DxfPolylines, MeshCountsAndClosedBits) {
  dxftest::Drawing d;
  std::vector<std::vector<std::string>> vs;
  // Flag 64 marks a vertex of the mesh. Six of them are needed to match the counts 3 and 2 given
  // in codes 71 and 72.
  for (int i = 0; i < 6; ++i) vs.push_back(Vertex(i % 3, i / 3, 0, 64));
  vs.push_back(Vertex(9, 9, 0, 64 | 8));  // spline fit: left out
  // 16 makes the polyline a mesh and 32 closes it in N, so code 70 holds 48. Bit 1, closed in M,
  // stays clear.
  ASSERT_GT(Read(d, Entities(Polyline({"70", std::to_string(16 | 32), "71", "3", "72", "2"}, vs))), 0);
  const auto made = Children(d.Root());
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(GraphicGetKind(made[0]), GRAPHIC_KIND_MESH);
  // Were the spline-fit vertex kept, this would be 7.
  EXPECT_EQ(GraphicVertexCount(made[0], 0, -1), 6);
  int32_t m = 0, n = 0;
  GraphicGetMeshCounts(made[0], &m, &n);
  EXPECT_EQ(m, 3);
  EXPECT_EQ(n, 2);
  // Compared for equality and not as a mask: the N bit is set and the M bit must not be.
  EXPECT_EQ(GraphicGetClosedFlags(made[0]), 2);
}

// Polyface faces: indices 1, 2, -3, 0 make a triangle with edge 2 hidden.
TEST(DxfPolylines, PolyfaceFacesWithHiddenEdges) {
  dxftest::Drawing d;
  // 128 | 64 marks a vertex that gives a position. The face record below has 128 alone, and its
  // own coordinates are placeholders.
  std::vector<std::vector<std::string>> vs = {Vertex(0, 0, 0, 128 | 64), Vertex(1, 0, 0, 128 | 64),
                                              Vertex(0, 1, 0, 128 | 64)};
  // Codes 71 to 74 are indices into the positions, counted from 1. A negative index hides the edge
  // that starts at that vertex, so -3 hides the side from vertex 3 back to vertex 1, which is edge
  // 2 counted from 0. The closing 0 means there is no fourth corner.
  vs.push_back({"0", "VERTEX", "8", "0", "10", "0", "20", "0", "30", "0", "70", "128", "71", "1", "72", "2", "73",
                "-3", "74", "0"});
  ASSERT_GT(Read(d, Entities(Polyline({"70", "64", "71", "3", "72", "1"}, vs))), 0);
  const auto made = Children(d.Root());
  ASSERT_EQ(made.size(), 1u);
  ASSERT_EQ(GraphicGetKind(made[0]), GRAPHIC_KIND_SURFACE);
  // Three, not four: the face record must not add a vertex of its own.
  EXPECT_EQ(GraphicVertexCount(made[0], 0, -1), 3);
  ASSERT_EQ(SurfaceFacetCount(made[0], -1), 1);
  uintptr_t it = 0;
  FacetRecord* f = SurfaceFacetFirst(made[0], &it);
  ASSERT_NE(f, nullptr);
  EXPECT_NE(EdgeGetIsVisible(f, 0), 0);
  EXPECT_NE(EdgeGetIsVisible(f, 1), 0);
  EXPECT_EQ(EdgeGetIsVisible(f, 2), 0);
}

// A polyline of constant width 2 becomes the outline the double-line kind
// makes for it (a plain graphic, not a parametric double line), filled and
// drawn with a continuous pen; a thick one is not filled; one whose path
// gives no outline stays a plain polyline.
TEST(DxfPolylines, WideOnesBecomeTheDoubleLinesOutline) {
  // Checked first because the outlines below are made by this kind; without it the cases would
  // fail for a reason that has nothing to do with the conversion. The temporary drawing lives
  // until the end of the statement, long enough for its app to be used.
  ASSERT_NE(RegenMethodFromName(dxftest::Drawing().app, "QVW25DblLine"), 0) << "the double-line kind is installed";
  // When outline is false the loop checks only that the two points remain and then moves on, so
  // filled has no effect in those rows.
  struct Case {
    const char* what;
    std::vector<std::string> head;
    std::vector<std::vector<std::string>> vertices;
    bool outline, filled;
  } cases[] = {
      {"open, width 2", {"40", "2"}, {Vertex(0, 0), Vertex(10, 0)}, true, true},
      {"thick", {"40", "2", "41", "2", "39", "1"}, {Vertex(0, 0), Vertex(10, 0)}, true, false},
      {"no path", {"40", "2"}, {Vertex(3, 3), Vertex(3, 3)}, false, false},
      {"3D polyline keeps its width off", {"40", "2", "70", "8"}, {Vertex(0, 0), Vertex(10, 0)}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new drawing for each case keeps the count of one graphic true; graphics of an earlier case
    // would add to it.
    dxftest::Drawing d;
    ASSERT_GT(Read(d, Entities(Polyline(c.head, c.vertices))), 0);
    const auto made = Children(d.Root());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(GraphicGetKind(made[0]), GRAPHIC_KIND_VERTEX);
    EXPECT_EQ(GraphicGetRegenMethod(made[0]), 0);
    EXPECT_EQ(prGraphicGetFlags(made[0]) & GRAPHIC_GENERATED, 0u);
    const auto pts = Points(made[0]);
    // With both vertices at (3, 3) there is no direction to offset along, and flag 8 makes a 3D
    // polyline, for which the width is ignored. In both cases the two vertices come through as
    // they were.
    if (!c.outline) {
      EXPECT_EQ(pts.size(), 2u);
      continue;
    }
    ASSERT_GE(pts.size(), 4u);
    // The path lies on y 0 and the width is 2, so the outline must reach exactly from -1 to 1.
    // Taking the extremes avoids relying on the order or number of the outline's points.
    double low = 1e9, high = -1e9;
    for (const P& q : pts) {
      low = std::min(low, q.y);
      high = std::max(high, q.y);
    }
    EXPECT_NEAR(low, -1, 1e-9);
    EXPECT_NEAR(high, 1, 1e-9);
    EXPECT_EQ(GraphicGetClosed(made[0]), 1);
    EXPECT_NE(VertexGetFlags(GraphicVertexAt(made[0], 0)) & 0x80u, 0u);
    EXPECT_EQ(GraphicGetPenStyle(made[0]), LineStyleGetID(LineStyleGetHandle(d.drawing), "CONTINUOUS"));
    // Comparing two booleans checks both directions: the thick case must not have brush style 1.
    // The brush colour is looked at only where there is a fill.
    EXPECT_EQ(GraphicGetBrushStyle(made[0]) == 1, c.filled);
    if (c.filled) {
      EXPECT_EQ(GraphicGetBrushColor(made[0]), -5);
    }
  }
}

// A VERTEX outside a polyline is read and dropped.
TEST(DxfPolylines, VertexOutsideAPolylineIsIgnored) {
  dxftest::Drawing d;
  // The vertex stands alone, with neither a POLYLINE before it nor a SEQEND after it. The line
  // that follows shows that reading carries on past it.
  auto items = Vertex(5, 5);
  const std::vector<std::string> line = {"0", "LINE", "8", "0", "10", "0", "20", "0", "30", "0", "11", "1", "21",
                                         "0", "31", "0"};
  items.insert(items.end(), line.begin(), line.end());
  // The result counts both entities, although only the line leaves a graphic. A change that
  // counted graphics instead would give 1 here.
  EXPECT_EQ(Read(d, Entities(items)), 2);
  EXPECT_EQ(Children(d.Root()).size(), 1u);
}

// A SOLID with corners 1, 2, 3, 4 is drawn 1, 2, 4, 3, closed and filled;
// a 3DFACE whose fourth corner is its third is a triangle.
TEST(DxfFaces, SolidOrderAndTriangleFace) {
  dxftest::Drawing d;
  // The SOLID's corners come as (0, 0), (1, 0), (0, 1), (1, 1). Joined in that order they would
  // cross like a bow tie; swapping the last two gives the square. In the 3DFACE, code 70 with
  // value 2 hides the second edge, and corners three and four are both (1, 1, 1).
  ASSERT_GT(Read(d, Entities({"0", "SOLID", "8", "0", "10", "0", "20", "0", "30", "0", "11", "1", "21", "0", "31",
                              "0", "12", "0", "22", "1", "32", "0", "13", "1", "23", "1", "33", "0", "0", "3DFACE",
                              "8", "0", "70", "2", "10", "0", "20", "0", "30", "0", "11", "1", "21", "0", "31", "0",
                              "12", "1", "22", "1", "32", "1", "13", "1", "23", "1", "33", "1"})),
            0);
  const auto made = Children(d.Root());
  ASSERT_EQ(made.size(), 2u);
  const auto solid = Points(made[0]);
  // Four corners and the closing point make five.
  ASSERT_EQ(solid.size(), 5u);
  ExpectPoint(solid[2], {1, 1, 0}, "fourth corner third");
  ExpectPoint(solid[3], {0, 1, 0}, "third corner fourth");
  EXPECT_EQ(GraphicGetClosed(made[0]), 1);
  EXPECT_EQ(GraphicGetBrushStyle(made[0]), 1);
  EXPECT_EQ(GraphicGetBrushColor(made[0]), -5);
  EXPECT_EQ(GraphicGetKind(made[1]), GRAPHIC_KIND_SURFACE);
  // The repeated corner must not become a fourth vertex.
  EXPECT_EQ(GraphicVertexCount(made[1], 0, -1), 3);
  uintptr_t it = 0;
  FacetRecord* f = SurfaceFacetFirst(made[1], &it);
  ASSERT_NE(f, nullptr);
  EXPECT_NE(EdgeGetIsVisible(f, 0), 0);
  EXPECT_EQ(EdgeGetIsVisible(f, 1), 0);  // flag 2
}

// The 24 (h, v) pairs: reference point, alignment code, fit width and the
// baseline shift (a third of the height at v 0, a sixth at v 2).
TEST(DxfTexts, JustificationTable) {
  // The two points differ only in x. The reference's x thus tells which of them was chosen, and
  // its y shows the baseline shift alone.
  const dxf::DxfPoint3 first{0, 0, 0}, second{10, 0, 0};
  // Rows are v and columns are h, so the lookup is codes[v][h]; swapping the indices would read
  // past a row's meaning for most pairs.
  const int16_t codes[4][6] = {{8, 9, 10, 8, 8, 8}, {8, 9, 10, 8, 8, 8}, {4, 5, 6, 8, 8, 8}, {0, 1, 2, 8, 8, 8}};
  for (int16_t v = 0; v < 4; ++v) {
    for (int16_t h = 0; h < 6; ++h) {
      SCOPED_TRACE(testing::Message() << "h " << h << " v " << v);
      const dxf::TextPlacement p = dxf::DxfTextPlacement(h, v, first, second, 3, 0);
      EXPECT_EQ(p.alignment, codes[v][h]);
      // The first point counts only when v is 0 and h is 0 or above 2. For v 0 with h 1 or 2, and
      // for v 1 to 3 throughout, the second point is the reference.
      const bool uses_first = (h == 0 || h > 2) && v == 0;
      // The height passed is 3, so a third of it is 1 and a sixth is 0.5. The shift goes
      // downwards, hence the minus sign in the y check.
      const double shift = v == 0 ? 1 : v == 2 ? 0.5 : 0;
      EXPECT_NEAR(p.reference.x, uses_first ? 0 : 10, 1e-12);
      EXPECT_NEAR(p.reference.y, -shift, 1e-12);
      EXPECT_EQ(p.fitted, v == 0 && h >= 3);
      if (p.fitted) {
        // The points are 10 apart. h 3 and 5 fit the text to that distance, while h 4 gets twice
        // it.
        EXPECT_NEAR(p.fit_width, h == 4 ? 20 : 10, 1e-12);
      }
    }
  }
  // Codes out of range read as 0, after the point was chosen from them.
  const dxf::TextPlacement odd = dxf::DxfTextPlacement(9, 7, first, second, 3, 0);
  // Because v is 7 and not 0, the second point is picked and x is 10. Had the codes been set to 0
  // before the choice, x would be 0; the alignment 8 is that of h 0, v 0.
  EXPECT_EQ(odd.alignment, 8);
  EXPECT_NEAR(odd.reference.x, 10, 1e-12);
  // The shift follows the rotation.
  const dxf::TextPlacement turned = dxf::DxfTextPlacement(0, 0, first, second, 3, M_PI / 2);
  // At height 3 the shift is (0, -1); turned by 90 degrees it becomes (1, 0).
  EXPECT_NEAR(turned.reference.x, 1, 1e-12);
  EXPECT_NEAR(turned.reference.y, 0, 1e-12);
}

// The rows fix how breaks are counted: a pair of adjacent break characters is one break, whether
// "\r\n" or "\n\n", while a lone "\r" or "\n" also counts. Empty text is still one line, which
// keeps a division by the line count defined, and a break at the end opens another line.
TEST(DxfTexts, MtextLineCounts) {
  const struct {
    const char* text;
    int32_t lines;
  } rows[] = {{"one", 1}, {"a\r\nb", 2}, {"a\n\nb", 2}, {"a\rb\nc", 3}, {"", 1}, {"a\n", 2}};
  for (const auto& r : rows) EXPECT_EQ(dxf::DxfMtextLineCount(r.text), r.lines) << r.text;
}

// Returns finished file text, unlike the helpers that return lists of strings, so entries are
// joined with + and cannot be passed to Tables. The fixed height is code 40 and the last used
// height code 42.
std::string StyleEntry(const char* name, double fixed, double last) {
  return Pairs({"0", "STYLE", "2", name, "70", "0", "40", std::to_string(fixed), "41", "1", "50", "0", "71", "0",
                "42", std::to_string(last), "3", "txt"});
}

// Heights: the entity's own, else the style's fixed height, else its last
// height; the engine gets 4/3 of it (MTEXT of n lines (5/3 n - 1/3) / n).
TEST(DxfTexts, HeightsAndWidthFactor) {
  dxftest::Drawing d;
  std::string file = Pairs({"0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "STYLE", "70", "3"}) +
                     StyleEntry("STANDARD", 0, 0.6) + StyleEntry("FIXED", 2.5, 0) +
                     Pairs({"0", "ENDTAB", "0", "ENDSEC"});
  // The texts without code 7 fall to STANDARD, whose fixed height is 0, so the third one ends up
  // with the last height 0.6. The second names its style in lower case and must still find FIXED.
  // The last text is empty.
  file += Entities({"0", "TEXT", "8", "0", "10", "0", "20", "0", "30", "0", "40", "1", "1", "own",
                    "0", "TEXT", "8", "0", "7", "fixed", "10", "0", "20", "0", "30", "0", "40", "0", "1", "fixed",
                    "0", "TEXT", "8", "0", "10", "0", "20", "0", "30", "0", "40", "0", "1", "last",
                    "0", "TEXT", "8", "0", "10", "0", "20", "0", "30", "0", "40", "1", "41", "2", "1", "own",
                    "0", "MTEXT", "8", "0", "10", "0", "20", "0", "30", "0", "40", "1", "71", "7", "1", "a\\Pb",
                    "0", "TEXT", "8", "0", "10", "0", "20", "0", "30", "0", "40", "1", "1", ""});
  // Six entities are read even though the empty text leaves only five graphics.
  ASSERT_EQ(Read(d, file), 6);
  const auto made = Children(d.Root());
  ASSERT_EQ(made.size(), 5u);  // the empty text is dropped
  // The three cases work out as 1 * 4/3 = 1.333, 2.5 * 4/3 = 3.333 and 0.6 * 4/3 = 0.8.
  EXPECT_NEAR(TextGetH(made[0], nullptr), 4.0 / 3, 1e-9);
  EXPECT_NEAR(TextGetH(made[1], nullptr), 2.5 * 4 / 3, 1e-9);
  EXPECT_NEAR(TextGetH(made[2], nullptr), 0.6 * 4 / 3, 1e-9);
  // Width factor 2: twice the natural width of the same text at height 1.
  EXPECT_GT(TextGetW(made[0], nullptr), 0);
  // Both texts are "own" at height 1 in the same style, so only the width factor can make them
  // differ. The check above that the width is positive matters: with widths of 0 this comparison
  // would hold for nothing.
  EXPECT_NEAR(TextGetW(made[3], nullptr), 2 * TextGetW(made[0], nullptr), 1e-6);
  char text[32] = "";
  TextGetText(made[4], text, sizeof text);
  // The lines are counted in the text as stored, so the expected height follows from what the
  // conversion made of "\\P". For two lines it is (10/3 - 1/3) / 2 = 1.5; for one line the formula
  // gives the plain 4/3.
  const int32_t lines = dxf::DxfMtextLineCount(text);
  EXPECT_NEAR(TextGetH(made[4], nullptr), (5.0 / 3 * lines - 1.0 / 3) / lines, 1e-9);
}

// A TEXT or MTEXT of a style the file lacks refuses the file.
TEST(DxfTexts, MissingStyleRefusesTheFile) {
  for (const char* kind : {"TEXT", "MTEXT"}) {
    dxftest::Drawing d;
    // The STYLE table is there but empty, so the refusal is caused by the unknown name and not by
    // an absent section.
    const std::string file = Tables({}) + Entities({"0", kind, "8", "0", "7", "NOPE", "10", "0", "20", "0", "30", "0",
                                                    "40", "1", "1", "x"});
    EXPECT_EQ(Read(d, file), -7) << kind;
  }
}

}  // namespace

namespace {

// The base point is the origin, so an insertion's matrix has no base offset to take away and the
// expected positions stay simple.
std::vector<std::string> Block(const std::string& name, const std::vector<std::string>& items) {
  std::vector<std::string> b = {"0", "BLOCK", "8", "0", "2", name, "70", "0", "10", "0", "20", "0", "30", "0"};
  b.insert(b.end(), items.begin(), items.end());
  b.insert(b.end(), {"0", "ENDBLK", "8", "0"});
  return b;
}

// The insertion point is fixed at (5, 6, 0), and the positions expected in the tests below are
// computed from it. Scales, rotation or the attributes-follow flag go in through extra.
std::vector<std::string> Insert(const std::string& name, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> i = {"0", "INSERT", "8", "0", "2", name, "10", "5", "20", "6", "30", "0"};
  i.insert(i.end(), extra.begin(), extra.end());
  return i;
}

// Writes the sections in the order tables, blocks, entities. STANDARD is defined because the
// attributes name no style and, like any text, would make the file refused if theirs were missing.
std::string BlocksAndEntities(const std::vector<std::vector<std::string>>& blocks,
                              const std::vector<std::string>& entities) {
  std::string s = Pairs({"0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "STYLE", "70", "1", "0", "STYLE", "2",
                         "STANDARD", "70", "0", "40", "0", "41", "1", "50", "0", "71", "0", "42", "1", "3", "txt",
                         "0", "ENDTAB", "0", "ENDSEC", "0", "SECTION", "2", "BLOCKS"});
  for (const auto& b : blocks) s += Pairs(b);
  s += Pairs({"0", "ENDSEC"});
  return s + Entities(entities);
}

// Runs from (0, 0, 0) to (1, 0, 0). It serves both as block content and as a model space entity,
// so changing it alters the expected values in several tests.
const std::vector<std::string> kLine = {"0", "LINE", "8", "0", "10", "0", "20", "0", "30", "0", "11", "1", "21", "0",
                                        "31", "0"};

// Scale, then rotation, then the insertion point.
TEST(DxfInserts, MatrixOrderAndAMissingBlock) {
  dxftest::Drawing d;
  ASSERT_GT(Read(d, BlocksAndEntities({Block("B", kLine)},
                                      [] {
                                        auto a = Insert("B", {"41", "2", "42", "3", "43", "1", "50", "90"});
                                        const auto b = Insert("NOWHERE");
                                        a.insert(a.end(), b.begin(), b.end());
                                        return a;
                                      }())),
            0);
  const auto made = Children(d.Root());
  ASSERT_EQ(made.size(), 2u);
  ASSERT_EQ(GraphicGetKind(made[0]), GRAPHIC_KIND_INSERT);
  TableRecord* blocks = BlocksFromDrawing(d.drawing);
  // The matrix is handed to the caller, who disposes of it below, as with the vertex.
  Matrix* m = InsertGetMatrix(made[0], BlockGetGraphic(blocks, InsertGetBlockID(made[0])));
  ASSERT_NE(m, nullptr);
  VertexRecord* v = VertexNewEx(1, 1, 0);
  VertexTransform(v, m);
  // The point (1, 1) is scaled by 2 and 3 to (2, 3), turned by 90 degrees to (-3, 2) and moved by
  // (5, 6) to (2, 8). Turning before scaling would give (3, 9) instead, so the two checks do tell
  // the orders apart.
  EXPECT_NEAR(VertexGetX(v), 5 - 3, 1e-9);
  EXPECT_NEAR(VertexGetY(v), 6 + 2, 1e-9);
  VertexDispose(&v);
  MatrixDispose(&m);
  const uint16_t nowhere = BlocksFindBlock(blocks, "NOWHERE");
  // An insertion of an undefined block is kept: the name gets a block with a valid id and an empty
  // graphic, so the insertion still refers to something.
  ASSERT_NE(nowhere, 0);
  EXPECT_EQ(InsertGetBlockID(made[1]), nowhere);
  ASSERT_NE(BlockGetGraphic(blocks, nowhere), nullptr);
  EXPECT_EQ(GraphicCount(BlockGetGraphic(blocks, nowhere), 0, -1), 0);
}

// The same layout serves ATTDEF and ATTRIB. In the flags, 1 means invisible and 2 constant.
std::vector<std::string> Attribute(const char* kind, const char* tag, const char* text, int flags) {
  return {"0", kind, "8", "0", "10", "0", "20", "0", "30", "0", "40", "1", "1", text, "2", tag, "70",
          std::to_string(flags)};
}

// ATTRIBs and the block's constant ATTDEF are texts grouped with the
// insertion; an invisible one is not drawn; "%%c25" becomes the diameter sign.
TEST(DxfInserts, AttributesGroupedWithTheInsertion) {
  dxftest::Drawing d;
  auto block = kLine;
  // Only the constant definition may yield a text. The variable one holds "ask", which must not
  // turn up in the list compared below.
  const auto constant = Attribute("ATTDEF", "C", "fixed", 2);
  const auto variable = Attribute("ATTDEF", "V", "ask", 0);
  block.insert(block.end(), constant.begin(), constant.end());
  block.insert(block.end(), variable.begin(), variable.end());
  // Code 66 announces that ATTRIBs follow the INSERT; the SEQEND added further down ends them.
  auto insert = Insert("B", {"66", "1"});
  const auto shown = Attribute("ATTRIB", "T", "%%c25", 0);
  const auto hidden = Attribute("ATTRIB", "H", "secret", 1);
  insert.insert(insert.end(), shown.begin(), shown.end());
  insert.insert(insert.end(), hidden.begin(), hidden.end());
  insert.insert(insert.end(), {"0", "SEQEND", "8", "0"});
  ASSERT_GT(Read(d, BlocksAndEntities({Block("B", block)}, insert)), 0);
  const auto made = Children(d.Root());
  ASSERT_EQ(made.size(), 1u);
  const auto group = Children(made[0]);
  ASSERT_EQ(group.size(), 4u);  // the insertion, two attributes, the constant
  EXPECT_EQ(GraphicGetKind(group[0]), GRAPHIC_KIND_INSERT);
  std::vector<std::string> texts;
  int hidden_count = 0;
  // Starts at 1 because the first member is the insertion itself.
  for (size_t i = 1; i < group.size(); ++i) {
    ASSERT_EQ(GraphicGetKind(group[i]), GRAPHIC_KIND_TEXT);
    char text[32] = "";
    TextGetText(group[i], text, sizeof text);
    texts.emplace_back(text);
    // The invisible attribute is still made and grouped, with its text intact; it merely lacks the
    // drawn flag.
    if (!(prGraphicGetFlags(group[i]) & GRAPHIC_DRAWN)) ++hidden_count;
    if (texts.back() == "fixed") {
      // Moved by the insertion's matrix.
      EXPECT_NEAR(VertexGetX(GraphicVertexAt(group[i], 0)), 5, 1e-9);
      // The subtraction reduces to 1/3: the baseline shift of a text of height 1, taken from the
      // insertion's y of 6.
      EXPECT_NEAR(VertexGetY(GraphicVertexAt(group[i], 0)), 6 - 1.3 / 3 / 1.3, 1e-9);
    }
  }
  // Sorting leaves the order of the texts in the group open. The diameter sign ends up last
  // because std::string compares characters as unsigned.
  std::sort(texts.begin(), texts.end());
  // The string is put together from two pieces because a hex escape takes in every hex digit after
  // it; "\xD825" would be read as one escape.
  EXPECT_EQ(texts, (std::vector<std::string>{"fixed", "secret", std::string("\xD8") + "25"}));
  EXPECT_EQ(hidden_count, 1);
  bool underline = false;
  // "%%u" vanishes and sets the flag, "%%d" becomes the degree sign, and "%%P" becomes plus-minus
  // despite the capital. An unknown code and a lone "%%" at the end stay as written.
  EXPECT_EQ(dxf::DxfAttributeText("a%%ub%%d%%P%%x%%", underline), "ab\xB0\xB1%%x%%");
  EXPECT_TRUE(underline);
}

// A block that inserts itself, directly or through another block, drops
// that insertion; the rest reads.
TEST(DxfInserts, SelfInsertionIsDropped) {
  dxftest::Drawing d;
  auto self = kLine;
  const auto again = Insert("SELF");
  self.insert(self.end(), again.begin(), again.end());
  const auto a = Insert("B");
  const auto b = Insert("A");
  ASSERT_GT(Read(d, BlocksAndEntities({Block("SELF", self), Block("A", a), Block("B", b)}, Insert("A"))), 0);
  TableRecord* blocks = BlocksFromDrawing(d.drawing);
  // SELF keeps just its line. A comes first, so its insertion of B stays; B's insertion of A would
  // close the circle and is the one dropped, leaving B empty.
  EXPECT_EQ(GraphicCount(BlockGetGraphic(blocks, BlocksFindBlock(blocks, "SELF")), 0, -1), 1);
  EXPECT_EQ(GraphicCount(BlockGetGraphic(blocks, BlocksFindBlock(blocks, "A")), 0, -1), 1);
  EXPECT_EQ(GraphicCount(BlockGetGraphic(blocks, BlocksFindBlock(blocks, "B")), 0, -1), 0);
  // The drawing's extents are computed without end.
  Extents* e = ExtentsNewEx();
  ExtentsRegenSelectorEx(e, d.Root(), 1, 1);
  ExtentsDispose(&e);
}

}  // namespace

namespace {

// GROUP members found by handle move into a group with the description;
// unknown handles add nothing, and a group of none is not made.
TEST(DxfGroups, MembersFoundByHandle) {
  dxftest::Drawing d;
  // Written out by hand because the lines need handles in code 5 and the OBJECTS section must
  // follow before EOF.
  std::string file = Pairs({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "5", "1A", "8", "0", "10", "0", "20", "0",
                            "30", "0", "11", "1", "21", "0", "31", "0", "0", "LINE", "5", "1B", "8", "0", "10", "0",
                            "20", "1", "30", "0", "11", "1", "21", "1", "31", "0", "0", "LINE", "5", "1C", "8", "0",
                            "10", "0", "20", "2", "30", "0", "11", "1", "21", "2", "31", "0", "0", "ENDSEC"});
  // "1c" must find the line with handle 1C, so case does not matter in handles. FF and EE match
  // nothing, which leaves the second group without members.
  file += Pairs({"0", "SECTION", "2", "OBJECTS", "0", "GROUP", "5", "30", "300", "pair", "70", "1", "340", "1A",
                 "340", "FF", "340", "1c", "0", "GROUP", "5", "31", "300", "none", "70", "1", "340", "EE", "0",
                 "ENDSEC", "0", "EOF"});
  ASSERT_GT(Read(d, file), 0);
  const auto made = Children(d.Root());
  ASSERT_EQ(made.size(), 2u);
  // Picks the child that has children of its own, so the test does not care whether the group
  // comes before or after the remaining line.
  GraphicRecord* group = GraphicGetKind(made[0]) == GRAPHIC_KIND_VERTEX && GraphicCount(made[0], 0, -1) ? made[0]
                                                                                                       : made[1];
  ASSERT_EQ(GraphicCount(group, 0, -1), 2);
  char info[32] = "";
  GraphicGetInfoString(group, info, sizeof info, nullptr);
  EXPECT_STREQ(info, "pair");
  EXPECT_NE(prGraphicGetFlags(group) & GRAPHIC_MODEL_SPACE, 0u);
  const auto members = Children(group);
  // The three lines differ in y, so 0 and 2 identify 1A and 1C, in the order in which the group
  // names them.
  EXPECT_NEAR(VertexGetY(GraphicVertexAt(members[0], 0)), 0, 1e-12);
  EXPECT_NEAR(VertexGetY(GraphicVertexAt(members[1], 0)), 2, 1e-12);
}

}  // namespace

namespace {

// Direction (1, 0) and mitre (0, 1) make a and b the y offsets of the two elements at this vertex.
// Each element has its own count in code 74 before its value, so the pairs must stay in this
// order.
std::vector<std::string> MlineVertex(double x, double a, double b) {
  return {"11", std::to_string(x), "21", "0", "31", "0", "12", "1", "22", "0", "32", "0", "13", "0", "23", "1",
          "33", "0", "74", "1", "41", std::to_string(a), "75", "0", "74", "1", "41", std::to_string(b), "75", "0"};
}

// A two-element MLINE of a filled style: a group of the fill (first, below)
// and the two element polylines at their offsets, coloured by the style.
TEST(DxfMlines, StrokesAndAFilledStyle) {
  for (const bool filled : {true, false}) {
    SCOPED_TRACE(filled);
    dxftest::Drawing d;
    std::vector<std::string> m = {"0", "MLINE", "8", "0", "2", "Standard", "40", "1", "70", "1", "71", "1", "72",
                                  "2", "73", "2", "10", "0", "20", "0", "30", "0"};
    for (const double x : {0.0, 10.0}) {
      const auto v = MlineVertex(x, 0.5, -0.5);
      m.insert(m.end(), v.begin(), v.end());
    }
    std::string file = Entities(m);
    // Cuts the EOF that Entities added, so that OBJECTS can follow. It relies on Pairs writing a
    // code and its value on separate lines; if the text were not found, erase would throw.
    file.erase(file.rfind("0\nEOF\n"));
    // The style is spelled STANDARD while the MLINE says Standard, so the match must ignore case.
    // Colour 3 is the fill's, 1 and 5 belong to the elements at 0.5 and -0.5.
    file += Pairs({"0", "SECTION", "2", "OBJECTS", "0", "MLINESTYLE", "2", "STANDARD", "70", filled ? "1" : "0", "62",
                   "3", "71", "2", "49", "0.5", "62", "1", "6", "BYLAYER", "49", "-0.5", "62", "5", "6", "BYBLOCK",
                   "0", "ENDSEC", "0", "EOF"});
    ASSERT_GT(Read(d, file), 0);
    const auto made = Children(d.Root());
    ASSERT_EQ(made.size(), 1u);
    const auto parts = Children(made[0]);
    ASSERT_EQ(parts.size(), filled ? 3u : 2u);
    // The expected colours come from the default map for the window's colour instead of fixed
    // values. Entry n - 1 holds colour n: map[0] for colour 1, map[2] for colour 3.
    dxf::DxfColours map;
    dxf::MakeDxfDefaultColours(map, dxf::DxfWindowColour());
    // The fill, when present, is child 0 and pushes both element polylines back by one.
    const size_t first = filled ? 1 : 0;
    const auto upper = Points(parts[first]);
    ASSERT_EQ(upper.size(), 2u);
    ExpectPoint(upper[0], {0, 0.5, 0}, "upper start");
    ExpectPoint(upper[1], {10, 0.5, 0}, "upper end");
    ExpectPoint(Points(parts[first + 1])[1], {10, -0.5, 0}, "lower end");
    EXPECT_EQ(static_cast<uint32_t>(GraphicGetPenColor(parts[first])), map.map[0]);
    EXPECT_EQ(GraphicGetPenStyle(parts[first + 1]), -3);
    if (filled) {
      EXPECT_EQ(GraphicGetBrushStyle(parts[0]), 1);
      EXPECT_EQ(static_cast<uint32_t>(GraphicGetBrushColor(parts[0])), map.map[2]);
      EXPECT_EQ(GraphicVertexCount(parts[0], 0, -1), 5);
      EXPECT_EQ(GraphicGetClosed(parts[0]), 1);
    }
  }
}

}  // namespace

namespace {

// Makes a paper space viewport 10 wide and 5 high, centred at (cx, 5). The view is given as
// extended data in which codes 1040 and 1070 repeat, so a value is known by its place alone:
// adding or dropping one shifts the meaning of those after it. The view height is followed by the
// view centre (2, 1).
std::vector<std::string> Viewport(int id, int status, double cx, double view_height) {
  return {"0", "VIEWPORT", "8", "0", "67", "1", "10", std::to_string(cx), "20", "5", "30", "0", "40", "10", "41",
          "5", "68", std::to_string(status), "69", std::to_string(id), "1001", "ACAD", "1000", "MVIEW", "1002", "{",
          "1070", "16", "1010", "0", "1020", "0", "1030", "0", "1010", "0", "1020", "0", "1030", "1", "1040", "0",
          "1040", std::to_string(view_height), "1040", "2", "1040", "1", "1040", "50", "1040", "0", "1040", "0",
          "1070", "0", "1070", "100", "1070", "1", "1070", "3", "1070", "0", "1070", "0", "1070", "0", "1070",
          "0", "1040", "0", "1040", "0", "1040", "0", "1040", "1", "1040", "1", "1040", "1", "1040", "1", "1070",
          "0", "1002", "{", "1002", "}", "1002", "}"};
}

// The paper space's own view (id 1) sets the view window and adds no
// graphic; another viewport places the model space through its view (its
// view height 10 over its height 5 halves every length).
TEST(DxfViewports, PaperViewAndModelSpaceThroughAViewport) {
  dxftest::Drawing d;
  // Id 1 is the paper's own view, here 8 high; the second, with id 2, is the one that shows the
  // model space.
  auto items = Viewport(1, 1, 20, 8);
  const auto second = Viewport(2, 1, 40, 10);
  items.insert(items.end(), second.begin(), second.end());
  // Unlike the viewports, the line has no code 67 and so belongs to the model space.
  items.insert(items.end(), kLine.begin(), kLine.end());
  ASSERT_GT(Read(d, Entities(items)), 0);
  TableRecord* vars = DrawingGetTable(d.drawing, "_DrawingDefaults_");
  double y1 = 0;
  ASSERT_TRUE(TableGetNumericVarEx(vars, "$VPYMIN", &y1));
  // The view centre's y is 1 and half the view height of 8 is 4, so the lower edge is -3.
  EXPECT_DOUBLE_EQ(y1, 1 - 4);
  const auto made = Children(d.Root());
  ASSERT_EQ(made.size(), 1u);  // the line, through the second viewport
  const auto pts = Points(made[0]);
  // (0,0) - view centre (2,1), times 5/10, at the viewport's centre (40,5).
  ExpectPoint(pts[0], {40 - 1, 5 - 0.5, 0}, "start");
  ExpectPoint(pts[1], {40 - 0.5, 5 - 0.5, 0}, "end");
}

// With the ModelSpace option the viewports are view insertions of
// "$MODEL_SPACE"; status 0 hides one.
TEST(DxfViewports, HiddenViewportInsertion) {
  dxftest::Drawing d;
  auto items = Viewport(2, 0, 40, 10);
  items.insert(items.end(), kLine.begin(), kLine.end());
  const std::string path = dxftest::WriteFile(d.dir, "vp.dxf", Entities(items));
  {
    // The reader is driven directly here in order to add the ModelSpace option. The context is
    // declared before the reader, which holds a pointer to it, so the reader is destroyed first.
    // Finish comes after the run and before the results are looked at.
    dxf::DxfImportContext context(d.app, d.Root(), d.drawing,
                                  static_cast<int16_t>(dxf::kDefaultImportOptions | dxf::kOptionModelSpace));
    dxf::DxfReader reader;
    ASSERT_TRUE(reader.OpenFile(path.c_str()));
    reader.SetContext(&context);
    reader.Begin("");
    ASSERT_GT(reader.RunDxfReader(), 0);
    reader.Close();
    context.Finish();
  }
  const auto made = Children(d.Root());
  // The insertion is the root's only child: the line is not placed there a second time.
  ASSERT_EQ(made.size(), 1u);
  ASSERT_EQ(GraphicGetKind(made[0]), GRAPHIC_KIND_INSERT);
  EXPECT_NE(InsertGetFlags(made[0]) & INSERT_VIEW, 0);
  // Status 0 leaves the insertion in the drawing, with its frame, and only clears its drawn flag.
  EXPECT_EQ(prGraphicGetFlags(made[0]) & GRAPHIC_DRAWN, 0u);
  TableRecord* blocks = BlocksFromDrawing(d.drawing);
  EXPECT_EQ(InsertGetBlockID(made[0]), BlocksFindBlock(blocks, "$MODEL_SPACE"));
  EXPECT_EQ(GraphicCount(made[0], 0, -1), 1);  // its frame
}

}  // namespace
