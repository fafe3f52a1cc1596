// Spans of the brush kind: crossings with a polyline boundary (at
// vertices, by the even-odd and the winding rule), the chords of circles
// and rotated ellipses, and z along a span.
#include <algorithm>

#include "brush_fixture.h"

namespace brushtest {
namespace {

using SpansTest = BrushTest;

constexpr double kEps = 1e-9;

// The segments on the horizontal line at y, sorted by x.
std::vector<std::pair<double, double>> On(const std::vector<Seg>& seg, double y) {
  std::vector<std::pair<double, double>> out;
  for (const Seg& s : seg)
    if (std::fabs(s.y1 - y) < 1e-9) out.push_back({std::min(s.x1, s.x2), std::max(s.x1, s.x2)});
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(SpansTest, VertexOnTheLineCountsOnce) {
  const int16_t s = Style({{0, 0, 0, 0, 1}});
  // A diamond with its side corners on the line y = 5.
  GraphicRecord* diamond = Polygon({{5, 0}, {10, 5}, {5, 10}, {0, 5}}, {s});
  // A notch whose corner touches the line y = 3 from above.
  GraphicRecord* notch = Polygon({{0, 0}, {10, 0}, {10, 6}, {5, 3}, {0, 6}}, {s});
  Regen(diamond);
  Regen(notch);
  auto mid = On(Segments(Child(diamond)), 5);
  ASSERT_EQ(mid.size(), 1u);
  EXPECT_NEAR(mid[0].first, 0, kEps);
  EXPECT_NEAR(mid[0].second, 10, kEps);
  EXPECT_EQ(Segments(Child(diamond)).size(), 9u);
  auto touch = On(Segments(Child(notch)), 3);
  ASSERT_EQ(touch.size(), 1u);
  EXPECT_NEAR(touch[0].second - touch[0].first, 10, kEps);
  EXPECT_EQ(On(Segments(Child(notch)), 4).size(), 2u);
}

TEST_F(SpansTest, EvenOddAgainstWindingOnATwiceWoundSquare) {
  const int16_t s = Style({{0, 0, 0, 0, 1}});
  const std::vector<Pt> twice = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}};
  GraphicRecord* even_odd = Polygon(twice, {s});
  Brush w{s};
  w.flags = 4;
  GraphicRecord* winding = Polygon(twice, w);
  Regen(even_odd);
  Regen(winding);
  EXPECT_EQ(Child(even_odd), nullptr);  // every span has no length
  EXPECT_EQ(Segments(Child(winding)).size(), 9u);
}

TEST_F(SpansTest, NestedLoopsByRuleAndOrientation) {
  const int16_t s = Style({{0, 0, 0, 0, 1}});
  const std::vector<Pt> outer = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  const std::vector<Pt> same = {{3, 3}, {6, 3}, {6, 6}, {3, 6}, {3, 3}};
  const std::vector<Pt> reverse = {{3, 3}, {3, 6}, {6, 6}, {6, 3}, {3, 3}};
  struct Case {
    const char* what;
    const std::vector<Pt>* inner;
    uint16_t flags;
    size_t spans;
  } cases[] = {{"even-odd", &same, 0, 2}, {"winding, same turn", &same, 4, 1}, {"winding, reversed", &reverse, 4, 2}};
  for (const Case& c : cases) {
    std::vector<Pt> pts = outer;
    pts.insert(pts.end(), c.inner->begin(), c.inner->end());
    pts.push_back({0, 0});
    Brush b{s};
    b.flags = c.flags;
    GraphicRecord* g = Polygon(pts, b, false);
    Regen(g);
    auto at5 = On(Segments(Child(g)), 5);
    ASSERT_EQ(at5.size(), c.spans) << c.what;
    EXPECT_NEAR(at5.front().first, 0, kEps) << c.what;
    EXPECT_NEAR(at5.back().second, 10, kEps) << c.what;
    if (c.spans == 2) {
      EXPECT_NEAR(at5[0].second, 3, kEps) << c.what;
      EXPECT_NEAR(at5[1].first, 6, kEps) << c.what;
    }
  }
}

TEST_F(SpansTest, CircleChords) {
  GraphicRecord* g = Ellipse(0, 0, 5, 5, 0, {Style({{0, 0, 0, 0, 1}})});
  Regen(g);
  GraphicRecord* h = Child(g);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GraphicGetKind(h), GRAPHIC_KIND_VERTEX);
  const std::vector<Seg> seg = Segments(h);
  ASSERT_EQ(seg.size(), 9u);  // y = -4 .. 4; y = -5 only touches
  for (const Seg& s : seg) {
    const double half = std::sqrt(25 - s.y1 * s.y1);
    EXPECT_NEAR(std::min(s.x1, s.x2), -half, 1e-6);
    EXPECT_NEAR(std::max(s.x1, s.x2), half, 1e-6);
    EXPECT_EQ(Vertices(h)[0].z, 0);
  }
}

TEST_F(SpansTest, RotatedEllipseChordsEndOnTheEllipse) {
  const double cx = 1, cy = 2, a = 6, b = 3, rot = 30 * M_PI / 180;
  GraphicRecord* g = Ellipse(cx, cy, a, b, 30, {Style({{20, 0, 0, 0, 0.5}})});
  Regen(g);
  const std::vector<HV> v = Vertices(Child(g));
  ASSERT_GT(v.size(), 20u);
  for (const HV& p : v) {
    const double x = p.x - cx, y = p.y - cy;
    const double u = x * std::cos(rot) + y * std::sin(rot), w = -x * std::sin(rot) + y * std::cos(rot);
    EXPECT_NEAR(u * u / (a * a) + w * w / (b * b), 1, 1e-6);
  }
}

TEST_F(SpansTest, ZRunsAlongTheSpan) {
  // Left side at z 0, right side at z 10: z equals x along every line.
  GraphicRecord* g = GraphicNewEx(app, kind, GRAPHIC_KIND_VERTEX, nullptr, 0);
  VertexRecord* v = VertexNewEx(0, 0, 0);
  const double pts[5][3] = {{0, 0, 0}, {10, 0, 10}, {10, 10, 10}, {0, 10, 0}, {0, 0, 0}};
  for (const auto& p : pts) {
    VertexSet(v, p[0], p[1], p[2]);
    GraphicVertexAdd(g, v);
  }
  VertexDispose(&v);
  GraphicSetClosed(g, 1);
  SetBrush(g, {Style({{0, 0, 0, 0, 1, {1, -1}}})});
  GraphicAdd(root, g);
  Regen(g);
  const std::vector<HV> h = Vertices(Child(g));
  ASSERT_EQ(h.size(), 9u * 10);
  for (const HV& p : h) EXPECT_NEAR(p.z, p.x, 1e-9);
}

TEST_F(SpansTest, ManyVertexZigzagKeepsEveryCrossing) {
  // A comb of 200 teeth: each line between the teeth's roots and tips
  // crosses 400 edges and has 200 spans.
  std::vector<Pt> pts;
  for (int i = 0; i < 200; ++i) {
    pts.push_back({i * 1.0, 0.5});
    pts.push_back({i + 0.5, 10});
  }
  pts.push_back({200, 0.5});
  pts.push_back({200, 0});
  pts.push_back({0, 0});
  GraphicRecord* g = Polygon(pts, {Style({{0, 0, 0, 0, 4}})});
  Regen(g);
  EXPECT_EQ(On(Segments(Child(g)), 4).size(), 200u);
  EXPECT_EQ(On(Segments(Child(g)), 8).size(), 200u);
}

}  // namespace
}  // namespace brushtest
