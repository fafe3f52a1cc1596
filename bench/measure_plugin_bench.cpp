// The distance tool on a path of 10 000 typed points: the time of the last
// point, which recomputes the total over the whole path and sends one
// record.  Beside it, in the same run, the work that point is made of: one
// draw of a polyline of those points, a loop summing its segment lengths
// and the texts of one record.  The tool should take at most twice the
// baseline.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "toolhost.h"

namespace {

constexpr int kPoints = 10000;

double X(int i) { return 5 + (i % 100) * 0.7; }
double Y(int i) { return 5 + (i / 100) * 0.5 + (i % 2) * 0.2; }

struct Scene {
  std::unique_ptr<qv::toolhost::ToolHost> host;
  qv::toolhost::ToolPlugin plugin;
  Scene() {
    host = std::make_unique<qv::toolhost::ToolHost>();
    plugin = host->Load("GAUGETOOLS40");
    host->UpdateWindow();
    host->Start(plugin, 1, nullptr, plugin.first_id);
    for (int i = 0; i + 1 < kPoints; ++i) host->Point(X(i), Y(i));
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

// The last point, then One Step Back (untimed) to take it off again.
void BM_DistanceLastPoint(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    s.host->log.clear();
    s.host->Point(X(kPoints - 1), Y(kPoints - 1));
    state.PauseTiming();
    if (s.host->log.empty()) state.SkipWithError("no record");
    s.host->ChooseMenu(2, 0);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<int64_t>(kPoints) * state.iterations());
}
BENCHMARK(BM_DistanceLastPoint)->Unit(benchmark::kMillisecond);

// The baseline: one draw of the path, the sum of its segments and the
// numbers of one record.
void BM_BareDrawSumAndTexts(benchmark::State& state) {
  Scene& s = TheScene();
  GraphicRecord* path = GraphicNewEx(s.host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicAttach(path, s.host->drawing);
  // The tool's path pen.
  GraphicSetPenColor(path, 0x9931CC);
  GraphicSetPenWidth(path, 0.03);
  GraphicSetPenStyle(path, 1);
  GraphicSetScaleSystem(path, 2);
  VertexRecord* v = VertexNewEx(0, 0, 0);
  for (int i = 0; i < kPoints; ++i) {
    VertexSet(v, X(i), Y(i), 0);
    GraphicVertexAdd(path, v);
  }
  VertexDispose(&v);
  TableRecord* vars = DrawingGetTable(s.host->drawing, "_DrawingDefaults_");
  for (auto _ : state) {
    GraphicDrawEx2(path, nullptr, s.host->view, 0, 1);
    double sum = 0, px = 0, py = 0, pz = 0;
    bool first = true;
    uintptr_t it = 0;
    for (VertexRecord* w = GraphicVertexFirst(path, &it, 0, 0xFFFF); w; w = GraphicVertexNext(path, &it, 0, 0xFFFF)) {
      const double x = VertexGetX(w), y = VertexGetY(w), z = VertexGetZ(w);
      if (!first) sum += std::sqrt((x - px) * (x - px) + (y - py) * (y - py) + (z - pz) * (z - pz));
      first = false;
      px = x, py = y, pz = z;
    }
    char b[128];
    for (int k = 0; k < 6; ++k) LinearUnitToText(sum + k, 2, b, sizeof b, 4);
    for (int k = 0; k < 6; ++k) DrawingStdNumericToTextEx(s.host->drawing, sum + k, b, sizeof b, 1, 20532);
    for (int k = 0; k < 3; ++k) UnitsAngleToTextEx(vars, 0.5 + k, b, sizeof b, 0);
    benchmark::DoNotOptimize(sum);
  }
  GraphicDumpAll(&path);
  state.SetItemsProcessed(static_cast<int64_t>(kPoints) * state.iterations());
}
BENCHMARK(BM_BareDrawSumAndTexts)->Unit(benchmark::kMillisecond);

}  // namespace
