// What the Select tool relies on of the engine, through its public header:
// the continued distance walk over a parent's children, the selection's
// extents with and without pen widths, and graphics inside an outline.
#include <gtest/gtest.h>

#include <vector>

#include "toolhost.h"

namespace tooltest {
namespace {

class EngineContractTest : public testing::Test {
 protected:
  qv::toolhost::ToolHost host;
  GraphicRecord* Polyline(std::vector<std::pair<double, double>> points, GraphicRecord* parent = nullptr) {
    GraphicRecord* g = GraphicNewEx(host.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (const auto& p : points) {
      VertexSet(v, p.first, p.second, 0);
      GraphicVertexAdd(g, v);
    }
    VertexDispose(&v);
    return GraphicAdd(parent ? parent : host.root, g);
  }
};

TEST_F(EngineContractTest, ContinuedDistanceVisitsEachChildInRangeOnceInTreeOrder) {
  GraphicRecord* a = Polyline({{0, 0}, {10, 0}});
  Polyline({{0, 5}, {10, 5}});  // out of the aperture
  GraphicRecord* c = Polyline({{5, -0.5}, {5, 3}});
  GraphicRecord* group = GraphicNewEx(host.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicAdd(host.root, group);
  Polyline({{4, 0.2}, {6, 0.2}}, group);  // a group within reach counts as one child
  GraphicRecord* e = Polyline({{5, 0}, {5, 0}});
  VertexRecord* point = VertexNewEx(5, 0, 0);
  VertexRecord* nearest = VertexNewEx(0, 0, 0);
  GraphicRecord* scratch = GraphicNewEx(nullptr, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  std::vector<GraphicRecord*> hits;
  std::vector<double> distances;
  GraphicRecord* continuation = nullptr;
  GraphicRecord* hit = nullptr;
  for (int guard = 0; guard < 10; ++guard) {
    const double d = GraphicGetDistanceEx(host.root, &continuation, point, nullptr, nearest, scratch, &hit, 1.0, 0x8FF, 0, 1);
    if (d < 0) break;
    EXPECT_EQ(continuation, hit);
    hits.push_back(hit);
    distances.push_back(d);
  }
  EXPECT_EQ(hits, (std::vector<GraphicRecord*>{a, c, group, e}));
  ASSERT_EQ(distances.size(), 4u);
  EXPECT_NEAR(distances[2], 0.2, 1e-9);  // the square root was asked for
  // After the last child nothing more comes.
  EXPECT_LT(GraphicGetDistanceEx(host.root, &continuation, point, nullptr, nearest, scratch, &hit, 1.0, 0x8FF, 0, 1), 0);
  VertexDispose(&point);
  VertexDispose(&nearest);
  GraphicDispose(&scratch);
}

TEST_F(EngineContractTest, SelectionExtentsWithAndWithoutPenWidths) {
  GraphicRecord* wide = Polyline({{10, 10}, {30, 10}});
  GraphicSetPenWidth(wide, 2.0);
  GraphicSetSelected(wide, 1);
  GraphicRecord* dimension = Polyline({{10, 40}, {30, 40}});
  GraphicSetSelected(dimension, 1);
  GraphicSetSelectedByAssoc(dimension, 1);
  Polyline({{0, -50}, {1, -50}});  // not selected
  struct Case {
    int32_t pen_widths;
    double y1, y2;
  } cases[] = {{0, 10, 10}, {1, 9, 40}};  // the associated graphic has no width
  for (const Case& c : cases) {
    Extents* e = ExtentsNewEx();
    ExtentsRegenSelector(e, host.root, c.pen_widths, 1);
    ASSERT_TRUE(ExtentsValid(e)) << c.pen_widths;
    EXPECT_NEAR(ExtentsGetY1(e), c.y1, 1e-6) << c.pen_widths;
    EXPECT_NEAR(ExtentsGetY2(e), c.y2, 1e-6) << c.pen_widths;
    EXPECT_NEAR(ExtentsGetX1(e), c.pen_widths ? 9 : 10, 1e-6);
    ExtentsDispose(&e);
  }
  // Nothing selected: no valid extents.
  GraphicSetSelected(wide, 0);
  GraphicSetSelected(dimension, 0);
  Extents* e = ExtentsNewEx();
  ExtentsRegenSelector(e, host.root, 1, 1);
  EXPECT_FALSE(ExtentsValid(e));
  ExtentsDispose(&e);
}

TEST_F(EngineContractTest, GraphicsInsideAnOutlineWholeAndInPart) {
  GraphicRecord* window = GraphicNewEx(nullptr, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  VertexRecord* v = VertexNewEx(0, 0, 0);
  for (const auto& p : std::vector<std::pair<double, double>>{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}) {
    VertexSet(v, p.first, p.second, 0);
    GraphicVertexAdd(window, v);
  }
  VertexDispose(&v);
  GraphicSetClosed(window, 1);
  struct Case {
    std::vector<std::pair<double, double>> points;
    int32_t whole, part;
  } cases[] = {
      {{{2, 3}, {8, 7}}, 1, 1},          // inside
      {{{5, 5}, {15, 5}}, 0, 1},         // crosses the edge
      {{{-5, 5}, {15, 5}}, 0, 1},        // through, both ends outside
      {{{20, 20}, {30, 30}}, 0, 0},      // outside
      {{{-5, -5}, {-1, 20}}, 0, 0},      // beside
  };
  for (const Case& c : cases) {
    GraphicRecord* g = Polyline(c.points);
    EXPECT_EQ(GraphicInPolyline(g, window, 1), c.whole) << c.points[0].first << "," << c.points[0].second;
    EXPECT_EQ(GraphicInPolyline(g, window, 0), c.part) << c.points[0].first << "," << c.points[0].second;
  }
  GraphicDispose(&window);
}

}  // namespace
}  // namespace tooltest
