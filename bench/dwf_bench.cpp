// The DWF export: DWFWRITE's body for 100 000 lines in the compressed 1.00
// binary form beside the model library's walk with an exporter that only
// counts, over the same drawing (target: within 2 times).  And the LZ
// compressor over 10 MB of readable DWF text beside zlib's deflate at
// level 6 over the same bytes (target: at least as fast).
//
// The DWF import: DWFREAD's reader over that compressed 100 000-line file
// beside making the same lines with the engine's exports, each into a new
// drawing (target: within 3 times).  And the reader's input buffer
// expanding the 10 MB text's compressed blocks byte by byte, as the parser
// reads, beside zlib's inflate of the same text (target: at least half
// its speed).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dwf_reader.h"
#include "dwf_source.h"
#include "dwf/toolkit.h"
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

// 100 000 short lines on a 1000 by 100 grid into the drawing's root; with
// `attributes`, each also given what the DWF reader gives its lines (pen
// colour, line style and layer by name, width, dash scale, scale system,
// visibility) through the engine's exports.
void AddLines(DrawingRecord* d, bool attributes) {
  GraphicRecord* root = DrawingGetRootGraphic(d);
  VertexRecord* v = VertexNewEx(0, 0, 0);
  for (int i = 0; i < 100000; ++i) {
    GraphicRecord* g = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 1);
    if (attributes) {
      GraphicAttach(g, d);
      GraphicSetPenColor(g, 0xFFFFFF);
      GraphicSetPenStyle(g, LineStyleGetID(LineStyleGetHandle(d), "CONTINUOUS"));
      GraphicSetPenWidth(g, 0.0);
      GraphicSetPenScale(g, 1.0);
      GraphicSetScaleSystem(g, 2);
      prGraphicSetFlags(g, prGraphicGetFlags(g) | 0x2);
      GraphicSetLayer(g, static_cast<int16_t>(LayerGetID(d, "0")));
    }
    VertexSet(v, i % 1000, i / 1000, 0);
    GraphicVertexAdd(g, v);
    VertexSet(v, i % 1000 + 0.5, i / 1000 + 0.5, 0);
    GraphicVertexAdd(g, v);
    GraphicAdd(root, g);
  }
  VertexDispose(&v);
}

struct Scene {
  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  Scene() {
    app = AppNewEx(nullptr, nullptr, "/tmp/qv_dwf_bench.ini", nullptr, "bench", 0, nullptr, nullptr);
    drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    DrawingSetGraphic(drawing, GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
    AddLines(drawing, false);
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

// The scene's file, compressed 1.00 binary.
const std::string& SceneFile() {
  static const std::string file = [] {
    Scene& s = TheScene();
    dwf::DwfOptions o;
    o.whip = 0;
    o.compress = 1;
    o.version = 1.0f;
    std::string out;
    struct Tee : std::streambuf {
      std::string* out;
      int_type overflow(int_type c) override {
        out->push_back(static_cast<char>(c));
        return c;
      }
      std::streamsize xsputn(const char* p, std::streamsize n) override {
        out->append(p, static_cast<size_t>(n));
        return n;
      }
      pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
        if (dir == std::ios_base::cur && off == 0) return pos_type(off_type(out->size()));
        return pos_type(off_type(-1));
      }
    };
    auto tee = std::make_unique<Tee>();
    tee->out = &out;
    dwf::WriteDwfTo(std::move(tee), 1, "bench.dwf", DrawingGetRootGraphic(s.drawing), s.drawing, s.app, 1, o);
    return out;
  }();
  return file;
}

DrawingRecord* NewDrawing(AppRecord* app) {
  DrawingRecord* d = AppDrawingNewEx(app, 0, nullptr, nullptr);
  DrawingSetGraphic(d, GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
  return d;
}

void BM_DwfReadCompressed100(benchmark::State& state) {
  Scene& s = TheScene();
  const std::string& file = SceneFile();
  for (auto _ : state) {
    state.PauseTiming();
    DrawingRecord* d = NewDrawing(s.app);
    state.ResumeTiming();
    dwf::CDwfReader reader(std::make_unique<std::stringbuf>(file, std::ios::in), "bench.dwf", s.app,
                           DrawingGetRootGraphic(d), d);
    reader.SetProgressOff();
    if (reader.Read() != 1 || GraphicCount(DrawingGetRootGraphic(d), 0, -1) != 100000)
      state.SkipWithError("read failed");
    state.PauseTiming();
    DrawingDispose(&d);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_DwfReadCompressed100)->Unit(benchmark::kMillisecond);

// The same lines made with the engine's exports, with the attributes the
// reader gives them.
void BM_EngineLines100(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    state.PauseTiming();
    DrawingRecord* d = NewDrawing(s.app);
    state.ResumeTiming();
    AddLines(d, true);
    state.PauseTiming();
    DrawingDispose(&d);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_EngineLines100)->Unit(benchmark::kMillisecond);

// The 10 MB text compressed once, both ways.
const std::string& LzText() {
  static const std::string block = [] {
    std::stringbuf sink;
    WT_LZ_Compressor c(&sink, 65536);
    c.start();
    c.compress(static_cast<int>(ReadableText().size()), ReadableText().data());
    c.stop();
    return sink.str();
  }();
  return block;
}

void BM_LzDecode10MB(benchmark::State& state) {
  const std::string& block = LzText();
  for (auto _ : state) {
    dwf::CDwfLzSourceBuffer source(std::make_unique<std::stringbuf>(block.substr(7), std::ios::in));
    source.SetVersion(1.0f);
    source.StartDecompression();
    int64_t n = 0;
    while (source.Decompressing() && source.sbumpc() != std::char_traits<char>::eof()) ++n;
    if (n + 1 < static_cast<int64_t>(ReadableText().size())) state.SkipWithError("short");
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(ReadableText().size()));
}
BENCHMARK(BM_LzDecode10MB)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate10MB(benchmark::State& state) {
  const std::string& text = ReadableText();
  static const std::vector<Bytef> packed = [&] {
    std::vector<Bytef> out(compressBound(static_cast<uLong>(text.size())));
    uLongf n = static_cast<uLongf>(out.size());
    compress2(out.data(), &n, reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()), 6);
    out.resize(n);
    return out;
  }();
  std::vector<Bytef> back(text.size());
  for (auto _ : state) {
    uLongf n = static_cast<uLongf>(back.size());
    uncompress(back.data(), &n, packed.data(), static_cast<uLong>(packed.size()));
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ZlibInflate10MB)->Unit(benchmark::kMillisecond);

}  // namespace
