// The MDL model file filter: MDLREAD of a model of 100 000 polylines into a
// fresh drawing beside making the same graphics through the engine's
// exports, and MDLWRITE of that drawing beside writing the same bytes
// through the file layer, in the same run (target: at most 2 times each).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "filters/filter_file.h"
#include "mdl_exports.h"
#include "mdl_format.h"
#include "modlx/kinds.h"
#include "modlx40.h"

namespace {

constexpr int kPolylines = 100000;

struct Fixture {
  std::string dir, model, written, ini;
  AppRecord* app = nullptr;
  std::vector<std::string> records;  // the written file in its writes: header, records, end byte
  Fixture() {
    char pattern[] = "/tmp/mdlbench.XXXXXX";
    dir = mkdtemp(pattern);
    model = dir + "/bench.mdl";
    written = dir + "/written.mdl";
    ini = dir + "/bench.ini";
    std::FILE* i = std::fopen(ini.c_str(), "wb");
    if (i) std::fclose(i);
    app = AppNewEx(nullptr, nullptr, ini.c_str(), nullptr, "mdlbench", 0, nullptr, nullptr);
    std::vector<uint8_t> header(mdl::kHeaderSize, 0);
    std::string ident = mdl::kIdentification;
    std::copy(ident.begin(), ident.end(), header.begin());
    mdl::PutInt16(header.data() + 40, 150);
    for (int v = 0; v < 3; ++v) mdl::PutView(header.data(), v, {{}, 0, 0, 1});
    // Fills palette entries 12 to 19 and layers A to H in step, as polyline n uses colour 12 + n %
    // 8 and layer n % 8. For k = 3 the colour bytes are 90, 200, 165 and the layer is D.
    for (int k = 0; k < 8; ++k) {
      uint8_t* p = header.data() + mdl::kPaletteAt + 4 * (12 + k);
      p[0] = static_cast<uint8_t>(30 * k), p[1] = 200, p[2] = static_cast<uint8_t>(255 - 30 * k);
      header[static_cast<size_t>(mdl::kLayersAt + k * 32)] = static_cast<uint8_t>('A' + k);
      header[static_cast<size_t>(mdl::kLayersAt + k * 32 + 31)] = 1;
    }
    std::string bytes(reinterpret_cast<const char*>(header.data()), header.size());
    uint8_t point[24];
    for (int n = 0; n < kPolylines; ++n) {
      // A record is a type byte, two zero bytes, the colour index, the layer index and the point
      // count, then 24 bytes a point. Polyline 5 has type 1, colour 17, layer 5 and 4 points: 6 +
      // 96 = 102 bytes.
      const int count = 2 + n % 3;
      bytes += static_cast<char>(n % 2 ? 1 : 2);
      bytes += std::string(2, '\0');
      bytes += static_cast<char>(12 + n % 8);
      bytes += static_cast<char>(n % 8);
      bytes += static_cast<char>(count);
      for (int k = 0; k < count; ++k) {
        // Polyline 2500 has 3 points: (500, 2, 0), (501, 2.5, 1) and (502, 3, 2). The engine
        // baseline repeats this formula, so change both together.
        mdl::PutPoint(point, {double(n % 1000) + k, double(n / 1000) + 0.5 * k, double(k)});
        bytes.append(reinterpret_cast<const char*>(point), sizeof point);
      }
    }
    // A zero where the next type byte would stand ends the records.
    bytes += '\0';
    std::FILE* f = std::fopen(model.c_str(), "wb");
    if (f) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
  }
};

Fixture& F() {
  static Fixture f;
  return f;
}

// The root has to be set here, because callers pass DrawingGetRootGraphic(d) straight on to the
// filter or add graphics to it.
DrawingRecord* NewDrawing() {
  DrawingRecord* d = AppDrawingNewEx(F().app, 0, nullptr, nullptr);
  DrawingSetGraphic(d, GraphicNewEx(F().app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
  return d;
}

void BM_MdlRead(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    DrawingRecord* d = NewDrawing();
    state.ResumeTiming();
    const int32_t r = MDLREAD(F().model.c_str(), nullptr, DrawingGetRootGraphic(d), d, F().app, 0, 0);
    state.PauseTiming();
    // MDLREAD reports success as 0, unlike MDLWRITE, which is checked against 1 below.
    // SkipWithError does not leave the loop body, so the drawing is still disposed.
    if (r != 0) state.SkipWithError("MDLREAD failed");
    DrawingDispose(&d);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MdlRead)->Unit(benchmark::kMillisecond);

// The same graphics made straight through the engine: layers, colours,
// vertices, the closing vertex and the closed flag.
void BM_EngineMakesTheSameGraphics(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    DrawingRecord* d = NewDrawing();
    state.ResumeTiming();
    GraphicRecord* root = DrawingGetRootGraphic(d);
    uint16_t layers[8];
    for (int k = 0; k < 8; ++k) {
      // The same names, A to H, as the layers in the model file's header.
      const char name[2] = {static_cast<char>('A' + k), 0};
      layers[k] = LayerNew(d, name, 1, 0, 0, -2, 0, 0);
    }
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (int n = 0; n < kPolylines; ++n) {
      GraphicRecord* g = GraphicNewEx(F().app, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 1);
      GraphicSetLayer(g, static_cast<int16_t>(layers[n % 8]));
      // Red sits in the low byte: for n % 8 = 3, 90, 200 and 165 pack to 0xA5C85A, matching
      // palette entry 15 of the file.
      GraphicSetPenColor(g, (30 * (n % 8)) | (200 << 8) | ((255 - 30 * (n % 8)) << 16));
      const int count = 2 + n % 3;
      for (int k = 0; k < count; ++k) {
        VertexSet(v, double(n % 1000) + k, double(n / 1000) + 0.5 * k, double(k));
        GraphicVertexAdd(g, v);
      }
      // Even n is type 2 in the file, the closed kind: the first point is added again, with z 0 as
      // for k = 0, and the flag is set.
      if (n % 2 == 0) {
        VertexSet(v, double(n % 1000), double(n / 1000), 0);
        GraphicVertexAdd(g, v);
        GraphicSetClosed(g, 1);
      }
      GraphicAdd(root, g);
    }
    VertexDispose(&v);
    state.PauseTiming();
    DrawingDispose(&d);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EngineMakesTheSameGraphics)->Unit(benchmark::kMillisecond);

// Filled once from the model file and kept, so both write benchmarks start from the same drawing
// and the read stays out of their loops.
struct ReadDrawing {
  DrawingRecord* d = nullptr;
  ReadDrawing() {
    d = NewDrawing();
    MDLREAD(F().model.c_str(), nullptr, DrawingGetRootGraphic(d), d, F().app, 0, 0);
  }
};

ReadDrawing& Read() {
  static ReadDrawing r;
  return r;
}

void BM_MdlWrite(benchmark::State& state) {
  DrawingRecord* d = Read().d;
  for (auto _ : state) {
    if (MDLWRITE(F().written.c_str(), nullptr, DrawingGetRootGraphic(d), d, F().app, 1) != 1)
      state.SkipWithError("MDLWRITE failed");
  }
}
BENCHMARK(BM_MdlWrite)->Unit(benchmark::kMillisecond);

// The bytes MDLWRITE wrote, written again record by record through the file layer.
void BM_FileLayerWritesTheSameBytes(benchmark::State& state) {
  DrawingRecord* d = Read().d;
  // Written here too, so this benchmark does not depend on BM_MdlWrite having run first, for
  // instance under a filter.
  MDLWRITE(F().written.c_str(), nullptr, DrawingGetRootGraphic(d), d, F().app, 1);
  std::FILE* f = std::fopen(F().written.c_str(), "rb");
  std::string bytes;
  if (f) {
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
  }
  // The writes: the header, each record, the end byte.
  std::vector<std::pair<size_t, size_t>> pieces = {{0, mdl::kHeaderSize}};
  // Steps from record to record by the point count in byte 5: 3 points give 6 + 72 = 78 bytes. The
  // condition stops the walk at the last byte, which is the end byte and not a record.
  for (size_t at = mdl::kHeaderSize; at + 1 < bytes.size();) {
    const size_t size = 6 + 24 * static_cast<uint8_t>(bytes[at + 5]);
    pieces.push_back({at, size});
    at += size;
  }
  pieces.push_back({bytes.size() - 1, 1});
  const std::string path = F().dir + "/copy.mdl";
  for (auto _ : state) {
    // Only opening, writing and closing are timed; the bytes and their split into pieces are ready
    // in memory. One call per piece keeps the cost of many small writes in the baseline.
    CFile* file = FilterFileOpen(path.c_str(), "wb");
    for (const auto& [at, size] : pieces) FilterFileWrite(bytes.data() + at, size, 1, file);
    FilterFileClose(file);
  }
}
BENCHMARK(BM_FileLayerWritesTheSameBytes)->Unit(benchmark::kMillisecond);

}  // namespace
