// The plain C way to read a grid file, for comparison with ReadGrid: one
// fscanf per value.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

void FscanfLoop(benchmark::State& state) {
  const char* dir = std::getenv("QM_BENCH_DATA");
  const std::string path = std::string(dir != nullptr ? dir : "bench/data") + "/depth-4000.asc";
  if (!std::filesystem::exists(path)) {
    state.SkipWithError((path + " is missing: run bench/make_workloads").c_str());
    return;
  }
  for (auto _ : state) {
    FILE* f = std::fopen(path.c_str(), "r");
    int cols = 0, rows = 0;
    float x = 0, y = 0, size = 0, nodata = 0;
    if (std::fscanf(f, "%*s %d %*s %d %*s %f %*s %f %*s %f %*s %f", &cols, &rows, &x, &y, &size,
                    &nodata) != 6) {
      state.SkipWithError("header not read");
      std::fclose(f);
      return;
    }
    const std::size_t n = static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows);
    auto cells = std::make_unique_for_overwrite<float[]>(n);
    for (std::size_t i = 0; i < n; ++i)
      if (std::fscanf(f, "%f", &cells[i]) != 1) break;
    std::fclose(f);
    benchmark::DoNotOptimize(cells.get());
  }
}

}  // namespace

BENCHMARK(FscanfLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
