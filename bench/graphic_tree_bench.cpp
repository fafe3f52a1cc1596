// The graphic tree: a drawing of up to 1 000 000 line graphics under one
// numbered root.  Building it adds each line in constant time (the root's
// box stays dirty, nothing is measured), a masked walk visits each child
// once, and a forced recomputation of the root's extents visits every line
// once.  Lines added under a measured block root cost what they cost under
// the drawing's root.  Items per second read as graphics per second.
#include <benchmark/benchmark.h>

#include "core/graphic.h"
#include "geometry/region_grid.h"
#include "modlx40.h"

namespace {

using namespace qv::engine;

struct BenchDrawing {
  int32_t next_id = 1;
  RegionGrid grid{};
  GraphicRecord* root = nullptr;
};
BenchDrawing g_drawing;

DrawingRecord* Drawing() { return reinterpret_cast<DrawingRecord*>(&g_drawing); }

void InstallSeams() {
  GraphicDrawingSeams s;
  s.take_next_id = [](DrawingRecord*) { return g_drawing.next_id++; };
  s.region_grid = [](DrawingRecord*) { return &g_drawing.grid; };
  s.root = [](DrawingRecord*) { return g_drawing.root; };
  SetGraphicDrawingSeams(s);
}

GraphicRecord* NewRoot() {
  GraphicRecord* root = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
  root->header.flags |= GRAPHIC_ROOT;
  root->parent = Drawing();
  GraphicSetTreeIDs(root, Drawing());
  g_drawing.root = root;
  return root;
}

// n lines, every tenth one selected.
void Fill(GraphicRecord* root, int64_t n) {
  VertexRecord* v = VertexNewEx(0, 0, 0);
  for (int64_t i = 0; i < n; ++i) {
    GraphicRecord* line = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 1);
    double x = static_cast<double>(i % 1000), y = static_cast<double>(i / 1000);
    VertexSet(v, x, y, 0);
    GraphicVertexAdd(line, v);
    VertexSet(v, x + 0.5, y + 0.5, 0);
    GraphicVertexAdd(line, v);
    if (i % 10 == 0) GraphicSetSelected(line, 1);
    GraphicAdd(root, line);
  }
  VertexDispose(&v);
}

void Dispose(GraphicRecord*& root) {
  GraphicDumpAll(&root);
  g_drawing = {};
}

void BM_BuildDrawing(benchmark::State& state) {
  InstallSeams();
  for (auto _ : state) {
    GraphicRecord* root = NewRoot();
    Fill(root, state.range(0));
    benchmark::DoNotOptimize(GraphicCount(root, 0, 1));
    state.PauseTiming();
    Dispose(root);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

void BM_IterateWithMask(benchmark::State& state) {
  InstallSeams();
  GraphicRecord* root = NewRoot();
  Fill(root, state.range(0));
  const int32_t mask = static_cast<int32_t>(state.range(1));
  for (auto _ : state) {
    int64_t n = 0;
    uintptr_t it = 0;
    for (GraphicRecord* g = GraphicFirst(root, &it, 0, mask); g; g = GraphicNext(root, &it, 0, mask))
      ++n;
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
  Dispose(root);
}

void BM_RecomputeExtents(benchmark::State& state) {
  InstallSeams();
  GraphicRecord* root = NewRoot();
  Fill(root, state.range(0));
  for (auto _ : state) {
    ExtentsRegen(root, 1);
    benchmark::DoNotOptimize(ExtentsGetX2(GraphicGetExtentsSel(root, 0)));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
  Dispose(root);
}

// Lazy extents: after one line moves, only that line is measured again;
// the root merges the stored boxes of the others.
void BM_ExtentsAfterOneChange(benchmark::State& state) {
  InstallSeams();
  GraphicRecord* root = NewRoot();
  Fill(root, state.range(0));
  GraphicGetExtentsSel(root, 0);
  VertexRecord* v = GraphicVertexAt(root->first_child, 0);
  double x = 0;
  for (auto _ : state) {
    x = x == 0 ? 0.25 : 0;
    VertexSet(v, x, 0, 0);
    benchmark::DoNotOptimize(ExtentsGetX2(GraphicGetExtentsSel(root, 0)));
  }
  state.SetComplexityN(state.range(0));
  Dispose(root);
}

// Adding lines one by one under a parent whose box was computed once, so
// that every add grows the box: under the drawing's numbered root (the
// baseline) and under a block's root (a side-tree root of another kind),
// which costs the same per line.
void AddLinesUnderMeasured(benchmark::State& state, bool block) {
  InstallSeams();
  VertexRecord* v = VertexNewEx(0, 0, 0);
  for (auto _ : state) {
    state.PauseTiming();
    GraphicRecord* root = NewRoot();
    GraphicRecord* parent = root;
    if (block) {
      parent = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 1);
      parent->header.flags |= GRAPHIC_ROOT | GRAPHIC_SIDE_TREE;
    }
    // One line, then the box: from here on every add grows a clean box.
    GraphicRecord* first = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 1);
    GraphicVertexAdd(first, v);
    GraphicAdd(parent, first);
    GraphicGetExtentsSel(parent, 0);
    state.ResumeTiming();
    for (int64_t i = 0; i < state.range(0); ++i) {
      GraphicRecord* line = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 1);
      double x = static_cast<double>(i % 1000), y = static_cast<double>(i / 1000);
      VertexSet(v, x, y, 0);
      GraphicVertexAdd(line, v);
      VertexSet(v, x + 0.5, y + 0.5, 0);
      GraphicVertexAdd(line, v);
      GraphicAdd(parent, line);
    }
    state.PauseTiming();
    if (block) GraphicDumpAll(&parent);
    Dispose(root);
    state.ResumeTiming();
  }
  VertexDispose(&v);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

void BM_AddUnderMeasuredDrawingRoot(benchmark::State& state) { AddLinesUnderMeasured(state, false); }
void BM_AddUnderMeasuredBlockRoot(benchmark::State& state) { AddLinesUnderMeasured(state, true); }

BENCHMARK(BM_AddUnderMeasuredDrawingRoot)->RangeMultiplier(4)->Range(2500, 40000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_AddUnderMeasuredBlockRoot)->RangeMultiplier(4)->Range(2500, 40000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_BuildDrawing)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_IterateWithMask)
    ->ArgsProduct({{1000, 10000, 100000, 1000000}, {1, 5}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecomputeExtents)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_ExtentsAfterOneChange)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
