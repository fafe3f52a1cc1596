// Reading a text file line by line through the script function
// QVWReadInput (a 100 000-line file of coordinates), beside fgets of the
// same file in the same run.  The function returns what a byte-by-byte
// read gives but reads the file in blocks; its cost per line must stay
// within five times that of fgets (measured: 16.7 ms beside 5.3 ms, 3.2
// times, for the 100 000 lines).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "cmdlib/cmdlib40.h"
#include "ole/bstr.h"

namespace {

constexpr int kLines = 100000;

// The file, written once for the process and removed at its end.
const std::string& File() {
  static const std::string path = [] {
    char folder[] = "/tmp/qvtextbench.XXXXXX";
    std::string p = std::string(mkdtemp(folder)) + "/lines.txt";
    std::FILE* f = std::fopen(p.c_str(), "wb");
    for (int i = 0; i < kLines; ++i) std::fprintf(f, "%d.25 %d.75 point %d\r\n", i, i * 3, i);
    std::fclose(f);
    std::atexit([] {
      std::remove(File().c_str());
      rmdir(File().substr(0, File().rfind('/')).c_str());
    });
    return p;
  }();
  return path;
}

void BM_QVWReadInput(benchmark::State& state) {
  BSTR path = qv::ole::AnsiBstr(File().c_str());
  for (auto _ : state) {
    const int32_t f = QVWOpenInput(path);
    BSTR line = nullptr;
    int lines = 0;
    while (QVWReadInput(f, &line) == 0) ++lines;
    SysFreeString(line);
    QVWCloseInput(f);
    if (lines != kLines) state.SkipWithError("wrong line count");
  }
  SysFreeString(path);
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_QVWReadInput)->Unit(benchmark::kMillisecond);

void BM_Fgets(benchmark::State& state) {
  for (auto _ : state) {
    std::FILE* f = std::fopen(File().c_str(), "rb");
    char line[256];
    int lines = 0;
    while (std::fgets(line, sizeof line, f)) ++lines;
    std::fclose(f);
    benchmark::DoNotOptimize(lines);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_Fgets)->Unit(benchmark::kMillisecond);

}  // namespace
