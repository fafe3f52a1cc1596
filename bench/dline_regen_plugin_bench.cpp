// Regenerating 10 000 double lines of 20 vertices with mitred corners,
// beside a full redraw of the same double lines, already regenerated, into
// a 2000 by 2000 bitmap in the same run: the regeneration should cost at
// most 1.5 times the redraw.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "gdi/gdi.h"
#include "bitmap_view.h"
#include "modlx40.h"

namespace {

constexpr int kSide = 2000;
constexpr int kLines = 10000;
constexpr int kVertices = 20;

// An application, a drawing of the double lines (world units = pixels) and
// a viewport on a memory DC with a 2000 by 2000 bitmap.
struct Scene : qvbench::BitmapView {
  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  int32_t method = 0;
  std::vector<GraphicRecord*> lines;
  Scene() {
    app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "bench", 0, nullptr, nullptr);
    drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    GraphicRecord* root = GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
    DrawingSetGraphic(drawing, root);
    method = RegenMethodFromName(app, "QVW25DblLine");
    const int32_t base = RegenMethodGetBaseID(app, method);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> at(50, kSide - 50), step(-15, 15);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (int i = 0; i < kLines; ++i) {
      GraphicRecord* g = GraphicNewEx(app, method, GRAPHIC_KIND_VERTEX, nullptr, 0);
      double x = at(random), y = at(random);
      for (int k = 0; k < kVertices; ++k) {
        // A zig-zag: every inner vertex is a mitred corner.
        x += 2 + std::abs(step(random));
        y += (k % 2 ? 1 : -1) * (4 + std::abs(step(random)));
        VertexSet(v, x, y, 0);
        GraphicVertexAdd(g, v);
      }
      double width = 3;
      GraphicSetProperty(g, base + 1, VT_R8, &width);
      GraphicAdd(root, g);
      lines.push_back(g);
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

void BM_DoubleLineRegen(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state)
    for (GraphicRecord* g : s.lines) RegenMethodRegen(s.app, s.method, g);
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_DoubleLineRegen)->Unit(benchmark::kMillisecond);

// The baseline: the same double lines drawn, none of them needing a
// regeneration.
void BM_DoubleLineRedraw(benchmark::State& state) {
  Scene& s = TheScene();
  for (GraphicRecord* g : s.lines) RegenMethodRegen(s.app, s.method, g);
  for (auto _ : state) {
    PatBlt(s.dc, 0, 0, kSide, kSide, WHITENESS);
    DrawingRedraw(s.drawing, s.view, nullptr, 1);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_DoubleLineRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
