// The GAUGETOOLS40 test fixture.
#include "gauge_fixture.h"

#include <cmath>

#include "modlx/records.h"

namespace gaugetest {

namespace {
// Builds the graphics the hatch tests pick from and reads the tool's state back for exact
// comparison. Poly and Arc may run at any time, but MenuWords and Pieces read host->dragger, so
// BeginHatch must come first. Coordinates are rounded to six decimals, so 49.9999999996 compares
// equal to 50, and adding 0.0 turns a negative zero into plain zero.
double Round(double v) { return std::round(v * 1e6) / 1e6 + 0.0; }
}  // namespace

GraphicRecord* GaugeTest::Poly(const Points& pts, GraphicRecord* parent) {
  GraphicRecord* g = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  VertexRecord* v = VertexNewEx(0, 0, 0);
  for (const auto& p : pts) {
    VertexSet(v, p.first, p.second, 0);
    GraphicVertexAdd(g, v);
  }
  VertexDispose(&v);
  GraphicAdd(parent ? parent : host->root, g);
  // With a parent the IDs are left to the caller, who adds the finished group to the root and
  // numbers its whole tree there.
  if (!parent) GraphicSetTreeIDs(g, host->drawing);
  return g;
}

GraphicRecord* GaugeTest::Arc(double cx, double cy, double r, double start, double end, GraphicRecord* parent) {
  GraphicRecord* g = GraphicNewEx(host->app, -1, GRAPHIC_KIND_ARC, nullptr, 1);
  ArcSetXYRSE(g, cx, cy, 0, r, start, end);
  GraphicAdd(parent ? parent : host->root, g);
  if (!parent) GraphicSetTreeIDs(g, host->drawing);
  return g;
}

void GaugeTest::BeginHatch() {
  int32_t r = 0;
  ASSERT_NE(host->Start(plugin, 4, &r, plugin.first_id), nullptr);
  EXPECT_EQ(r, 4 + 0x40);
  host->UpdateWindow();
  // Beeps and boxes from the start are dropped, so a test counts its own only.
  ClearRecorded();
}

std::vector<int32_t> GaugeTest::MenuWords() {
  std::vector<int32_t> words;
  auto first = Fn<int32_t (*)(void*)>("EDDgetfirstLMIDS");
  auto next = Fn<int32_t (*)(void*)>("EDDgetnextLMIDS");
  // A zero word ends the list and is not stored.
  for (int32_t w = first(host->dragger); w; w = next(host->dragger)) words.push_back(w);
  return words;
}

std::vector<Points> GaugeTest::Pieces() {
  std::vector<Points> out;
  for (GraphicRecord* g : Tool()->pieces()) {
    Points pts;
    if (GraphicGetKind(g) == GRAPHIC_KIND_ARC) {
      qv::tools::PathPoint a, b;
      qv::tools::PieceEnds(g, &a, &b);
      pts = {{Round(a.x), Round(a.y)}, {Round(b.x), Round(b.y)}};
    } else {
      for (const auto& p : qv::tools::ReadPathPoints(g)) pts.emplace_back(Round(p.x), Round(p.y));
    }
    out.push_back(pts);
  }
  return out;
}

std::vector<GraphicRecord*> GaugeTest::Hatches() {
  std::vector<GraphicRecord*> out;
  // The brush kind keeps its method only for a vector brush style: a hatch
  // is known by the closed bit of its text flags.
  for (GraphicRecord* g : Graphics())
    if ((GraphicGetTextFlags(g) & 1) && (prGraphicGetFlags(g) & 1)) out.push_back(g);
  return out;
}

}  // namespace gaugetest
