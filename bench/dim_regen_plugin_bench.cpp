// Regenerating 10 000 dirty dimensions of mixed forms (linear ones,
// horizontal, vertical and aligned, with arrows inside and outside, some
// with tolerances, text above the line or a dragged text; one in ten a
// leader, one in ten a datum dimension, one in ten an angular dimension,
// of three points or of two lines, and one in ten a diameter or a radial
// dimension, its text outside or inside the circle), beside a full redraw of the same
// dimensions, already regenerated, into a 2000 by 2000 bitmap with the
// texts drawn (greeking off) in the same run: the regeneration should cost
// at most twice the redraw.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "bitmap_view.h"
#include "gdi/gdi.h"
#include "modlx40.h"

namespace {

constexpr int kSide = 2000;
constexpr int kDims = 10000;
// AppNewEx option: text is drawn however small (no greeking).
constexpr int32_t kNoGreeking = 0x2;

struct Scene : qvbench::BitmapView {
  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  int32_t method = 0, leader = 0, datum = 0, angular = 0, diameter = 0, radial = 0;
  std::vector<GraphicRecord*> dims, leaders, datums, angulars, diameters, radials;
  Scene() {
    app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "bench", kNoGreeking, nullptr, nullptr);
    drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    GraphicRecord* root = GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
    DrawingSetGraphic(drawing, root);
    TableRecord* vars = DrawingGetTable(drawing, "_DrawingDefaults_");
    TableSetNumericVar(vars, 20683, 8);  // $DIMTXT, in pixels
    TableSetNumericVar(vars, 20675, 6);  // $DIMASZ
    TableSetNumericVar(vars, 20676, 2);  // $DIMEXO
    TableSetNumericVar(vars, 20680, 4);  // $DIMEXE
    TableSetNumericVar(vars, 20731, 2);  // $DIMGAP
    method = RegenMethodFromName(app, "QVW25DimLin");
    leader = RegenMethodFromName(app, "QVW25DimLead");
    datum = RegenMethodFromName(app, "QVW25DimDat");
    angular = RegenMethodFromName(app, "QVW25DimAng");
    diameter = RegenMethodFromName(app, "QVW25DimDia");
    radial = RegenMethodFromName(app, "QVW25DimRad");
    const int32_t base = RegenMethodGetBaseID(app, method);
    std::mt19937 random(31);
    std::uniform_real_distribution<double> at(60, kSide - 60), length(8, 120), offset(10, 30);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (int i = 0; i < kDims; ++i) {
      const int form = i % 3;  // horizontal, vertical, aligned
      const double x = at(random), y = at(random), len = i % 7 == 0 ? 10 : length(random);
      const double dx = form == 1 ? 0 : len, dy = form == 0 ? 0 : form == 1 ? len : len / 2;
      const double p1[2] = {x, y}, p2[2] = {x + dx, y + dy};
      const double q[2] = {form == 0 ? x + 1 : form == 1 ? x : p2[0], form == 0 ? y : form == 1 ? y + 1 : p2[1]};
      const double off = offset(random);
      const double line[2] = {form == 1 ? p2[0] - off : p2[0] - (form == 2 ? off / 2 : 0), form == 0 ? y + off : p2[1] + (form == 2 ? off : 0)};
      if (i % 10 == 9) {
        // A leader: the text position twice, the tip and two bends.
        GraphicRecord* l = GraphicNewEx(app, leader, GRAPHIC_KIND_VERTEX, nullptr, 0);
        prVertexSetFlags(v, 0xF2);
        const double pts[5][2] = {{x, y}, {x, y}, {x, y}, {x + off, y + off}, {x + 2 * off, y + off}};
        for (const auto& p : pts) {
          VertexSet(v, p[0], p[1], 0);
          GraphicVertexAdd(l, v);
        }
        prVertexSetFlags(v, 0xF3);
        static const char kNote[] = "NOTE";
        void* note = MODLXNewEx(sizeof kNote);
        std::memcpy(note, kNote, sizeof kNote);
        MODLXDisposeEx(GraphicSetKindData(l, note, sizeof kNote));
        GraphicAdd(root, l);
        leaders.push_back(l);
        continue;
      }
      if (i % 10 == 8) {
        // A datum dimension: origin, feature point and leader end.
        GraphicRecord* d = GraphicNewEx(app, datum, GRAPHIC_KIND_VERTEX, nullptr, 0);
        const double pts[3][2] = {{60, 60}, {x, y}, {x + off, y + (i % 20 < 10 ? off / 4 : 2 * off)}};
        for (const auto& p : pts) {
          VertexSet(v, p[0], p[1], 0);
          GraphicVertexAdd(d, v);
        }
        GraphicAdd(root, d);
        datums.push_back(d);
        continue;
      }
      if (i % 10 == 7) {
        // An angular dimension: centre, side points, arc point, text handle
        // and last text position; every other one of two lines.
        GraphicRecord* a = GraphicNewEx(app, angular, GRAPHIC_KIND_VERTEX, nullptr, 0);
        const double r = off + 10;
        const double three[6][2] = {{x, y}, {x + 2 * r, y}, {x + r, y + 2 * r}, {x + r, y + r / 2}, {x + r, y + r / 2}, {x + r, y + r / 2}};
        const double two[8][2] = {{x, y}, {x, y}, {x, y + 5}, {x + 2 * r, y}, {x + 2 * r, y + r}, {x + r, y + r / 3}, {x + r, y + r / 3}, {x + r, y + r / 3}};
        const bool lines = i % 20 == 17;
        for (int k = 0; k < (lines ? 8 : 6); ++k) {
          VertexSet(v, lines ? two[k][0] : three[k][0], lines ? two[k][1] : three[k][1], 0);
          GraphicVertexAdd(a, v);
        }
        GraphicAdd(root, a);
        angulars.push_back(a);
        continue;
      }
      if (i % 10 == 6) {
        // A diameter or a radial dimension: centre, circle point, leader
        // end, last text position and text handle; every third one's text
        // inside the circle.
        const bool dia = i % 20 == 6;
        GraphicRecord* c = GraphicNewEx(app, dia ? diameter : radial, GRAPHIC_KIND_VERTEX, nullptr, 0);
        const double r = off + 10, reach = i % 30 == 16 ? r / 2 : r + off;
        const double end[2] = {x + reach * 0.8, y + reach * 0.6};
        const double pts[5][2] = {{x, y}, {x + r, y}, {end[0], end[1]}, {end[0], end[1]}, {end[0], end[1]}};
        for (const auto& p : pts) {
          VertexSet(v, p[0], p[1], 0);
          GraphicVertexAdd(c, v);
        }
        GraphicAdd(root, c);
        (dia ? diameters : radials).push_back(c);
        continue;
      }
      GraphicRecord* g = GraphicNewEx(app, method, GRAPHIC_KIND_VERTEX, nullptr, 0);
      for (const double* p : {q, p1, p2, line}) {
        VertexSet(v, p[0], p[1], 0);
        GraphicVertexAdd(g, v);
      }
      if (i % 5 == 4)
        for (int k = 0; k < 2; ++k) {
          VertexSet(v, line[0] + 5 * k, line[1] + 5 * k, 0);
          GraphicVertexAdd(g, v);
        }
      GraphicAdd(root, g);
      uint16_t on = 1;
      if (i % 4 == 1) {
        GraphicSetProperty(g, base + 28, VT_UI2, &on);  // $DIMTOL
        double tp = 0.2, tm = i % 8 == 1 ? 0.2 : 0.1;
        GraphicSetProperty(g, base + 25, VT_R8, &tp);
        GraphicSetProperty(g, base + 24, VT_R8, &tm);
      }
      if (i % 6 == 2) GraphicSetProperty(g, base + 20, VT_UI2, &on);  // $DIMTAD
      if (i % 9 == 3) {
        uint16_t tick = 10;
        GraphicSetProperty(g, base + 4, VT_UI2, &tick);
      }
      dims.push_back(g);
    }
    VertexDispose(&v);
    // Every dimension has its block and its children, as one read from a
    // file or drawn before has.
    for (GraphicRecord* g : dims) RegenMethodRegen(app, method, g);
    for (GraphicRecord* g : leaders) RegenMethodRegen(app, leader, g);
    for (GraphicRecord* g : datums) RegenMethodRegen(app, datum, g);
    for (GraphicRecord* g : angulars) RegenMethodRegen(app, angular, g);
    for (GraphicRecord* g : diameters) RegenMethodRegen(app, diameter, g);
    for (GraphicRecord* g : radials) RegenMethodRegen(app, radial, g);
    Open(drawing, kSide);
  }
  ~Scene() {
    Close();
    DrawingDispose(&drawing);
    AppDispose(&app);
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void BM_DimensionRegen(benchmark::State& state) {
  Scene& s = TheScene();
  const std::pair<const std::vector<GraphicRecord*>*, int32_t> kinds[6] = {
      {&s.dims, s.method},       {&s.leaders, s.leader},     {&s.datums, s.datum},
      {&s.angulars, s.angular}, {&s.diameters, s.diameter}, {&s.radials, s.radial}};
  for (auto _ : state)
    for (const auto& [graphics, method] : kinds)
      for (GraphicRecord* g : *graphics) {
        GraphicSetDirty(g, 1);
        RegenMethodRegen(s.app, method, g);
      }
  state.SetItemsProcessed(state.iterations() * kDims);
}
BENCHMARK(BM_DimensionRegen)->Unit(benchmark::kMillisecond);

// The baseline: the same dimensions drawn, none of them needing a
// regeneration.
void BM_DimensionRedraw(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    PatBlt(s.dc, 0, 0, kSide, kSide, WHITENESS);
    DrawingRedraw(s.drawing, s.view, nullptr, 1);
  }
  state.SetItemsProcessed(state.iterations() * kDims);
}
BENCHMARK(BM_DimensionRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
