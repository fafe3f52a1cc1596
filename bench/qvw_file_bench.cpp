// Saving and opening a native drawing of 100 000 mixed graphics through
// QVWWRITE and QVWREAD, beside writing and reading the same "Contents"
// bytes as one raw compound-file stream in the same run (the baseline).
// The "/bit14" runs save with write flag bit 31, so the header carries bit
// 14 and reading tests every id for use.  Target: each save or open within
// 4 times its baseline.  BM_Build makes the same graphics with engine calls
// alone: the floor of any open, which has to make them too.  BM_TextSave
// and BM_TextOpen are the same drawing as a ".qvx" text exchange file,
// beside BM_Save/0 and BM_Open/0 (target: within 6 times).
//
// Figures (medians of 5, two rounds, a loaded 8-core machine, the C
// library's heap kept as below in both): save 6.7-9.0 times the raw write,
// 8.3-11 with bit 14 (5.5-10.5 and 12-22 before the small-block heap, the
// table name index and the hashed pen table); open 26-29 times the raw read,
// 33-37 with bit 14 (36-51 and 70-90 before).  BM_Build alone is 4-8 times
// the raw read: the 4x open target is below the cost of making the graphics.
// With the archive's transfers inline (callgrind, one save or open of the
// 100 000 graphics): save 641 -> 536 million instructions, open 572 -> 439
// million; what is left is the records' coder state and the engine's
// graphic making (GraphicNewEx 22%, GraphicSetStyles 18%, LayerGetID 11%
// of an open).  Wall-clock ratios at load 20-25 swing too much to improve
// on the figures above: save 5-10 times, open 20-35 times.  With the name
// look-up lists of the tables and the style setters that skip a value the
// record already holds, copied styles finding their governing template once
// (callgrind, one save or open): save 536 -> 482 million instructions,
// with bit 14 619 -> 565; open 439 -> 406, with bit 14 502 -> 472.  CPU medians at load 12-19 in one run: save 10-15 times
// the raw write, open about 20 times the raw read (BM_Build alone 4-6
// times it).  With the style values of the record writer read once and
// the coder state set only where it changes, layer names and ids met once
// per file, variables and table names found faster and shared records
// moved by their use counts (callgrind): save 482 -> 390 million
// instructions, open 406 -> 383.  CPU medians of 3 in one run beside the
// code before this: save 9.2 -> 7.4 times the raw write (bit 14: 16.7 ->
// 11.5), open 20 -> 14 times the raw read (bit 14: 26 -> 17); BM_Build
// alone 3.9 times the raw read.
// With small engine blocks reused in one inline step (callgrind, one open,
// the heap's lists still empty): open 389 -> 369 million instructions.
// CPU medians of 5 at load 16-22 beside the code before in the same run:
// open 36-52 -> 33-35 ms (raw read 1.9-2.1 ms: 19-25 -> 16-17 times), bit
// 14 60-68 -> 39-62 ms; BM_Build 10-11 ms either way (5-6 times the raw
// read); save unchanged (7-9 times the raw write).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#include "modlx40.h"
#include "ole/storage.h"
#include "qvw_exports.h"
#include "win/profile.h"

namespace {

constexpr int kGraphics = 100000;

struct Fixture {
  std::string dir;
  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;

  Fixture() {
    // The C library's heap keeps what it got between iterations: else
    // whether the megabytes of a stream's buffer go back to the system (and
    // come back as fresh pages to clear) depends on which blocks happen to
    // lie above them, and the baseline and the save measure that instead
    // of their own work.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    char pattern[] = "/tmp/qvwbench.XXXXXX";
    dir = mkdtemp(pattern);
    const std::string ini = dir + "/bench.ini";
    WritePrivateProfileString("QVW 3.0 Filter", "Settings", "7", ini.c_str());
    app = AppNewEx(nullptr, nullptr, ini.c_str(), nullptr, "bench", 0, nullptr, nullptr);
    drawing = NewDrawing();
    Fill(drawing);
  }
  void Fill(DrawingRecord* drawing) const {
    LayerNew(drawing, "A", 1, 0, 0, 0xFF, 0, 1);
    LayerNew(drawing, "B", 1, 0, 0, 0xFF00, 0, 2);
    const int16_t layers[2] = {static_cast<int16_t>(LayerGetID(drawing, "A")),
                               static_cast<int16_t>(LayerGetID(drawing, "B"))};
    GraphicRecord* root = DrawingGetRootGraphic(drawing);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    int made = 0;
    for (int i = 0; made < kGraphics; ++i) {
      GraphicRecord* g = GraphicNewEx(app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
      const int points = i % 4 == 0 ? 6 : 2;
      for (int k = 0; k < points; ++k) {
        VertexSet(v, i + k * 0.5, k * 1.25, i % 3 == 0 ? 1.5 : 0);
        GraphicVertexAdd(g, v);
      }
      GraphicSetLayer(g, layers[i % 2]);
      if (i % 5 == 0) GraphicSetPenColor(g, (i / 5) % 16);  // a drawing's handful of pens
      GraphicAdd(root, g);
      ++made;
      if (i % 10 == 0 && made < kGraphics) {  // a group of two lines
        GraphicRecord* group = GraphicNewEx(app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
        for (int c = 0; c < 2; ++c) {
          GraphicRecord* line = GraphicNewEx(app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
          VertexSet(v, c, i, 0);
          GraphicVertexAdd(line, v);
          VertexSet(v, c + 1, i + 1, 0);
          GraphicVertexAdd(line, v);
          GraphicAdd(group, line);
        }
        GraphicAdd(root, group);
        ++made;
      }
    }
    VertexDispose(&v);
  }
  DrawingRecord* NewDrawing() const {
    DrawingRecord* d = AppDrawingNewEx(app, 0, nullptr, nullptr);
    DrawingSetGraphic(d, GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
    return d;
  }
  std::string Path(bool bit14) const { return dir + (bit14 ? "/bit14.qvw" : "/plain.qvw"); }
  std::string RawPath() const { return dir + "/raw.stg"; }
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

uint32_t Flags(bool bit14) { return bit14 ? 0x80000001u : 1u; }

std::vector<uint8_t> ContentsOf(bool bit14) {
  Fixture& f = Shared();
  qv::ole::MemoryStream* s = qv::ole::MemoryStream::Create();
  QVWWRITE(nullptr, s, nullptr, f.drawing, f.app, Flags(bit14));
  std::vector<uint8_t> b = s->Bytes();
  s->Release();
  return b;
}

void BM_Save(benchmark::State& state) {
  Fixture& f = Shared();
  const bool bit14 = state.range(0) != 0;
  for (auto _ : state) {
    int32_t r = QVWWRITE(f.Path(bit14).c_str(), nullptr, nullptr, f.drawing, f.app, Flags(bit14));
    if (r != 0) state.SkipWithError("save failed");
  }
  state.SetItemsProcessed(state.iterations() * kGraphics);
}

void BM_Open(benchmark::State& state) {
  Fixture& f = Shared();
  const bool bit14 = state.range(0) != 0;
  QVWWRITE(f.Path(bit14).c_str(), nullptr, nullptr, f.drawing, f.app, Flags(bit14));
  for (auto _ : state) {
    state.PauseTiming();
    DrawingRecord* d = f.NewDrawing();
    state.ResumeTiming();
    int32_t r = QVWREAD(f.Path(bit14).c_str(), nullptr, DrawingGetRootGraphic(d), d, f.app, nullptr, 0);
    state.PauseTiming();
    if (r != 0) state.SkipWithError("open failed");
    DrawingDispose(&d);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kGraphics);
}

// The baseline: the same bytes as one stream of a compound file, written
// in the archive's 2048-byte pieces and read back the same way.
void BM_RawWrite(benchmark::State& state) {
  Fixture& f = Shared();
  const std::vector<uint8_t> bytes = ContentsOf(state.range(0) != 0);
  for (auto _ : state) {
    IStorage* stg = nullptr;
    qv::ole::CreateStorageFile(f.RawPath().c_str(), STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, &stg);
    IStream* s = nullptr;
    stg->CreateStream(u"Contents", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &s);
    for (size_t at = 0; at < bytes.size(); at += 2048) {
      ULONG n = static_cast<ULONG>(std::min<size_t>(2048, bytes.size() - at));
      s->Write(bytes.data() + at, n, nullptr);
    }
    s->Release();
    stg->Release();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

void BM_RawRead(benchmark::State& state) {
  Fixture& f = Shared();
  const std::vector<uint8_t> bytes = ContentsOf(state.range(0) != 0);
  {
    IStorage* stg = nullptr;
    qv::ole::CreateStorageFile(f.RawPath().c_str(), STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, &stg);
    IStream* s = nullptr;
    stg->CreateStream(u"Contents", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &s);
    s->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
    s->Release();
    stg->Release();
  }
  std::vector<uint8_t> buffer(2048);
  for (auto _ : state) {
    IStorage* stg = nullptr;
    qv::ole::OpenStorageFile(f.RawPath().c_str(), STGM_READ | STGM_SHARE_EXCLUSIVE, &stg);
    IStream* s = nullptr;
    stg->OpenStream(u"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &s);
    ULONG n = 0;
    size_t total = 0;
    while (SUCCEEDED(s->Read(buffer.data(), 2048, &n)) && n > 0) total += n;
    benchmark::DoNotOptimize(total);
    s->Release();
    stg->Release();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

int TopLevel(DrawingRecord* d) {
  int n = 0;
  uintptr_t it = 0;
  GraphicRecord* root = DrawingGetRootGraphic(d);
  for (GraphicRecord* g = GraphicFirst(root, &it, 0, 1); g; g = GraphicNext(root, &it, 0, 1)) ++n;
  return n;
}

void BM_TextSave(benchmark::State& state) {
  Fixture& f = Shared();
  const std::string path = f.dir + "/plain.qvx";
  for (auto _ : state) {
    if (QVXWRITE(path.c_str(), nullptr, nullptr, f.drawing, f.app, 1) != 0) state.SkipWithError("save failed");
  }
  state.SetItemsProcessed(state.iterations() * kGraphics);
}

void BM_TextOpen(benchmark::State& state) {
  Fixture& f = Shared();
  const std::string path = f.dir + "/plain.qvx";
  QVXWRITE(path.c_str(), nullptr, nullptr, f.drawing, f.app, 1);
  {
    // Once untimed: the text gives back every top-level graphic.
    DrawingRecord* d = f.NewDrawing();
    QVXREAD(path.c_str(), nullptr, DrawingGetRootGraphic(d), d, f.app, nullptr, 0);
    if (TopLevel(d) != TopLevel(f.drawing)) state.SkipWithError("text open lost graphics");
    DrawingDispose(&d);
  }
  for (auto _ : state) {
    state.PauseTiming();
    DrawingRecord* d = f.NewDrawing();
    state.ResumeTiming();
    int32_t r = QVXREAD(path.c_str(), nullptr, DrawingGetRootGraphic(d), d, f.app, nullptr, 0);
    state.PauseTiming();
    if (r != 0) state.SkipWithError("open failed");
    DrawingDispose(&d);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kGraphics);
}

void BM_Build(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    state.PauseTiming();
    DrawingRecord* d = f.NewDrawing();
    state.ResumeTiming();
    f.Fill(d);
    state.PauseTiming();
    DrawingDispose(&d);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kGraphics);
}

}  // namespace

BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawWrite)->Arg(0)->Arg(1)->ArgName("bit14")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(0)->Arg(1)->ArgName("bit14")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawRead)->Arg(0)->Arg(1)->ArgName("bit14")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open)->Arg(0)->Arg(1)->ArgName("bit14")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextOpen)->Unit(benchmark::kMillisecond);
