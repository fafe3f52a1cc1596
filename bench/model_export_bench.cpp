// The model library's export walk: ExportDrawingToModel with an exporter
// that only counts, over 100 000 two-point lines on ten layers and 1 000
// insertions of a ten-line block, beside a deep copy of the same root
// (GraphicCopyEx) in the same run.  The walk is to stay within twice the
// copy.  Items per second read as top-level graphics per second.
#include <benchmark/benchmark.h>

#include <string>

#include "model3d/model3d.h"
#include "modlx40.h"

namespace {

struct Counter : CModelExporter {
  int64_t polylines = 0;
  using CModelExporter::CModelExporter;
  void ExportPolyline(CPolyLine3D*) override { ++polylines; }
};

struct Scene {
  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  int64_t top_level = 0;
  Scene() {
    app = AppNewEx(nullptr, nullptr, "/tmp/qv_model_export_bench.ini", nullptr, "bench", 0, nullptr, nullptr);
    drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    DrawingSetGraphic(drawing, GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
    GraphicRecord* root = DrawingGetRootGraphic(drawing);
    uint16_t layers[10];
    for (int i = 0; i < 10; ++i)
      layers[i] = LayerNew(drawing, ("L" + std::to_string(i)).c_str(), 1, 0, 0, i + 1, 0, 0);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    auto line = [&](GraphicRecord* parent, double x, double y, uint16_t layer) {
      GraphicRecord* g = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 1);
      VertexSet(v, x, y, 0);
      GraphicVertexAdd(g, v);
      VertexSet(v, x + 0.5, y + 0.5, 0);
      GraphicVertexAdd(g, v);
      GraphicSetLayer(g, layer);
      GraphicAdd(parent, g);
    };
    for (int i = 0; i < 100000; ++i) line(root, i % 1000, i / 1000, layers[i % 10]);
    GraphicRecord* block = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_ROOT, nullptr, 1);
    for (int i = 0; i < 10; ++i) line(block, i, 0, layers[i]);
    TableRecord* blocks = BlocksFromDrawing(drawing);
    const uint16_t id = BlocksAddBlock(blocks, "PART", block);
    for (int i = 0; i < 1000; ++i) {
      GraphicRecord* insert = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_INSERT, nullptr, 1);
      Matrix* m = MatrixNewEx();
      MatrixSetElement(m, 3, 0, i);
      InsertSetData(insert, blocks, id, m);
      MatrixDispose(&m);
      GraphicAdd(root, insert);
    }
    VertexDispose(&v);
    top_level = 101000;
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void BM_ExportWalk(benchmark::State& state) {
  Scene& s = TheScene();
  int64_t offered = 0;
  for (auto _ : state) {
    Counter counter(s.app, s.drawing, CLayer3D());
    CDrawingWalker walker(&counter, s.app, DrawingGetRootGraphic(s.drawing), s.drawing, CMatrixHolder(), 1, "");
    walker.m_progress_off = 1;
    benchmark::DoNotOptimize(walker.ExportDrawingToModel());
    offered = counter.polylines;
  }
  state.counters["polylines"] = static_cast<double>(offered);
  state.SetItemsProcessed(state.iterations() * s.top_level);
}
BENCHMARK(BM_ExportWalk)->Unit(benchmark::kMillisecond);

// Baseline: a deep copy of the same root.
void BM_DeepCopyBaseline(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    GraphicRecord* copy = GraphicCopyEx(DrawingGetRootGraphic(s.drawing), nullptr, 0, 0);
    benchmark::DoNotOptimize(copy);
    GraphicDumpAll(&copy);
  }
  state.SetItemsProcessed(state.iterations() * s.top_level);
}
BENCHMARK(BM_DeepCopyBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
