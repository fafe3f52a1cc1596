// What the tests of the polygon, rectangle, perpendicular, parallel and
// tangent line tools share: a tool of STROKETOOLS40 started in the tool
// host, the edit-bar walk, the temporary and committed graphics' vertices,
// lines and arcs put into the drawing, undo and redo of a commit.
#pragma once

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "construction.h"
#include "graphic_dragger.h"
#include "mfc/cstring.h"
#include "tool_fixture.h"
#include "win/ui.h"

namespace tooltest {

using Points = std::vector<std::pair<double, double>>;
constexpr double kShapePi = 3.14159265358979323846;

class ShapeTest : public ToolTest {
 protected:
  void StartTool(int32_t index, int32_t reset) {
    int32_t r = 0;
    ASSERT_NE(host->Start(plugin, index, &r), nullptr);
    ASSERT_EQ(r, reset);
    qv::win::ClearRecorded();
  }
  GraphicRecord* Added() { return Fn<GraphicRecord* (*)(void*)>("EDDgetAddedGraphic")(host->dragger); }
  // Vertices rounded to 1e-6.
  static Points Vertices(GraphicRecord* g) {
    Points p;
    uintptr_t it = 0;
    for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0xFFFF); v; v = GraphicVertexNext(g, &it, 0, 0xFFFF))
      p.emplace_back(std::round(VertexGetX(v) * 1e6) / 1e6 + 0.0, std::round(VertexGetY(v) * 1e6) / 1e6 + 0.0);
    return p;
  }
  // The temporary graphic of the active tool (the rubber band).
  GraphicRecord* Temp() {
    auto* d = static_cast<qv::tools::CGraphicDragger*>(static_cast<qv::tools::CDragger*>(host->dragger));
    return d->temp_graphic();
  }
  GraphicRecord* Keep(GraphicRecord* g) { return GraphicAdd(host->root, g); }
  GraphicRecord* Line(double x1, double y1, double x2, double y2) {
    GraphicRecord* g = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexRecord* v = VertexNewEx(x1, y1, 0);
    GraphicVertexAdd(g, v);
    VertexSet(v, x2, y2, 0);
    GraphicVertexAdd(g, v);
    VertexDispose(&v);
    return Keep(g);
  }
  GraphicRecord* Arc(double cx, double cy, double major, double minor, double start, double end, double rotation) {
    GraphicRecord* g = GraphicNewEx(host->app, 0xFFFF, GRAPHIC_KIND_ARC, nullptr, 0);
    EXPECT_TRUE(ArcSetXYRRSERot(g, cx, cy, 0, major, minor, start, end, rotation));
    return Keep(g);
  }
  GraphicRecord* Circle(double cx, double cy, double r) { return Arc(cx, cy, r, r, 0, 2 * kShapePi, 0); }
  GraphicRecord* ConstructionLine(double x1, double y1, double x2, double y2) {
    GraphicRecord* g = Line(x1, y1, x2, y2);
    qv::tools::MakeConstructionGraphic(g, host->drawing);
    return g;
  }
  size_t Beeps() { return qv::win::RecordedBeeps().size(); }
  // Cancel leaves the view as a fresh render of the drawing.
  void CheckCancelLeavesAFreshRender() {
    Call0("EDDcancel");
    const std::vector<uint32_t> after = host->Pixels();
    DrawingRedraw(host->drawing, host->view, nullptr, 0);
    EXPECT_EQ(after, host->Pixels());
  }
};

}  // namespace tooltest
