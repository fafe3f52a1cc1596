// Throughput of the geometry under picking and redraw: transforming
// vertices by a matrix, and point-to-segment distance over a million
// segments.  The per-call time is reported as "per_call" (seconds).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "modlx40.h"

namespace {

// Owns n engine vertices and disposes them on destruction. Neighbours in the vector also serve as
// the ends of a chain of segments.
struct Vertices {
  std::vector<VertexRecord*> v;
  explicit Vertices(size_t n) {
    v.reserve(n);
    for (size_t i = 0; i < n; ++i) {
      double t = static_cast<double>(i);
      // The coordinates differ from point to point: x swings ever wider with i, y stays within 50
      // of zero and z climbs by 0.01 a step. Index 0 gives (0, 0, 0).
      v.push_back(VertexNewEx(std::cos(t) * t, std::sin(t * 0.7) * 50, t * 0.01));
    }
  }
  ~Vertices() {
    for (auto*& p : v) VertexDispose(&p);
  }
};

// The counter is calls times iterations over time, inverted to seconds per call: 1000000 calls per
// iteration, 10 iterations and 0.05 s give 5e-9.
void PerCall(benchmark::State& state, double calls_per_iteration) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * calls_per_iteration));
  state.counters["per_call"] = benchmark::Counter(
      calls_per_iteration, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_VertexTransform(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  Vertices pts(n);
  // The same vertices go through the matrix pass after pass, so offset and angle are tiny to keep
  // the coordinates from drifting far during a long run.
  VertexRecord* offset = VertexNewEx(1e-9, -1e-9, 0);
  Matrix* r = MatrixRotateZEx(nullptr, 1e-9, nullptr);
  Matrix* m = MatrixOffsetEx(r, offset);
  for (auto _ : state) {
    for (VertexRecord* p : pts.v) VertexTransform(p, m);
    benchmark::ClobberMemory();
  }
  PerCall(state, static_cast<double>(n));
  MatrixDispose(&m);
  MatrixDispose(&r);
  VertexDispose(&offset);
}
BENCHMARK(BM_VertexTransform)->Arg(4096)->Arg(1 << 20);

void BM_SegmentDistance(benchmark::State& state) {
  constexpr size_t kSegments = 1000000;
  // Neighbouring segments share a vertex, so kSegments segments need one vertex more.
  Vertices chain(kSegments + 1);
  VertexRecord* p = VertexNewEx(10, 5, 0);
  VertexRecord* out = VertexNewEx(0, 0, 0);
  const uint32_t snap = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    // Summing the returned values and handing the sum to DoNotOptimize keeps the calls' results in
    // use.
    double hits = 0;
    for (size_t i = 0; i < kSegments; ++i)
      hits += SegmentGetDistance(chain.v[i], chain.v[i + 1], p, out, 20.0, snap);
    benchmark::DoNotOptimize(hits);
  }
  PerCall(state, static_cast<double>(kSegments));
  VertexDispose(&p);
  VertexDispose(&out);
}
// The first run passes no snap flags, the second asks for end and middle points, so the difference
// is the cost of snapping.
BENCHMARK(BM_SegmentDistance)->Arg(0)->Arg(SNAP_END_POINTS | SNAP_MIDDLE_POINTS)->Unit(benchmark::kMillisecond);

}  // namespace
