// The path hatching tool on a closed polyline of 20 000 vertices: picked in
// entity mode and closed by the local menu (the first "Close" turns the
// single piece, the second commits the hatch).  Beside it, in the same run,
// the engine work the commit is made of: the pick of the polyline at the
// point and the hatch wizard on it.  The tool should take at most twice the
// baseline.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "modlx/hatch_wizard.h"
#include "tool_bench_scene.h"

namespace {

constexpr int kVertices = 20000;

struct Scene : toolbench::ToolScene {
  GraphicRecord* ring = nullptr;
  Scene() : ToolScene("GAUGETOOLS40") {}
  // An emptied drawing with a closed ring of kVertices vertices of radius 20 about (40, 30).
  void Ring() {
    Empty();
    ring = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (int i = 0; i <= kVertices; ++i) {
      const double a = 2 * std::numbers::pi * (i % kVertices) / kVertices;
      VertexSet(v, 40 + 20 * std::cos(a), 30 + 20 * std::sin(a), 0);
      GraphicVertexAdd(ring, v);
    }
    VertexDispose(&v);
    GraphicAdd(host->root, ring);
    GraphicSetTreeIDs(ring, host->drawing);
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void BM_HatchToolOnRing(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    state.PauseTiming();
    s.Ring();
    s.host->Start(s.plugin, 4, nullptr, s.plugin.first_id);
    s.host->ChooseMenu(2, s.host->LocalMenu()[2].command);
    state.ResumeTiming();
    s.host->Point(60, 30);
    s.host->ChooseMenu(0, s.host->LocalMenu()[0].command);
    s.host->ChooseMenu(0, s.host->LocalMenu()[0].command);
    state.PauseTiming();
    if (GraphicCount(s.host->root, 0, 1) != 2) state.SkipWithError("no hatch");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<int64_t>(kVertices) * state.iterations());
}
BENCHMARK(BM_HatchToolOnRing)->Unit(benchmark::kMillisecond);

// The baseline: the engine's pick at the point and the wizard on the ring.
void BM_BarePickAndWizard(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    state.PauseTiming();
    s.Ring();
    state.ResumeTiming();
    VertexRecord* p = VertexNewEx(60, 30, 0);
    VertexRecord* out = VertexNewEx(0, 0, 0);
    GraphicRecord* hit = nullptr;
    GraphicGetDistanceEx2(s.host->root, p, nullptr, out, nullptr, &hit, 1.0, 3587, 0, 0);
    GraphicRecord* hatch = GraphicNewEx(s.host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    HatchWizardRecord* w = HatchWizardNew(hatch, s.host->drawing, 1000);
    HatchWizardAddGraphic(w, hit ? hit : s.ring, nullptr);
    HatchWizardFinish(&w);
    GraphicAdd(s.host->root, hatch);
    VertexDispose(&p);
    VertexDispose(&out);
  }
  state.SetItemsProcessed(static_cast<int64_t>(kVertices) * state.iterations());
}
BENCHMARK(BM_BarePickAndWizard)->Unit(benchmark::kMillisecond);

}  // namespace
