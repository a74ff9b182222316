// Whole loading commands on the bench/make_workloads inputs, with one thread
// and with the pool: Open of workload S's 24 frames over its terrain (read,
// range, colour), and loading workload L's 8000 x 6000 terrain alone (read,
// range, and colour the terrain-only view).
#include <benchmark/benchmark.h>

#include "core/flood/flood_maps.h"
#include "core/sequence/workspace.h"
#include "core/work/thread_pool.h"
#include "workloads.h"

namespace {

const qm::AsciiCaseInsensitiveOrder kOrder;

// One thread is the sequence without a pool, as Workspace runs it. No
// cache folder: every Open parses its files, as a first Open does.
struct Loader {
  explicit Loader(bool pooled)
      : pool(pooled ? 0 : 1),
        threads(pooled ? pool.Size() : 1),
        sequence(pooled ? &pool : nullptr, qm::StoreSettings{}) {}
  qm::ThreadPool pool;
  unsigned threads;
  qm::Workspace sequence;
};

void Finish(benchmark::State& state, const Loader& loader, double inputBytes) {
  state.SetBytesProcessed(
      static_cast<int64_t>(static_cast<double>(state.iterations()) * inputBytes));
  state.counters["threads"] = loader.threads;
}

double FileBytes(const std::vector<std::string>& paths) {
  double bytes = 0.0;
  for (const std::string& p : paths) bytes += static_cast<double>(std::filesystem::file_size(p));
  return bytes;
}

void OpenS(benchmark::State& state, bool pooled) {
  const auto s = qm::bench::FindWorkload("S");
  if (!s) return state.SkipWithError(qm::bench::MissingWorkload("S").c_str());
  Loader loader(pooled);
  for (auto _ : state) {
    // A second Open of unchanged files would take the frames of the first.
    state.PauseTiming();
    loader.sequence.Clear();
    loader.sequence.LoadTerrain(s->dem);
    state.ResumeTiming();
    loader.sequence.Open(s->frames, kOrder);
  }
  Finish(state, loader, FileBytes(s->frames));
}

void FloodMapsS(benchmark::State& state) {
  const auto s = qm::bench::FindWorkload("S");
  if (!s) return state.SkipWithError(qm::bench::MissingWorkload("S").c_str());
  Loader loader(true);
  loader.sequence.LoadTerrain(s->dem);
  loader.sequence.Open(s->frames, kOrder);
  const auto cells = loader.sequence.Cells();
  for (auto _ : state) {
    benchmark::DoNotOptimize(qm::ComputeFloodMaps(cells, loader.sequence.FramesGeoref(),
                                                  qm::Workspace::kWetThreshold, &loader.pool));
  }
  state.counters["threads"] = loader.threads;
}

void LoadTerrainL(benchmark::State& state, bool pooled) {
  const auto l = qm::bench::FindWorkload("L");
  if (!l) return state.SkipWithError(qm::bench::MissingWorkload("L").c_str());
  Loader loader(pooled);
  for (auto _ : state) loader.sequence.LoadTerrain(l->dem);
  Finish(state, loader, FileBytes({l->dem}));
}

void OpenSOneThread(benchmark::State& s) {
  OpenS(s, false);
}
void OpenSPool(benchmark::State& s) {
  OpenS(s, true);
}
void LoadTerrainLOneThread(benchmark::State& s) {
  LoadTerrainL(s, false);
}
void LoadTerrainLPool(benchmark::State& s) {
  LoadTerrainL(s, true);
}

}  // namespace

BENCHMARK(OpenSOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenSPool)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FloodMapsS)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LoadTerrainLOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LoadTerrainLPool)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
