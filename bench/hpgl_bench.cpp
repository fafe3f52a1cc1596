// The plot file import: EHPGLREAD of a generated plot of 100 000 segments
// (pen-up/pen-down runs, pen changes and encoded-polyline runs) into a fresh
// drawing, beside the independent HPGL converter making a vector file (EPS)
// of the same plot as a child process in the same run (target: the import
// within 0.5 times that).  The export: EHPGLWRITE of a drawing of 100 000
// lines and 10 000 arcs beside the same walk with an exporter that writes
// nothing (target: at most 1.5 times).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "filters/drawing_vars.h"
#include "hpgl_exports.h"
#include "model3d/model3d.h"
#include "modlx/kinds.h"
#include "modlx40.h"

namespace {

constexpr int kSegments = 100000;

// Base-64 encoded number of an encoded polyline.
void Pe(std::string& s, int v) {
  unsigned u = v < 0 ? static_cast<unsigned>(-v) * 2 + 1 : static_cast<unsigned>(v) * 2;
  while (u >= 64) {
    s.push_back(static_cast<char>(63 + (u % 64)));
    u /= 64;
  }
  s.push_back(static_cast<char>(191 + u));
}

struct Fixture {
  std::string dir, plot, ini;
  Fixture() {
    char pattern[] = "/tmp/hpglbench.XXXXXX";
    dir = mkdtemp(pattern);
    plot = dir + "/bench.plt";
    ini = dir + "/bench.ini";
    std::string s = "IN;SP1;";
    int made = 0, run = 0;
    while (made < kSegments) {
      const int x = (run * 37) % 9000, y = (run * 53) % 6000;
      s += "SP" + std::to_string(1 + run % 6) + ";PU" + std::to_string(x) + "," + std::to_string(y) + ";PD";
      for (int i = 0; i < 20 && made < kSegments; ++i, ++made) {
        if (i) s += ",";
        s += std::to_string(x + (i % 2) * 200) + "," + std::to_string(y + i * 10);
      }
      s += ";PE<";
      Pe(s, 5);
      Pe(s, 5);
      for (int i = 0; i < 20 && made < kSegments; ++i, ++made) {
        Pe(s, i % 2 ? 30 : -30);
        Pe(s, 7);
      }
      s += ";";
      ++run;
    }
    std::FILE* f = std::fopen(plot.c_str(), "wb");
    if (f) {
      std::fwrite(s.data(), 1, s.size(), f);
      std::fclose(f);
    }
  }
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

void BM_HpglRead(benchmark::State& state) {
  Fixture& f = Shared();
  AppRecord* app = AppNewEx(nullptr, nullptr, f.ini.c_str(), nullptr, "bench", 0, nullptr, nullptr);
  int32_t result = 0;
  for (auto _ : state) {
    DrawingRecord* d = AppDrawingNewEx(app, 0, nullptr, nullptr);
    DrawingSetGraphic(d, GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
    result = EHPGLREAD(f.plot.c_str(), nullptr, DrawingGetRootGraphic(d), d, app, 0, 0);
    state.PauseTiming();
    DrawingDispose(&d);
    state.ResumeTiming();
  }
  state.counters["graphics"] = result;
  AppDispose(&app);
}
BENCHMARK(BM_HpglRead)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ConverterToVector(benchmark::State& state) {
  Fixture& f = Shared();
  const std::string cmd = "hp2xx -q -m eps -f '" + f.dir + "/out.eps' '" + f.plot + "' >/dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) {
      state.SkipWithError("the converter (hp2xx) did not run");
      break;
    }
  }
}
BENCHMARK(BM_ConverterToVector)->Unit(benchmark::kMillisecond)->Iterations(3);

// A drawing of 100 000 lines in six colours and 10 000 arcs on limits
// (0, 0)-(1000, 700) fitted to an A3 paper.
struct ExportFixture {
  std::string dir, ini;
  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  ExportFixture() {
    char pattern[] = "/tmp/hpglbench.XXXXXX";
    dir = mkdtemp(pattern);
    ini = dir + "/bench.ini";
    app = AppNewEx(nullptr, nullptr, ini.c_str(), nullptr, "bench", 0, nullptr, nullptr);
    drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    DrawingSetGraphic(drawing, GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
    qv::filters::SetViewportVars(DrawingGetTable(drawing, "_DrawingDefaults_"), 0, 0, 1000, 700, true);
    DrawingSetPaperSize(drawing, 4200, 2970);
    GraphicRecord* root = DrawingGetRootGraphic(drawing);
    static const int32_t kColours[6] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFF00, 0x00FFFF};
    for (int i = 0; i < 100000; ++i) {
      CPolyLine3D line;
      line.m_pen_color = kColours[(i / 50) % 6];
      const double x = (i * 37) % 1000, y = (i * 53) % 700;
      line.AddVertex(new CVertex3D(x, y, 0));
      line.AddVertex(new CVertex3D(x + 3 + i % 7, y + 2 + i % 5, 0));
      line.CreateGraphic(app, root, drawing);
    }
    for (int i = 0; i < 10000; ++i) {
      CArc3D arc;
      arc.SetArc(CVertex3D(20 + (i * 41) % 960, 20 + (i * 29) % 660, 0), 5 + i % 10, 0.1 * (i % 30), 3.0 + 0.1 * (i % 20));
      arc.CreateGraphic(app, root, drawing);
    }
  }
  ~ExportFixture() {
    DrawingDispose(&drawing);
    AppDispose(&app);
  }
};

ExportFixture& SharedExport() {
  static ExportFixture f;
  return f;
}

void BM_HpglWrite(benchmark::State& state) {
  ExportFixture& f = SharedExport();
  const std::string path = f.dir + "/out.plt";
  for (auto _ : state) {
    if (EHPGLWRITE(path.c_str(), nullptr, DrawingGetRootGraphic(f.drawing), f.drawing, f.app, 1) != 0) {
      state.SkipWithError("the export failed");
      break;
    }
  }
}
BENCHMARK(BM_HpglWrite)->Unit(benchmark::kMillisecond)->Iterations(5);

// Takes what the writer takes and writes nothing.
struct NullExporter : CModelExporter {
  NullExporter(AppRecord* app, DrawingRecord* drawing) : CModelExporter(app, drawing, CLayer3D()) {}
  int32_t ExportArc(CArc3D*) override { return 1; }
  int32_t ReservedFlagC() override { return 1; }
};

void BM_WalkWritingNothing(benchmark::State& state) {
  ExportFixture& f = SharedExport();
  for (auto _ : state) {
    NullExporter exporter(f.app, f.drawing);
    CDrawingWalker walker(&exporter, f.app, DrawingGetRootGraphic(f.drawing), f.drawing, CMatrixHolder(), 1, "x.plt");
    if (walker.ExportDrawingToModel() != 0) {
      state.SkipWithError("the walk failed");
      break;
    }
  }
}
BENCHMARK(BM_WalkWritingNothing)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

