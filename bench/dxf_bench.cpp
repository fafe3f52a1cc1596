// Reading the 100 000-entity R12 drawing of the independent DXF library
// (lines, circles, arcs, points, 2D polylines of three vertices, texts and
// insertions of one block, in turn) through the DXF reader: with the counting context, and converting into a fresh
// drawing.  The "/simple:1" runs read a drawing of the same size with the
// simple kinds only (lines, circles, arcs and points, written by the
// benchmark itself).  Beside them in the same run: a bare pair scanner over the same
// bytes (lines split, codes parsed, values not converted) and the
// independent library itself reading the file (a child process, timed
// around its read call).  Targets: the counting read within 3 times the
// scanner; the converting read within 6 times the scanner and at least 20
// times faster than the library.  Without the library the benchmark writes
// a drawing of the same kinds itself (and skips the library's run).
//
// Writing: DXFWRITE of the drawing read from that file, beside a bare stdio
// loop writing the same lines and the independent library writing the same
// entities as R12 (its own timing of the save call).  Targets: within 6
// times the loop and at least 20 times faster than the library.
//
// Figures (one run, load 19, CPU medians of 3): the mixed file 1119 ms
// before the tables' name look-up lists, 375 ms after (the scanner 12 ms);
// the texts' info strings were a scan of every text by name, 80 % of the
// read (callgrind: 13.2 -> 2.1 billion instructions; what is left is the
// texts' layout measuring every character through the font library).  The
// simple file 183-193 ms beside the scanner's 7-12 ms (15-25 times): the
// filter's own pair and entity reading, the conversion's graphic making and
// the final extents fit over every graphic (callgrind, the read and its
// finish: 567 -> 556 million instructions).  With the font services
// keeping each font's glyph metrics and outline text metrics (one run, load
// 13, CPU medians of 3): the mixed file 399 -> 268 ms beside the scanner's
// 11.2 ms (36 -> 24 times); callgrind, one read of the mixed file: 2.14 ->
// 1.35 billion instructions.  With polylines, texts and insertions converted
// (one run, load 8.5, CPU): counting read 34.8 ms, converting read 256 ms,
// scanner 11.3 ms (3.1 and 22.7 times), the library 6559 ms (25.6 times
// slower than the converting read).
// With the end-of-import fit measuring the hairline graphics once (not a
// second time with pen widths), small engine blocks reused inline, the
// layout made to decide a text's mode reused for the text itself, long info
// strings found by their whole text and unturned arcs' boxes without
// trigonometry (callgrind, one read and its finish): simple file 812 -> 694
// million instructions, mixed file 1639 -> 1359 million.  CPU medians of 5
// at load 21 beside the code before in the same run: mixed 256 -> 218 ms
// (scanner 11.5-11.9 ms: 21.5 -> 19 times), simple 182 -> 137 ms (scanner
// 6.4-8.5 ms: 28.5 -> 16-21 times).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "counting_context.h"
#include "dxf_reader.h"
#include "dxf_writer.h"
#include "import_context.h"
#include "modlx40.h"

namespace {

constexpr int kEntities = 100000;
constexpr int kKinds = 7;
constexpr int kPolylines = kEntities / kKinds + (kEntities % kKinds > 4 ? 1 : 0);
// What the read counts: every entity, each polyline's three vertices and
// the block's two entities.
constexpr int kCounted = kEntities + 3 * kPolylines + 2;

// A drawing of the same kinds and count as the library's, for machines
// without the library; with `kinds` 4 only its lines, circles, arcs and
// points.
void WriteOwnDrawing(const std::string& path, int kinds = kKinds) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fputs("  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n  0\nSECTION\n  2\nTABLES\n"
             "  0\nTABLE\n  2\nSTYLE\n 70\n1\n  0\nSTYLE\n  2\nSTANDARD\n 70\n0\n 40\n0.0\n 41\n1.0\n 50\n0.0\n"
             " 71\n0\n 42\n0.2\n  3\ntxt\n  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  8\n0\n"
             "  2\nMARK\n 70\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  0\nLINE\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
             " 11\n0.2\n 21\n0.2\n 31\n0.0\n  0\nCIRCLE\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 40\n0.1\n"
             "  0\nENDBLK\n  8\n0\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n",
             f);
  for (int i = 0; i < kEntities; ++i) {
    const double x = i % 1000, y = i / 1000;
    switch (i % kinds) {
      case 0:
        std::fprintf(f, "  0\nLINE\n  8\n0\n 62\n%d\n 10\n%.1f\n 20\n%.1f\n 30\n0.0\n 11\n%.1f\n 21\n%.2f\n 31\n0.0\n",
                     1 + i % 7, x, y, x + 0.5, y + 0.25);
        break;
      case 1:
        std::fprintf(f, "  0\nCIRCLE\n  8\n0\n 10\n%.1f\n 20\n%.1f\n 30\n0.0\n 40\n0.4\n", x, y);
        break;
      case 2:
        std::fprintf(f, "  0\nARC\n  8\n0\n 10\n%.1f\n 20\n%.1f\n 30\n0.0\n 40\n0.3\n 50\n15.0\n 51\n200.0\n", x, y);
        break;
      case 3:
        std::fprintf(f, "  0\nPOINT\n  8\n0\n 10\n%.1f\n 20\n%.1f\n 30\n0.0\n", x, y);
        break;
      case 4:
        std::fprintf(f, "  0\nPOLYLINE\n  8\n0\n 66\n1\n 10\n0.0\n 20\n0.0\n 30\n0.0\n");
        for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, std::pair{0.3, 0.0}, std::pair{0.3, 0.3}})
          std::fprintf(f, "  0\nVERTEX\n  8\n0\n 10\n%.1f\n 20\n%.1f\n 30\n0.0\n", x + dx, y + dy);
        std::fputs("  0\nSEQEND\n  8\n0\n", f);
        break;
      case 5:
        std::fprintf(f, "  0\nTEXT\n  8\n0\n 10\n%.1f\n 20\n%.1f\n 30\n0.0\n 40\n0.2\n  1\nT%d\n", x, y, i);
        break;
      default:
        std::fprintf(f, "  0\nINSERT\n  8\n0\n  2\nMARK\n 10\n%.1f\n 20\n%.1f\n 30\n0.0\n 50\n15.0\n", x, y);
        break;
    }
  }
  std::fputs("  0\nENDSEC\n  0\nEOF\n", f);
  std::fclose(f);
}

constexpr int kSimpleKinds = 4;
// The simple drawing counts its entities and the block's two.
constexpr int kSimpleCounted = kEntities + 2;

struct Fixture {
  std::string path;
  std::string simple_path;
  std::string bytes;
  std::string simple_bytes;
  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  Fixture() {
    const std::string dir = QV_DXF_FILES_DIR;
    path = dir + "/bench_mixed_100000_R12.dxf";
    if (!std::ifstream(path).good()) {
      const std::string cmd = "/usr/bin/python3 " QV_DXF_SCRIPT " '" + dir + "' --bench >/dev/null 2>&1";
      if (std::system(cmd.c_str()) != 0 || !std::ifstream(path).good()) {
        char pattern[] = "/tmp/dxfbench.XXXXXX";
        path = std::string(mkdtemp(pattern)) + "/own_100000_R12.dxf";
        WriteOwnDrawing(path);
      }
    }
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    char simple_pattern[] = "/tmp/dxfbenchsimple.XXXXXX";
    simple_path = std::string(mkdtemp(simple_pattern)) + "/simple_100000_R12.dxf";
    WriteOwnDrawing(simple_path, kSimpleKinds);
    std::ifstream simple_in(simple_path, std::ios::binary);
    simple_bytes.assign(std::istreambuf_iterator<char>(simple_in), std::istreambuf_iterator<char>());
    char pattern[] = "/tmp/dxfbenchini.XXXXXX";
    const std::string ini = std::string(mkdtemp(pattern)) + "/bench.ini";
    app = AppNewEx(nullptr, nullptr, ini.c_str(), nullptr, "bench", 0, nullptr, nullptr);
    drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    DrawingSetGraphic(drawing, GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
  }
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

bool Simple(const benchmark::State& state) { return state.range(0) != 0; }
const std::string& PathOf(const benchmark::State& state) {
  return Simple(state) ? Shared().simple_path : Shared().path;
}
int64_t SizeOf(const benchmark::State& state) {
  return static_cast<int64_t>(Simple(state) ? Shared().simple_bytes.size() : Shared().bytes.size());
}
int32_t CountedOf(const benchmark::State& state) { return Simple(state) ? kSimpleCounted : kCounted; }

void BM_DxfRead(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    dxf::DxfCountingContext context(f.app, DrawingGetRootGraphic(f.drawing), f.drawing);
    dxf::DxfReader reader(&context);
    reader.Open(PathOf(state).c_str(), "bench");
    const int32_t result = reader.RunDxfReader();
    if (result != CountedOf(state)) state.SkipWithError("the read did not count every entity");
    reader.Close();
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * SizeOf(state));
}
BENCHMARK(BM_DxfRead)->Arg(0)->Arg(1)->ArgName("simple")->Unit(benchmark::kMillisecond);

// DXFREAD's own work: the read converting every entity into a fresh
// drawing (made and disposed outside the timing).
void BM_DxfImport(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    state.PauseTiming();
    DrawingRecord* d = AppDrawingNewEx(f.app, 0, nullptr, nullptr);
    DrawingSetGraphic(d, GraphicNewEx(f.app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
    state.ResumeTiming();
    int32_t result = 0;
    {
      dxf::DxfImportContext context(f.app, DrawingGetRootGraphic(d), d);
      dxf::DxfReader reader(&context);
      reader.Open(PathOf(state).c_str(), "bench");
      result = reader.RunDxfReader();
      reader.Close();
      context.Finish();
    }
    if (result != CountedOf(state)) state.SkipWithError("the read did not take every entity");
    benchmark::DoNotOptimize(result);
    state.PauseTiming();
    DrawingDispose(&d);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * SizeOf(state));
}
BENCHMARK(BM_DxfImport)->Arg(0)->Arg(1)->ArgName("simple")->Unit(benchmark::kMillisecond);

// The baseline: the file read in blocks, lines split at CR or LF, every
// code line's number parsed, value lines only delimited.
void BM_PairScanner(benchmark::State& state) {
  Shared();
  std::vector<char> block(1 << 16);
  for (auto _ : state) {
    std::FILE* in = std::fopen(PathOf(state).c_str(), "rb");
    int64_t pairs = 0, code_sum = 0;
    bool code_line = true;
    int32_t code = 0;
    bool in_line = false;
    size_t got;
    while ((got = std::fread(block.data(), 1, block.size(), in)) > 0) {
      for (size_t i = 0; i < got; ++i) {
        const char c = block[i];
        if (c == '\n' || c == '\r') {
          if (!in_line && c == '\n') continue;  // the LF of a CR LF
          if (code_line) code_sum += code;
          else ++pairs;
          code_line = !code_line;
          code = 0;
          in_line = false;
          continue;
        }
        in_line = true;
        if (code_line && c >= '0' && c <= '9') code = code * 10 + (c - '0');
      }
    }
    std::fclose(in);
    benchmark::DoNotOptimize(pairs);
    benchmark::DoNotOptimize(code_sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * SizeOf(state));
}
BENCHMARK(BM_PairScanner)->Arg(0)->Arg(1)->ArgName("simple")->Unit(benchmark::kMillisecond);

// Runs the library's command once per iteration; the time it prints is
// the iteration's.
void TimeLibrary(benchmark::State& state, const std::string& cmd) {
  for (auto _ : state) {
    std::FILE* p = popen(cmd.c_str(), "r");
    double seconds = -1;
    if (!p || std::fscanf(p, "%lf", &seconds) != 1) seconds = -1;
    if (p) pclose(p);
    if (seconds < 0) {
      state.SkipWithError("the independent DXF library (python3-ezdxf) is not installed");
      break;
    }
    state.SetIterationTime(seconds);
  }
}

// The independent library reading the same file: its own timing of the
// read call, in a child process.
void BM_LibraryRead(benchmark::State& state) {
  Shared();
  const std::string cmd = "/usr/bin/python3 -c 'import sys,time,ezdxf; t=time.perf_counter(); "
                          "ezdxf.readfile(sys.argv[1]); print(time.perf_counter()-t)' '" +
                          PathOf(state) + "' 2>/dev/null";
  TimeLibrary(state, cmd);
}
BENCHMARK(BM_LibraryRead)->Arg(0)->Arg(1)->ArgName("simple")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

// The drawing read from the file once, and the file DXFWRITE makes of it.
struct WriteFixture {
  DrawingRecord* drawing = nullptr;
  std::string out;
  std::vector<std::string> lines;
  WriteFixture() {
    Fixture& f = Shared();
    drawing = AppDrawingNewEx(f.app, 0, nullptr, nullptr);
    DrawingSetGraphic(drawing, GraphicNewEx(f.app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
    {
      dxf::DxfImportContext context(f.app, DrawingGetRootGraphic(drawing), drawing);
      dxf::DxfReader reader(&context);
      reader.Open(f.path.c_str(), "bench");
      reader.RunDxfReader();
      reader.Close();
      context.Finish();
    }
    char pattern[] = "/tmp/dxfbenchout.XXXXXX";
    out = std::string(mkdtemp(pattern)) + "/written_R12.dxf";
    dxf::DxfWriteFile(out.c_str(), nullptr, drawing, f.app, 1);
    std::ifstream in(out, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
  }
};

WriteFixture& SharedWrite() {
  static WriteFixture f;
  return f;
}

void BM_DxfWrite(benchmark::State& state) {
  Fixture& f = Shared();
  WriteFixture& w = SharedWrite();
  int32_t result = 0;
  for (auto _ : state) {
    result = dxf::DxfWriteFile(w.out.c_str(), nullptr, w.drawing, f.app, 1);
    benchmark::DoNotOptimize(result);
  }
  if (result != 0) state.SkipWithError("the write failed");
  state.counters["lines"] = static_cast<double>(w.lines.size());
}
BENCHMARK(BM_DxfWrite)->Unit(benchmark::kMillisecond);

// The baseline: the same lines written with stdio, CR LF after each.
void BM_StdioLines(benchmark::State& state) {
  WriteFixture& w = SharedWrite();
  const std::string path = w.out + ".loop";
  for (auto _ : state) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    for (const std::string& line : w.lines) {
      std::fputs(line.c_str(), out);
      std::fputs("\r\n", out);
    }
    std::fclose(out);
  }
}
BENCHMARK(BM_StdioLines)->Unit(benchmark::kMillisecond);

// The independent library saving the same entities as R12: its own timing
// of the save call, in a child process that loaded the written file first.
void BM_LibraryWrite(benchmark::State& state) {
  WriteFixture& w = SharedWrite();
  const std::string cmd = "/usr/bin/python3 -c 'import sys,time,ezdxf; d=ezdxf.readfile(sys.argv[1]); "
                          "t=time.perf_counter(); d.saveas(sys.argv[1]+\".lib\"); print(time.perf_counter()-t)' '" +
                          w.out + "' 2>/dev/null";
  TimeLibrary(state, cmd);
}
BENCHMARK(BM_LibraryWrite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

}  // namespace
