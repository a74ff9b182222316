// ReadGrid on the files bench/make_workloads writes: one thread, and with a
// pool. Run from the repository root, or pass the folder with QM_BENCH_DATA.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "core/asc/grid_reader.h"
#include "core/work/thread_pool.h"
#include "workloads.h"

namespace {

void Read(benchmark::State& state, const char* name, bool pooled) {
  const std::string path = qm::bench::DataFile(name);
  if (!std::filesystem::exists(path)) {
    state.SkipWithError((path + " is missing: run bench/make_workloads").c_str());
    return;
  }
  qm::ThreadPool pool(pooled ? 0 : 1);
  qm::ReadOptions options;
  if (pooled) options.pool = &pool;
  qm::GridFile file;
  for (auto _ : state) {
    // Releasing the last grid is not part of reading the next one.
    state.PauseTiming();
    file = {};
    state.ResumeTiming();
    file = qm::ReadGrid(path, options);
    benchmark::DoNotOptimize(file.grid.Data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(path)));
  state.counters["threads"] = pool.Size();
}

void DepthOneThread(benchmark::State& s) {
  Read(s, "depth-4000.asc", false);
}
void DepthPool(benchmark::State& s) {
  Read(s, "depth-4000.asc", true);
}
void LargeDemOneThread(benchmark::State& s) {
  Read(s, "L/dem.asc", false);
}
void LargeDemPool(benchmark::State& s) {
  Read(s, "L/dem.asc", true);
}

}  // namespace

BENCHMARK(DepthOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DepthPool)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LargeDemOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LargeDemPool)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
