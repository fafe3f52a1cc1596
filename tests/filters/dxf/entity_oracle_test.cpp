// The generated drawings of every text release read entity by entity
// against what the independent library (entity_oracle.py) reads from the
// same file: polyline vertices with their bulge arcs' points on the arc the
// library computes (within 1e-9), meshes, faces, solids and traces, text
// positions and heights by the import's rules, insertion placements and
// attribute texts.  Each record must find a graphic of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "dxf_exports.h"
#include "dxf_test_support.h"

namespace {

using dxftest::P;
using dxftest::Points;

// Compares each axis on its own, with the limit itself still passing. A coordinate that is not a
// number fails, because every comparison with it is false.
bool Near(const P& a, const P& b, double tolerance = 1e-9) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

// Walks depth first and lists a parent before its children. An insertion is listed but not
// entered, so the graphics below it cannot be taken for records of their own.
void Collect(GraphicRecord* parent, std::vector<GraphicRecord*>& out) {
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(parent, &it, 0, -1); g; g = GraphicNext(parent, &it, 0, -1)) {
    out.push_back(g);
    if (GraphicGetKind(g) != GRAPHIC_KIND_INSERT) Collect(g, out);
  }
}

// A failed read leaves zeros, so a record that ends early yields the origin rather than leftover
// values.
P ReadPoint(std::istringstream& in) {
  P p{};
  in >> p.x >> p.y >> p.z;
  return p;
}

// A polyline: each vertex in turn, after a bulged one its arc's points on
// the library's arc, and a closed one ending on its first vertex.
bool PolylineMatches(GraphicRecord* g, std::istringstream in) {
  int closed = 0, n = 0;
  in >> closed >> n;
  const auto pts = Points(g);
  size_t at = 0;
  P first{};
  for (int i = 0; i < n; ++i) {
    const P v = ReadPoint(in);
    // The bulge is read just to move past it; the centre, the radius and the count k of points
    // between this vertex and the next drive the check.
    double bulge, cx, cy, r;
    int k;
    in >> bulge >> cx >> cy >> r >> k;
    if (i == 0) first = v;
    if (at >= pts.size() || !Near(pts[at], v)) return false;
    ++at;
    // An arc point is judged by its distance from the centre in the XY plane, so the graphic may
    // divide the arc in its own way as long as it has k points.
    for (int j = 0; j < k; ++j, ++at)
      if (at >= pts.size() || std::fabs(std::hypot(pts[at].x - cx, pts[at].y - cy) - r) > 1e-9) return false;
  }
  // Closing needs both signs: the first vertex repeated as the last point, and the closed flag.
  // Three plain vertices thus give 3 points when open and 4 when closed.
  if (closed) {
    if (at >= pts.size() || !Near(pts[at], first)) return false;
    ++at;
    if (GraphicGetClosed(g) != 1) return false;
  }
  return at == pts.size();
}

bool MeshMatches(GraphicRecord* g, std::istringstream in) {
  int m, n, count;
  in >> m >> n >> count;
  int32_t gm = 0, gn = 0;
  GraphicGetMeshCounts(g, &gm, &gn);
  const auto pts = Points(g);
  if (gm != m || gn != n || pts.size() != static_cast<size_t>(count)) return false;
  for (const P& p : pts)
    if (!Near(p, ReadPoint(in))) return false;
  return true;
}

// `order[i]` names the record's corner that point i of the graphic must equal. For a record of
// three corners the fourth read fails and adds the origin, which the order {0, 1, 2} does not use.
bool CornersMatch(GraphicRecord* g, std::istringstream in, const std::vector<int>& order) {
  std::vector<P> corners;
  for (int i = 0; i < 4 && in; ++i) corners.push_back(ReadPoint(in));
  const auto pts = Points(g);
  if (pts.size() != order.size()) return false;
  for (size_t i = 0; i < order.size(); ++i)
    if (static_cast<size_t>(order[i]) >= corners.size() || !Near(pts[i], corners[static_cast<size_t>(order[i])]))
      return false;
  return true;
}

// The engine alignment of the DXF justification codes.
int16_t Alignment(int h, int v) {
  // Rows are the vertical code 0 to 3, columns the horizontal code 0 to 5; a code out of range
  // counts as 0. For example h=2, v=3 gives 2, and h=4, v=1 gives 8.
  static const int16_t table[4][6] = {{8, 9, 10, 8, 8, 8}, {8, 9, 10, 8, 8, 8}, {4, 5, 6, 8, 8, 8}, {0, 1, 2, 8, 8, 8}};
  return table[v < 0 || v > 3 ? 0 : v][h < 0 || h > 5 ? 0 : h];
}

bool TextMatches(GraphicRecord* g, std::istringstream in) {
  const P insert = ReadPoint(in), align = ReadPoint(in);
  double height, rotation;
  int h, v;
  in >> height >> h >> v >> rotation;
  // The insertion point holds just for v=0 with h=0 or h above 2; h=1, v=0 already takes the
  // alignment point. The test uses v as read, before it is brought into range.
  P ref = (h == 0 || h > 2) && v == 0 ? insert : align;
  const int vv = v < 0 || v > 3 ? 0 : v;
  // The reference point moves down, square to the text's direction. A height of 3 at v=0 shifts by
  // 1: at rotation 0 y drops by 1, at a quarter turn x grows by 1.
  const double shift = vv == 0 ? height / 3 : vv == 2 ? height / 6 : 0;
  ref.x += std::sin(rotation) * shift;
  ref.y -= std::cos(rotation) * shift;
  const auto pts = Points(g);
  return !pts.empty() && Near(pts[0], ref) && std::fabs(TextGetH(g, nullptr) - height * 4 / 3) < 1e-9 &&
         GraphicTextGetRefPointJustEx(g) == Alignment(h, v);
}

bool AttribMatches(GraphicRecord* g, std::istringstream in) {
  double height;
  std::string text;
  in >> height;
  // Skips the blank after the height, then takes the rest of the line, so a text with spaces stays
  // whole.
  std::getline(in >> std::ws, text);
  char got[256] = {};
  TextGetText(g, got, sizeof got);
  return text == got && std::fabs(TextGetH(g, nullptr) - height * 1.3) < 1e-9;
}

bool InsertMatches(GraphicRecord* g, std::istringstream in) {
  Matrix* m = InsertGetMatrix(g, nullptr);
  if (!m) return false;
  bool ok = true;
  // The origin and the ends of the three unit axes fix an affine placement completely, so
  // position, rotation and scales are all compared through four transformed points.
  for (const P& block : {P{0, 0, 0}, P{1, 0, 0}, P{0, 1, 0}, P{0, 0, 1}}) {
    VertexRecord* v = VertexNewEx(block.x, block.y, block.z);
    VertexTransform(v, m);
    ok = ok && Near({VertexGetX(v), VertexGetY(v), VertexGetZ(v)}, ReadPoint(in));
    VertexDispose(&v);
  }
  MatrixDispose(&m);
  return ok;
}

bool Matches(GraphicRecord* g, const std::string& kind, const std::string& rest) {
  const int32_t k = GraphicGetKind(g);
  std::istringstream in(rest);
  if (kind == "POLY") return k == GRAPHIC_KIND_VERTEX && PolylineMatches(g, std::move(in));
  if (kind == "MESH") return k == GRAPHIC_KIND_MESH && MeshMatches(g, std::move(in));
  if (kind == "FACE") {
    int n = 0;
    in >> n;
    return k == GRAPHIC_KIND_SURFACE && CornersMatch(g, std::move(in), n == 3 ? std::vector<int>{0, 1, 2}
                                                                              : std::vector<int>{0, 1, 2, 3});
  }
  // The outline visits the last two corners in swapped order and returns to the first: five points
  // for four corners.
  if (kind == "QUAD") return k == GRAPHIC_KIND_VERTEX && CornersMatch(g, std::move(in), {0, 1, 3, 2, 0});
  if (kind == "TEXT") return k == GRAPHIC_KIND_TEXT && TextMatches(g, std::move(in));
  if (kind == "ATTRIB") return k == GRAPHIC_KIND_TEXT && AttribMatches(g, std::move(in));
  if (kind == "INSERT") return k == GRAPHIC_KIND_INSERT && InsertMatches(g, std::move(in));
  return false;
}

TEST(DxfRealFiles, EntitiesEqualTheIndependentReading) {
  const std::string dir = dxftest::GeneratedFiles();
  if (dir.empty()) GTEST_SKIP() << "the independent DXF library (python3-ezdxf) is not installed";
  for (const char* release : {"R12", "R2000", "R2004", "R2007", "R2010", "R2013", "R2018"}) {
    const std::string path = dir + "/drawing_" + release + ".dxf";
    SCOPED_TRACE(path);
    const std::string oracle = dxftest::Command("/usr/bin/python3 " + std::string(QV_TEST_SOURCE_DIR) +
                                                "/entity_oracle.py '" + path + "' 2>/dev/null");
    ASSERT_FALSE(oracle.empty());
    dxftest::Drawing d;
    ASSERT_GT(DXFREAD(path.c_str(), nullptr, d.Root(), d.drawing, d.app, 0, 0), 0);
    std::vector<GraphicRecord*> graphics;
    Collect(d.Root(), graphics);
    // Each graphic can serve one record, so two equal records need two graphics. The first free
    // match is taken.
    std::vector<bool> used(graphics.size(), false);
    std::istringstream lines(oracle);
    std::string line;
    int records = 0;
    while (std::getline(lines, line)) {
      const size_t space = line.find(' ');
      const std::string kind = line.substr(0, space), rest = space == std::string::npos ? "" : line.substr(space + 1);
      bool found = false;
      for (size_t i = 0; i < graphics.size() && !found; ++i)
        if (!used[i] && Matches(graphics[i], kind, rest)) found = used[i] = true;
      EXPECT_TRUE(found) << line;
      ++records;
    }
    // A lower bound, so that a reading cut short after a few matching lines does not pass.
    EXPECT_GE(records, 18);
  }
}

}  // namespace
