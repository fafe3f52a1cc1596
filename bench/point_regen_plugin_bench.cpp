// Regenerating 100 000 star points, beside a full redraw of the same
// points, already regenerated, into a 2000 by 2000 bitmap in the same run:
// the regeneration should cost at most 1.5 times the redraw.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "gdi/gdi.h"
#include "bitmap_view.h"
#include "modlx40.h"

namespace {

constexpr int kSide = 2000;
constexpr int kPoints = 100000;

// An application, a drawing of the points (world units = pixels) and a
// viewport on a memory DC with a 2000 by 2000 bitmap.
struct Scene : qvbench::BitmapView {
  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  int32_t method = 0;
  std::vector<GraphicRecord*> points;
  Scene() {
    app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "bench", 0, nullptr, nullptr);
    drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    GraphicRecord* root = GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
    DrawingSetGraphic(drawing, root);
    method = RegenMethodFromName(app, "QVW30POINT");
    const int32_t base = RegenMethodGetBaseID(app, method);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> at(10, kSide - 10);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (int i = 0; i < kPoints; ++i) {
      GraphicRecord* g = GraphicNewEx(app, method, GRAPHIC_KIND_VERTEX, nullptr, 0);
      VertexSet(v, at(random), at(random), 0);
      GraphicVertexAdd(g, v);
      double size = 8;
      uint16_t star = 1;
      GraphicSetProperty(g, base + 2, VT_R8, &size);
      GraphicSetProperty(g, base + 1, VT_UI2, &star);
      GraphicAdd(root, g);
      points.push_back(g);
    }
    VertexDispose(&v);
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

void BM_StarPointRegen(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state)
    for (GraphicRecord* g : s.points) RegenMethodRegen(s.app, s.method, g);
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_StarPointRegen)->Unit(benchmark::kMillisecond);

// The baseline: the same points drawn, none of them needing a
// regeneration.
void BM_StarPointRedraw(benchmark::State& state) {
  Scene& s = TheScene();
  for (GraphicRecord* g : s.points) RegenMethodRegen(s.app, s.method, g);
  for (auto _ : state) {
    PatBlt(s.dc, 0, 0, kSide, kSide, WHITENESS);
    DrawingRedraw(s.drawing, s.view, nullptr, 1);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_StarPointRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
