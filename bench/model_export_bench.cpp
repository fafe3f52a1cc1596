// The model library's export walk: ExportDrawingToModel with an exporter
// that only counts, over 100 000 two-point lines on ten layers and 1 000
// insertions of a ten-line block, beside a deep copy of the same root
// (GraphicCopyEx) in the same run.  The walk is to stay within twice the
// copy.  Items per second read as top-level graphics per second.  And the
// text branch: 10 000 two-line texts exported line by line beside the
// 20 000 line measurements (TextEngineWidthOf) they need, within twice
// those.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "model3d/model3d.h"
#include "modlx40.h"

namespace {

struct Counter : CModelExporter {
  int64_t polylines = 0, texts = 0;
  using CModelExporter::CModelExporter;
  void ExportPolyline(CPolyLine3D*) override { ++polylines; }
  void ExportText(CText3D*) override { ++texts; }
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

// The export of the whole drawing to a counting exporter, once an iteration;
// the last counts.
Counter& WalkEach(benchmark::State& state, AppRecord* app, DrawingRecord* drawing, std::unique_ptr<Counter>& last) {
  for (auto _ : state) {
    last = std::make_unique<Counter>(app, drawing, CLayer3D());
    CDrawingWalker walker(last.get(), app, DrawingGetRootGraphic(drawing), drawing, CMatrixHolder(), 1, "");
    walker.m_progress_off = 1;
    benchmark::DoNotOptimize(walker.ExportDrawingToModel());
  }
  return *last;
}

void BM_ExportWalk(benchmark::State& state) {
  Scene& s = TheScene();
  std::unique_ptr<Counter> last;
  state.counters["polylines"] = static_cast<double>(WalkEach(state, s.app, s.drawing, last).polylines);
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

// 10 000 texts of two lines, on a grid.
struct TextScene {
  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  double line_height = 0;
  TextScene() {
    app = AppNewEx(nullptr, nullptr, "/tmp/qv_model_export_text_bench.ini", nullptr, "bench", 0, nullptr, nullptr);
    drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    DrawingSetGraphic(drawing, GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
    GraphicRecord* root = DrawingGetRootGraphic(drawing);
    for (int i = 0; i < 10000; ++i) {
      GraphicRecord* g = CText3D(CCommonAttr(), CVertex3D(i % 100 * 50.0, i / 100 * 30.0, 0, 1), "", "Arial", 0, 10,
                                 40, 0, 0, 2)
                             .CreateGraphic(app, root, drawing);
      GraphicSetInfoString(g, i % 2 ? "Bolt M8 x 40\nDIN 933" : "Washer 8.4\nDIN 125");
      TextUpdate(g);
      if (!line_height) line_height = TextGetH(g, nullptr) / 2;
    }
  }
};

TextScene& TheTextScene() {
  static TextScene scene;
  return scene;
}

void BM_ExportTexts(benchmark::State& state) {
  TextScene& s = TheTextScene();
  std::unique_ptr<Counter> last;
  state.counters["lines"] = static_cast<double>(WalkEach(state, s.app, s.drawing, last).texts);
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ExportTexts)->Unit(benchmark::kMillisecond);

// Baseline: the measurements of the same lines alone.
void BM_TextWidthsBaseline(benchmark::State& state) {
  TextScene& s = TheTextScene();
  const char* lines[] = {"Washer 8.4", "DIN 125", "Bolt M8 x 40", "DIN 933"};
  const double h = s.line_height;
  for (auto _ : state) {
    TextEngineSetup(0, 0, 100 / h, 100 / h);
    double sum = 0;
    for (int i = 0; i < 20000; ++i) sum += TextEngineWidthOf(h, 0, 0, 0, 0, 0, 0, "Arial", 0, lines[i % 4], 0);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TextWidthsBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
