// Reading the 39 properties of dimensions through GraphicGetPropertyEx,
// beside reading as many built-in properties of the same dimensions in the
// same run: the cost per property of a dimension's own properties (the
// plug-in's routing and the block at fixed offsets) against the engine's.
#include <benchmark/benchmark.h>

#include <vector>

#include "modlx40.h"

namespace {

constexpr int kDimensions = 100000;
// Built-in properties of a vertex graphic with a regen method.
constexpr int32_t kBuiltIn[] = {PROPERTY_PEN_COLOR,  PROPERTY_PEN_WIDTH, PROPERTY_PEN_STYLE,
                                PROPERTY_BRUSH_STYLE, PROPERTY_LAYER,     PROPERTY_BRUSH_COLOR};

struct Dimensions {
  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  std::vector<GraphicRecord*> graphics;
  int32_t base = 0;
  Dimensions() {
    app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "DimBench", 0, nullptr, nullptr);
    drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    GraphicRecord* root = GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
    DrawingSetGraphic(drawing, root);
    int32_t method = RegenMethodFromName(app, "QVW25DimLin");
    base = RegenMethodGetBaseID(app, method);
    graphics.reserve(kDimensions);
    for (int i = 0; i < kDimensions; ++i) {
      GraphicRecord* g = GraphicNewEx(app, method, GRAPHIC_KIND_VERTEX, nullptr, 0);
      GraphicAdd(root, g);
      double v = 0;
      GraphicGetPropertyEx(g, base + 2, 0, VT_R8, &v);  // makes the block
      graphics.push_back(g);
    }
  }
};

Dimensions& Shared() {
  static Dimensions d;
  return d;
}

void BM_DimensionProperties(benchmark::State& state) {
  Dimensions& d = Shared();
  for (auto _ : state) {
    for (GraphicRecord* g : d.graphics) {
      for (int32_t n = 1; n <= 39; ++n) {
        double v = 0;
        GraphicGetPropertyEx(g, d.base + n, 0, VT_R8, &v);
        benchmark::DoNotOptimize(v);
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kDimensions * 39);
}

void BM_BuiltInProperties(benchmark::State& state) {
  Dimensions& d = Shared();
  for (auto _ : state) {
    for (GraphicRecord* g : d.graphics) {
      for (int i = 0; i < 39; ++i) {
        double v = 0;
        GraphicGetPropertyEx(g, kBuiltIn[i % 6], 0, VT_R8, &v);
        benchmark::DoNotOptimize(v);
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kDimensions * 39);
}

BENCHMARK(BM_BuiltInProperties)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DimensionProperties)->Unit(benchmark::kMillisecond);

}  // namespace
