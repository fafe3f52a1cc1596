// Keyed tables: a list table with both indexes (maximum name length 0,
// flags 0x2102) up to 65 000 entries.  Look-ups by id stay constant and by
// name logarithmic; filling the table grows as n log n.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "modlx40.h"

namespace {

constexpr uint32_t kFlags = TABLE_UNIQUE_NAMES | TABLE_ID_INDEX | TABLE_NAME_INDEX;

std::vector<std::string> Names(int64_t n) {
  std::vector<std::string> names;
  names.reserve(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    // Spread over the alphabet so that the tree sees no sorted input.
    char buf[32];
    std::snprintf(buf, sizeof buf, "Entry%08llX", static_cast<unsigned long long>((i * 2654435761u) & 0xFFFFFFFF));
    names.emplace_back(buf);
  }
  return names;
}

TableRecord* Filled(const std::vector<std::string>& names) {
  TableRecord* t = TableNew("Bench", 0, kFlags);
  for (size_t i = 0; i < names.size(); ++i) TableEntryNew(t, names[i].c_str(), static_cast<intptr_t>(i));
  return t;
}

void BM_InsertNamed(benchmark::State& state) {
  auto names = Names(state.range(0));
  for (auto _ : state) {
    TableRecord* t = Filled(names);
    benchmark::DoNotOptimize(TableCount(t));
    state.PauseTiming();
    TableDispose(&t);
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}

void BM_LookupById(benchmark::State& state) {
  auto names = Names(state.range(0));
  TableRecord* t = Filled(names);
  uint32_t id = 1;
  const uint32_t n = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(TableEntryGetData(t, static_cast<uint16_t>(id)));
    id = (id * 7919 + 13) % n + 1;
  }
  TableDispose(&t);
  state.SetComplexityN(state.range(0));
}

void BM_LookupByName(benchmark::State& state) {
  auto names = Names(state.range(0));
  TableRecord* t = Filled(names);
  size_t i = 0;
  uintptr_t it = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(TableEntryGetIDFirst(t, &it, names[i].c_str()));
    i = (i * 7919 + 13) % names.size();
  }
  TableDispose(&t);
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_InsertNamed)->RangeMultiplier(4)->Range(1000, 65000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
BENCHMARK(BM_LookupById)->RangeMultiplier(4)->Range(1000, 65000)->Complexity(benchmark::o1);
BENCHMARK(BM_LookupByName)->RangeMultiplier(4)->Range(1000, 65000)->Complexity(benchmark::oLogN);
