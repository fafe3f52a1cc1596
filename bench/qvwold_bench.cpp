// Importing a 2.x drawing of 100 000 line records (with their pen, brush
// and layer tables) through the 2.x filter, beside making the same 100 000
// lines through the engine's exports in the same run (a template graphic,
// two vertices each, added to the root): the baseline.  Target: the import
// within 2 times the baseline.
//
// Figures (one run, load 12, CPU medians of 5): the import 67 ms beside
// 10-11 ms for the baseline, 6-7 times.  The import gives every line its
// pen colour, style, width and scale system one setter at a time, and each
// setter makes the shared pen record of the value so far (and gives back
// the one before): most of the import is that record churn.  Callgrind,
// one import: 825 -> 685 million instructions with entry names formed
// without a formatted print, the value index reusing its nodes (and the
// last table's index at hand), freed slots not scanning for the highest
// used one and copied styles finding their governing template once.
// Then one pen record per line (GraphicSetPenAttributes), layers and open
// outlines not looked at again by later table records, the record head
// read in two runs, and the shared records' repeated moves made by their
// use counts: 685 -> 273 million instructions (the baseline's loop about
// 115 million: 2.4 times); CPU medians at load 10: 20-23 ms beside 8.5 ms,
// 2.3-2.7 times (the code before this, in the same run: 4.3-7.8 times).
// With small engine blocks reused in one inline step and styles copied
// from a template without an info string looking nothing up (callgrind,
// one import, the heap's lists still empty): 284 -> 269 million
// instructions; CPU medians of 5 at load 21, beside the code before in the
// same run: 2.3 times before, 2.3-2.5 after (the run's noise is larger
// than the change).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "modlx40.h"
#include "old_file_builder.h"
#include "qvwold_exports.h"

namespace {

constexpr int kLines = 100000;

struct Fixture {
  std::vector<uint8_t> bytes;
  AppRecord* app = nullptr;
  Fixture() {
    // Counts are 16-bit: four pages of 25 000 lines each.
    oldfile::File f;
    for (int page = 0; page < 4; ++page) {
      std::vector<oldfile::Bytes> lines;
      lines.reserve(kLines / 4);
      for (int j = 0; j < kLines / 4; ++j) {
        const int i = page * (kLines / 4) + j;
        lines.push_back(oldfile::Line(i % 1000, i / 1000, i % 1000 + 0.5, i / 1000 + 0.25, i % 4, i % 8));
      }
      f.Add(oldfile::Page(lines,
                          oldfile::Table({oldfile::TablePen(0xFF, 1, 0), oldfile::TablePen(0xFF00, 2, 24),
                                          oldfile::TablePen(0xFF0000, 3, 48), oldfile::TablePen(0, 4, 0)}),
                          oldfile::Table({oldfile::TableBrush(0, 1)})));
    }
    bytes = f.Bytes_();
    char pattern[] = "/tmp/qvw20bench.XXXXXX";
    const std::string ini = std::string(mkdtemp(pattern)) + "/bench.ini";
    app = AppNewEx(nullptr, nullptr, ini.c_str(), nullptr, "bench", 0, nullptr, nullptr);
  }
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

DrawingRecord* NewDrawing(AppRecord* app) {
  DrawingRecord* d = AppDrawingNewEx(app, 0, nullptr, nullptr);
  DrawingSetGraphic(d, GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
  return d;
}

void BM_ImportLines(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    state.PauseTiming();
    DrawingRecord* d = NewDrawing(f.app);
    state.ResumeTiming();
    const int32_t r = qvwold::ReadOldDrawing(f.bytes.data(), f.bytes.size(), DrawingGetRootGraphic(d), d, f.app);
    benchmark::DoNotOptimize(r);
    state.PauseTiming();
    DrawingDispose(&d);
    if (r != 0) {
      state.SkipWithError("import failed");
      break;
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_EngineLines(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    state.PauseTiming();
    DrawingRecord* d = NewDrawing(f.app);
    state.ResumeTiming();
    GraphicRecord* templ = GraphicNewEx(f.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    GraphicRecord* root = DrawingGetRootGraphic(d);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (int i = 0; i < kLines; ++i) {
      GraphicRecord* g = GraphicNewEx(f.app, -1, GRAPHIC_KIND_VERTEX, templ, 0);
      VertexSet(v, i % 1000, i / 1000, 0);
      GraphicVertexAdd(g, v);
      VertexSet(v, i % 1000 + 0.5, i / 1000 + 0.25, 0);
      GraphicVertexAdd(g, v);
      GraphicAdd(root, g);
    }
    VertexDispose(&v);
    GraphicDispose(&templ);
    state.PauseTiming();
    DrawingDispose(&d);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}

BENCHMARK(BM_EngineLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportLines)->Unit(benchmark::kMillisecond);

}  // namespace
