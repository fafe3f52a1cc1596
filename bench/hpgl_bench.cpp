// The plot file import: EHPGLREAD of a generated plot of 100 000 segments
// (pen-up/pen-down runs, pen changes and encoded-polyline runs) into a fresh
// drawing, beside the independent HPGL converter making a vector file (EPS)
// of the same plot as a child process in the same run (target: the import
// within 0.5 times that).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "hpgl_exports.h"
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

}  // namespace

