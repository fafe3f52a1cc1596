// The modify tools (EDITTOOLS40) through the tool host, each beside the
// bare engine work it is made of, in the same run:
// - Shrink / Extend Line extending a line to a boundary polyline of 100 000
//   segments (both clicks and the commit) beside the bare boundary pick
//   (GraphicGetDistanceEx2, flags 2763) and a SegmentsIntersection loop over
//   the boundary's segments: at most 1.5 times;
// - Stretch's window search over 100 000 lines of which 1 000 have a vertex
//   inside, beside bare VertexInPolyline calls on every vertex and bare
//   GraphicInPolyline calls on every line: at most 2 times;
// - Split's commit click on an open and a closed polyline of 100 000
//   vertices, beside one GraphicCopyEx of the same polyline: at most 3 times.
#include <benchmark/benchmark.h>


#include "tool_bench_scene.h"

namespace {

constexpr int kBoundarySegments = 100000;
constexpr int kLines = 100000;
constexpr int kInside = 1000;

struct Scene : toolbench::ToolScene {
  GraphicRecord* boundary = nullptr;
  Scene() : ToolScene("EDITTOOLS40") {}
  void Clear() {
    Empty();
    boundary = nullptr;
  }
  GraphicRecord* Add(GraphicRecord* g) {
    GraphicAdd(host->root, g);
    GraphicSetTreeIDs(g, host->drawing);
    return g;
  }
  GraphicRecord* Poly(const double* xy, int n) {
    GraphicRecord* g = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (int i = 0; i < n; ++i) {
      VertexSet(v, xy[2 * i], xy[2 * i + 1], 0);
      GraphicVertexAdd(g, v);
    }
    VertexDispose(&v);
    return Add(g);
  }
  // The line from (0, 0) to (40, 0) and an upright zigzag boundary about x = 60.
  void ExtendScene() {
    Clear();
    const double line[4] = {0, 0, 40, 0};
    Poly(line, 2);
    GraphicRecord* g = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (int i = 0; i <= kBoundarySegments; ++i) {
      VertexSet(v, 60 + (i % 2) * 0.0005, -50 + 100.0 * i / kBoundarySegments, 0);
      GraphicVertexAdd(g, v);
    }
    VertexDispose(&v);
    boundary = Add(g);
  }
  // 100 000 short lines over x 100..1100, 1 000 of them with an end in the window (0..10, 0..10).
  void StretchScene() {
    Clear();
    for (int i = 0; i < kLines; ++i) {
      double xy[4];
      if (i < kInside) {
        xy[0] = 5, xy[1] = 0.005 * i + 2, xy[2] = 15, xy[3] = xy[1];
      } else {
        xy[0] = 100 + 0.01 * i, xy[1] = 20, xy[2] = xy[0], xy[3] = 30;
      }
      Poly(xy, 2);
    }
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void BM_ShrinkExtendToLongBoundary(benchmark::State& state) {
  Scene& s = TheScene();
  s.ExtendScene();
  for (auto _ : state) {
    state.PauseTiming();
    s.host->Start(s.plugin, 1, nullptr, s.plugin.first_id);
    state.ResumeTiming();
    s.host->Point(38, 0);
    s.host->Point(60, 10);
    state.PauseTiming();
    UndoEngineUndo(s.host->drawing);
    s.host->End();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ShrinkExtendToLongBoundary)->Unit(benchmark::kMillisecond);

void BM_BareBoundaryPickAndCrossings(benchmark::State& state) {
  Scene& s = TheScene();
  s.ExtendScene();
  VertexRecord* click = VertexNewEx(60, 10, 0);
  VertexRecord* out = VertexNewEx(0, 0, 0);
  VertexRecord* a = VertexNewEx(0, 0, 0);
  VertexRecord* b = VertexNewEx(40, 0, 0);
  for (auto _ : state) {
    GraphicRecord* piece = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    GraphicRecord* hit = nullptr;
    benchmark::DoNotOptimize(GraphicGetDistanceEx2(s.host->root, click, nullptr, out, piece, &hit, 1, 2763, 0, 1));
    int found = 0;
    uintptr_t it = 0;
    VertexRecord* p = GraphicVertexFirst(s.boundary, &it, 0, 0xFFFF);
    for (VertexRecord* q = GraphicVertexNext(s.boundary, &it, 0, 0xFFFF); q;
         p = q, q = GraphicVertexNext(s.boundary, &it, 0, 0xFFFF)) {
      double t = -1, u = -1;
      SegmentsIntersection(a, b, p, q, &t, &u, nullptr);
      found += u > -1e-14 && u < 1.00000000000001;
    }
    benchmark::DoNotOptimize(found);
    GraphicDispose(&piece);
  }
  VertexDispose(&click);
  VertexDispose(&out);
  VertexDispose(&a);
  VertexDispose(&b);
}
BENCHMARK(BM_BareBoundaryPickAndCrossings)->Unit(benchmark::kMillisecond);

void BM_StretchWindowSearch(benchmark::State& state) {
  Scene& s = TheScene();
  s.StretchScene();
  s.host->Start(s.plugin, 3, nullptr, s.plugin.first_id);
  for (auto _ : state) {
    s.host->Point(0, 0);
    s.host->Point(10, 10);  // the search
    state.PauseTiming();
    s.host->Cancel();
    state.ResumeTiming();
  }
  s.host->End();
}
BENCHMARK(BM_StretchWindowSearch)->Unit(benchmark::kMillisecond);

GraphicRecord* Window() {
  GraphicRecord* w = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  VertexRecord* v = VertexNewEx(0, 0, 0);
  const double xy[10] = {0, 0, 10, 0, 10, 10, 0, 10, 0, 0};
  for (int i = 0; i < 5; ++i) {
    VertexSet(v, xy[2 * i], xy[2 * i + 1], 0);
    GraphicVertexAdd(w, v);
  }
  VertexDispose(&v);
  GraphicSetClosed(w, 1);
  return w;
}

void BM_BareVertexInPolyline(benchmark::State& state) {
  Scene& s = TheScene();
  s.StretchScene();
  GraphicRecord* w = Window();
  for (auto _ : state) {
    int inside = 0;
    uintptr_t it = 0;
    for (GraphicRecord* g = GraphicFirst(s.host->root, &it, 0, 1); g; g = GraphicNext(s.host->root, &it, 0, 1)) {
      uintptr_t vi = 0;
      for (VertexRecord* v = GraphicVertexFirst(g, &vi, 0, 0xFFFF); v; v = GraphicVertexNext(g, &vi, 0, 0xFFFF))
        inside += VertexInPolyline(v, w);
    }
    benchmark::DoNotOptimize(inside);
  }
  GraphicDispose(&w);
}
BENCHMARK(BM_BareVertexInPolyline)->Unit(benchmark::kMillisecond);

void BM_BareGraphicInPolyline(benchmark::State& state) {
  Scene& s = TheScene();
  s.StretchScene();
  GraphicRecord* w = Window();
  for (auto _ : state) {
    int inside = 0;
    uintptr_t it = 0;
    for (GraphicRecord* g = GraphicFirst(s.host->root, &it, 0, 1); g; g = GraphicNext(s.host->root, &it, 0, 1))
      inside += GraphicInPolyline(g, w, 0);
    benchmark::DoNotOptimize(inside);
  }
  GraphicDispose(&w);
}
BENCHMARK(BM_BareGraphicInPolyline)->Unit(benchmark::kMillisecond);

// A zigzag of 100 000 vertices over x 0..50 (closed: back to its start).
GraphicRecord* Zigzag(Scene& s, bool closed) {
  s.Clear();
  constexpr int n = 100000;
  GraphicRecord* g = GraphicNewEx(s.host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  VertexRecord* v = VertexNewEx(0, 0, 0);
  for (int i = 0; i < n; ++i) {
    VertexSet(v, 50.0 * i / (n - 1), (i % 2) * 0.0005, 0);
    GraphicVertexAdd(g, v);
  }
  if (closed) {
    VertexSet(v, 25, -20, 0);
    GraphicVertexAdd(g, v);
    VertexSet(v, 0, 0, 0);
    GraphicVertexAdd(g, v);
    GraphicSetClosed(g, 1);
  }
  VertexDispose(&v);
  return s.Add(g);
}

void BM_SplitCommit(benchmark::State& state) {
  Scene& s = TheScene();
  Zigzag(s, state.range(0) != 0);
  s.host->Start(s.plugin, 5, nullptr, s.plugin.first_id);
  for (auto _ : state) {
    state.PauseTiming();
    s.host->Point(12.5, -10);  // the closed zigzag's return leg, or nothing
    if (state.range(0) == 0) s.host->Point(25.0001, 0.00025);
    state.ResumeTiming();
    s.host->Point(12.5, -10);
    state.PauseTiming();
    UndoEngineUndo(s.host->drawing);
    state.ResumeTiming();
  }
  s.host->End();
}
BENCHMARK(BM_SplitCommit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BareCopyOfThePolyline(benchmark::State& state) {
  Scene& s = TheScene();
  GraphicRecord* g = Zigzag(s, state.range(0) != 0);
  for (auto _ : state) {
    GraphicRecord* copy = GraphicCopyEx(g, nullptr, 0, 7);
    GraphicDispose(&copy);
  }
}
BENCHMARK(BM_BareCopyOfThePolyline)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
