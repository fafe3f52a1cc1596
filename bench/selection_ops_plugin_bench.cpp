// The selection operations of the command library on 100 000 lines, each
// beside the engine's copies of the same lines in the same run: exploding
// one group of them against GraphicCopyEx of its members, and moving a
// selection of them with QVWSelectionMove against copying them under the
// same matrix.  Both should stay within three times their copies.
#include <benchmark/benchmark.h>

#include <vector>

#include "cmdlib/cmdlib40.h"
#include "toolhost.h"

namespace {

constexpr int kLines = 100000;

GraphicRecord* Line(GraphicRecord* parent, int i) {
  GraphicRecord* g = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 1);
  VertexRecord* v = VertexNewEx(i % 80, i % 60, 0);
  GraphicVertexAdd(g, v);
  VertexSet(v, i % 80 + 1, i % 60 + 1, 0);
  GraphicVertexAdd(g, v);
  VertexDispose(&v);
  GraphicAdd(parent, g);
  return g;
}

// A fresh host whose drawing holds one selected group of the lines (or the
// lines themselves, selected).
struct Scene {
  qv::toolhost::ToolHost host;
  GraphicRecord* group = nullptr;
  explicit Scene(bool grouped) {
    GraphicRecord* parent = host.root;
    if (grouped) {
      group = GraphicNewEx(nullptr, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
      GraphicAdd(host.root, group);
      parent = group;
    }
    for (int i = 0; i < kLines; ++i) {
      GraphicRecord* g = Line(parent, i);
      if (!grouped) GraphicSetSelected(g, 1);
    }
    if (group) GraphicSetSelected(group, 1);
    UndoEngineClear(host.drawing);
  }
  std::vector<GraphicRecord*> Members() const {
    std::vector<GraphicRecord*> out;
    GraphicRecord* parent = group ? group : host.root;
    uintptr_t it = 0;
    for (GraphicRecord* g = GraphicFirst(parent, &it, 0, 1); g; g = GraphicNext(parent, &it, 0, 1)) out.push_back(g);
    return out;
  }
};

// A scene made and dropped before a benchmark's rounds: every round then
// finds the heap as large as it needs.
void Warm(bool grouped) { Scene scene(grouped); }

void BM_ExplodeGroup(benchmark::State& state) {
  Warm(true);
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<Scene>(true);
    state.ResumeTiming();
    SelectionExplode(scene->host.drawing, scene->host.view);
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_CopyGroupMembers(benchmark::State& state) {
  Warm(true);
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<Scene>(true);
    const std::vector<GraphicRecord*> members = scene->Members();
    state.ResumeTiming();
    GraphicRecord* last = scene->group;
    for (GraphicRecord* g : members) {
      GraphicRecord* copy = GraphicCopyEx(g, nullptr, 0, 7);
      GraphicInsert(scene->host.root, last, copy);
      last = copy;
    }
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_SelectionMove(benchmark::State& state) {
  Warm(false);
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<Scene>(false);
    state.ResumeTiming();
    QVWSelectionMove(1, 1, 0);
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_CopySelection(benchmark::State& state) {
  Warm(false);
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<Scene>(false);
    const std::vector<GraphicRecord*> members = scene->Members();
    VertexRecord* by = VertexNewEx(1, 1, 0);
    Matrix* m = MatrixOffsetEx(nullptr, by);
    state.ResumeTiming();
    for (GraphicRecord* g : members) GraphicAdd(scene->host.root, GraphicCopyEx(g, m, 0, 7));
    state.PauseTiming();
    MatrixDispose(&m);
    VertexDispose(&by);
    scene.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}

BENCHMARK(BM_CopyGroupMembers)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExplodeGroup)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CopySelection)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SelectionMove)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
