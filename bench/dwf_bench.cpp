// The DWF export: DWFWRITE's body for 100 000 lines in the compressed 1.00
// binary form beside the model library's walk with an exporter that only
// counts, over the same drawing (target: within 2 times).  And the LZ
// compressor over 10 MB of readable DWF text beside zlib's deflate at
// level 6 over the same bytes (target: at least as fast).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dwf_toolkit.h"
#include "dwf_writer.h"
#include "model3d/model3d.h"
#include "modlx40.h"

namespace {

struct Counter : CModelExporter {
  int64_t polylines = 0;
  using CModelExporter::CModelExporter;
  void ExportPolyline(CPolyLine3D*) override { ++polylines; }
};

// Bytes thrown away, counted.
struct NullFile : std::streambuf {
  int64_t bytes = 0;
  int_type overflow(int_type c) override {
    ++bytes;
    return c;
  }
  std::streamsize xsputn(const char*, std::streamsize n) override {
    bytes += n;
    return n;
  }
};

struct Scene {
  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  Scene() {
    app = AppNewEx(nullptr, nullptr, "/tmp/qv_dwf_bench.ini", nullptr, "bench", 0, nullptr, nullptr);
    drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    DrawingSetGraphic(drawing, GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
    GraphicRecord* root = DrawingGetRootGraphic(drawing);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (int i = 0; i < 100000; ++i) {
      GraphicRecord* g = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 1);
      VertexSet(v, i % 1000, i / 1000, 0);
      GraphicVertexAdd(g, v);
      VertexSet(v, i % 1000 + 0.5, i / 1000 + 0.5, 0);
      GraphicVertexAdd(g, v);
      GraphicAdd(root, g);
    }
    VertexDispose(&v);
  }
  ~Scene() {
    DrawingDispose(&drawing);
    AppDispose(&app);
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void BM_DwfWriteCompressed100(benchmark::State& state) {
  Scene& s = TheScene();
  dwf::DwfOptions o;
  o.whip = 0;
  o.compress = 1;
  o.version = 1.0f;
  for (auto _ : state) {
    auto file = std::make_unique<NullFile>();
    const int32_t r = dwf::WriteDwfTo(std::move(file), 1, "bench.dwf", DrawingGetRootGraphic(s.drawing), s.drawing,
                                      s.app, 1, o);
    if (r != 0) state.SkipWithError("write failed");
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_DwfWriteCompressed100)->Unit(benchmark::kMillisecond);

void BM_CountingWalk(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    Counter counter(s.app, s.drawing, CCommonAttr());
    CDrawingWalker walker(&counter, s.app, DrawingGetRootGraphic(s.drawing), s.drawing, CMatrixHolder(), 1, "bench");
    walker.m_progress_off = 1;
    benchmark::DoNotOptimize(walker.ExportDrawingToModel());
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_CountingWalk)->Unit(benchmark::kMillisecond);

const std::string& ReadableText() {
  static const std::string text = [] {
    std::string t;
    t.reserve(10u << 20);
    for (int i = 0; t.size() < (10u << 20); ++i)
      t += "L\t" + std::to_string(i * 37 % 32767) + "," + std::to_string(i * 91 % 32767) + "\t" +
           std::to_string(i * 37 % 32767 + 100) + "," + std::to_string(i * 91 % 32767 + 50) + "\r\n";
    return t;
  }();
  return text;
}

void BM_LzCompress10MB(benchmark::State& state) {
  const std::string& text = ReadableText();
  for (auto _ : state) {
    NullFile sink;
    WT_LZ_Compressor c(&sink, 65536);
    c.start();
    c.compress(static_cast<int>(text.size()), text.data());
    c.stop();
    benchmark::DoNotOptimize(sink.bytes);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LzCompress10MB)->Unit(benchmark::kMillisecond);

void BM_ZlibDeflate6_10MB(benchmark::State& state) {
  const std::string& text = ReadableText();
  std::vector<Bytef> out(compressBound(static_cast<uLong>(text.size())));
  for (auto _ : state) {
    uLongf n = static_cast<uLongf>(out.size());
    compress2(out.data(), &n, reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()), 6);
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ZlibDeflate6_10MB)->Unit(benchmark::kMillisecond);

}  // namespace
