// The frame's line pick in a drawing of 100 000 lines, beside the bare
// engine distance search it is made of (same point, aperture and flags).
#include <benchmark/benchmark.h>

#include "line_grid.h"
#include "pick.h"
#include "utilities.h"

namespace {

struct Drawing {
  qv::toolhost::ToolHost host;
  // Middle of one grid line: column 200 of row 125 runs from (40, 30) to (40.1, 30.1).
  VertexRecord* at = VertexNewEx(40.05, 30.05, 0);
  VertexRecord* out = VertexNewEx(0, 0, 0);
  GraphicRecord* scratch = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 0);
  Drawing() { bench::AddLineGrid(host, 100000); }
  ~Drawing() {
    VertexDispose(&at);
    VertexDispose(&out);
    GraphicDispose(&scratch);
  }
};

Drawing& Shared() {
  // Made at first use and never deleted, so ~Drawing does not run at program exit.
  static Drawing* d = new Drawing;
  return *d;
}

void BM_BareDistanceSearch(benchmark::State& state) {
  Drawing& d = Shared();
  // Looked up once outside the loop, which leaves only the search in the timing.
  const double aperture = qv::tools::GetPickAperture(d.host.drawing);
  for (auto _ : state) {
    GraphicRecord* hit = nullptr;
    benchmark::DoNotOptimize(GraphicGetDistanceEx2(d.host.root, d.at, nullptr, d.out, d.scratch, &hit, aperture,
                                                   qv::tools::kPickLineFlags, 0, 1));
  }
}
BENCHMARK(BM_BareDistanceSearch)->Unit(benchmark::kMillisecond);

// Passes the drawing instead of a root, an aperture and flags, so whatever the pick does to find
// them is timed too.
void BM_PickLineGraphic(benchmark::State& state) {
  Drawing& d = Shared();
  for (auto _ : state)
    benchmark::DoNotOptimize(qv::tools::PickLineGraphic(d.host.drawing, d.at, d.out, d.scratch, 0, nullptr));
}
BENCHMARK(BM_PickLineGraphic)->Unit(benchmark::kMillisecond);

}  // namespace
