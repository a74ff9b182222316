// The frame store: Open with and without the cache folder's copies, memory
// after Open under a budget, the cost per file, and the reader against a bare
// all-core parse loop. Run by bench/store_run, one benchmark a process where
// memory is measured; the cache folder is $XDG_CACHE_HOME/quillmere, which
// bench/store_run points under bench/data.
//   QM_BENCH_FRAMES  folder of the frames (h-*.asc) of the Scale and Resident rows
//   QM_BENCH_DEM     the terrain beneath them, if any
//   QM_BENCH_BUDGET  --cache-memory of the Resident rows (bytes)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/asc/grid_reader.h"
#include "core/sequence/workspace.h"
#include "core/work/thread_pool.h"
#include "workloads.h"

namespace {

namespace fs = std::filesystem;

qm::ThreadPool& Pool() {
  static qm::ThreadPool pool;
  return pool;
}

std::string Env(const char* name, const std::string& otherwise = "") {
  const char* v = std::getenv(name);
  return v ? v : otherwise;
}

std::vector<std::string> FramesIn(const std::string& folder) {
  std::vector<std::string> frames;
  for (const fs::directory_entry& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind("h-", 0) == 0) frames.push_back(e.path().string());
  std::sort(frames.begin(), frames.end());
  return frames;
}

void ClearCache() {
  if (const std::optional<std::string> folder = qm::GridCache::DefaultFolder())
    fs::remove_all(*folder);
}

// This process's resident and peak memory (VmRSS, VmHWM) in bytes.
double StatusBytes(const std::string& key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) * 1024;
  return 0;
}

qm::StoreSettings Settings(bool cache, std::optional<uint64_t> memory = std::nullopt) {
  qm::StoreSettings s = qm::StoreSettings::FromEnvironment();
  if (!cache) s.CacheFolder.reset();
  s.MemoryBytes = memory;
  return s;
}

// Open of the frames over their terrain; `warm`: the copies are there (the
// first round writes them), else every round starts from an empty folder.
void Open(benchmark::State& state, const std::vector<std::string>& frames,
          const std::optional<std::string>& dem, bool cache, bool warm) {
  if (frames.empty()) return state.SkipWithError("no frames: see bench/store_run");
  ClearCache();
  if (warm) {
    qm::Workspace first(&Pool(), Settings(cache));
    first.Open(frames, qm::AsciiCaseInsensitiveOrder());
  }
  for (auto _ : state) {
    state.PauseTiming();
    if (!warm) ClearCache();
    auto seq = std::make_unique<qm::Workspace>(&Pool(), Settings(cache));
    if (dem) seq->LoadTerrain(*dem);
    state.ResumeTiming();
    seq->Open(frames, qm::AsciiCaseInsensitiveOrder());
    state.PauseTiming();
    seq.reset();
    state.ResumeTiming();
  }
  state.counters["frames"] = static_cast<double>(frames.size());
}

void OpenS(benchmark::State& state, bool cache, bool warm) {
  const auto s = qm::bench::FindWorkload("S");
  if (!s) return state.SkipWithError(qm::bench::MissingWorkload("S").c_str());
  Open(state, s->frames, s->dem, cache, warm);
}

void OpenSFirst(benchmark::State& s) {
  OpenS(s, true, false);
}
void OpenSAgain(benchmark::State& s) {
  OpenS(s, true, true);
}
void OpenSNoCache(benchmark::State& s) {
  OpenS(s, false, false);
}

// The frames of QM_BENCH_FRAMES: Open without the cache folder (parsing every
// file), and with warm copies.
void ScaleFirst(benchmark::State& s) {
  Open(s, FramesIn(Env("QM_BENCH_FRAMES")), std::nullopt, false, false);
}
void ScaleAgain(benchmark::State& s) {
  Open(s, FramesIn(Env("QM_BENCH_FRAMES")), std::nullopt, true, true);
}

// Memory after one Open under a budget, in a process of its own.
void Resident(benchmark::State& state) {
  const std::vector<std::string> frames = FramesIn(Env("QM_BENCH_FRAMES"));
  if (frames.empty()) return state.SkipWithError("no frames: see bench/store_run");
  const uint64_t budget = std::stoull(Env("QM_BENCH_BUDGET", "536870912"));
  const double before = StatusBytes("VmRSS");
  qm::Workspace seq(&Pool(), Settings(true, budget));
  const std::string dem = Env("QM_BENCH_DEM");
  for (auto _ : state) {
    if (!dem.empty()) seq.LoadTerrain(dem);
    seq.Open(frames, qm::AsciiCaseInsensitiveOrder());
  }
  state.counters["rss_mb"] = StatusBytes("VmRSS") / 1e6;
  state.counters["start_mb"] = before / 1e6;
  state.counters["peak_mb"] = StatusBytes("VmHWM") / 1e6;
  state.counters["budget_mb"] = static_cast<double>(budget) / 1e6;
  state.counters["frames"] = static_cast<double>(frames.size());
}

// The bare limit of reading: the text split at whitespace across every core,
// each number taken by a plain-decimal fast path (sign, digits, point, digits)
// into a float. No header, no checks beyond that, no messages.
void BareParse(benchmark::State& state) {
  const std::string path = qm::bench::DataFile("depth-4000.asc");
  if (!fs::exists(path)) return state.SkipWithError("depth-4000.asc is missing");
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  // Past the six header lines.
  std::size_t start = 0;
  for (int line = 0; line < 6; ++line) start = text.find('\n', start) + 1;
  const std::size_t parts = Pool().Size() * 4;
  std::vector<float> cells(4000 * 4000 + 16);
  std::vector<std::size_t> counts(parts);
  for (auto _ : state) {
    // Each part owns the numbers that start in it, and counts them first.
    Pool().ParallelFor(parts, [&](std::size_t p) {
      std::size_t from = start + (text.size() - start) * p / parts;
      const std::size_t to = start + (text.size() - start) * (p + 1) / parts;
      if (p > 0)
        while (from < to && text[from - 1] > ' ') ++from;
      std::size_t n = 0;
      for (std::size_t i = from; i < to; ++i)
        if (text[i] > ' ' && (i == 0 || text[i - 1] <= ' ')) ++n;
      counts[p] = n;
    });
    std::vector<std::size_t> firsts(parts, 0);
    for (std::size_t p = 1; p < parts; ++p) firsts[p] = firsts[p - 1] + counts[p - 1];
    Pool().ParallelFor(parts, [&](std::size_t p) {
      const char* c = text.data() + start + (text.size() - start) * p / parts;
      const char* end = text.data() + start + (text.size() - start) * (p + 1) / parts;
      if (p > 0)
        while (c < end && c[-1] > ' ') ++c;
      float* out = cells.data() + firsts[p];
      while (c < end) {
        while (c < end && *c <= ' ') ++c;
        if (c >= end) break;
        const bool negative = *c == '-';
        c += negative;
        uint64_t whole = 0;
        while (*c >= '0' && *c <= '9') whole = whole * 10 + static_cast<uint64_t>(*c++ - '0');
        uint64_t fraction = 0;
        double scale = 1.0;
        if (*c == '.') {
          ++c;
          while (*c >= '0' && *c <= '9') {
            fraction = fraction * 10 + static_cast<uint64_t>(*c++ - '0');
            scale *= 0.1;
          }
        }
        const double v = static_cast<double>(whole) + static_cast<double>(fraction) * scale;
        *out++ = static_cast<float>(negative ? -v : v);
        while (c<end&& * c> ' ') ++c;  // anything else of the token
      }
    });
    benchmark::DoNotOptimize(cells.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size() - start));
}

void PooledReader(benchmark::State& state) {
  const std::string path = qm::bench::DataFile("depth-4000.asc");
  if (!fs::exists(path)) return state.SkipWithError("depth-4000.asc is missing");
  qm::GridFile file;
  for (auto _ : state) {
    state.PauseTiming();
    file = {};
    state.ResumeTiming();
    file = qm::ReadGrid(path, qm::ReadOptions{&Pool(), nullptr, nullptr});
    benchmark::DoNotOptimize(file.grid.Data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(fs::file_size(path)));
}

}  // namespace

BENCHMARK(OpenSFirst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(OpenSAgain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(OpenSNoCache)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(ScaleFirst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(ScaleAgain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(Resident)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BareParse)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PooledReader)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
