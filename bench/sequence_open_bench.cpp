// Opening and refreshing a sequence: speed with and without the pool, and the
// memory peak of a command that replaces a sequence of the same size. The peak above the
// memory in use before the Open, less the new frames, should stay within a
// tenth of the old and the new frames together ("excess" below 0.10).
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/sequence/workspace.h"
#include "core/work/thread_pool.h"

namespace {

constexpr int kFiles = 24;
constexpr int kSide = 1000;

// Depths with three decimals over a third of the cells, like model output.
std::string FrameText(int index) {
  std::mt19937 rng(static_cast<unsigned>(index));
  std::uniform_real_distribution<float> depth(0.0f, 4.0f);
  std::string text = "ncols " + std::to_string(kSide) + "\nnrows " + std::to_string(kSide) +
                     "\nxllcorner 500000\nyllcorner 4100000\ncellsize 5\nNODATA_value -9999\n";
  char buf[32];
  for (int r = 0; r < kSide; ++r) {
    for (int c = 0; c < kSide; ++c) {
      const float v = (c + r + index) % 3 == 0 ? depth(rng) : 0.0f;
      text.append(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3).ptr);
      text += c + 1 < kSide ? ' ' : '\n';
    }
  }
  return text;
}

const std::vector<std::string>& Files() {
  static const std::vector<std::string> paths = [] {
    const auto dir = std::filesystem::temp_directory_path() / "qm_sequence_open_bench";
    std::filesystem::create_directories(dir);
    std::vector<std::string> out;
    for (int i = 0; i < kFiles; ++i) {
      // Appended: g++ 12 at -O3 warns falsely (-Wrestrict) on "h" + std::string.
      std::string name = "h";
      name += std::to_string(1000 + i) + ".asc";
      const auto path = dir / name;
      if (!std::filesystem::exists(path)) std::ofstream(path, std::ios::binary) << FrameText(i);
      out.push_back(path.string());
    }
    return out;
  }();
  return paths;
}

uint64_t StatusKib(const std::string& key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key + ":", 0) == 0) return std::stoull(line.substr(key.size() + 1));
  return 0;
}

const qm::AsciiCaseInsensitiveOrder kOrder;

void Run(benchmark::State& state, qm::ThreadPool* pool,
         const std::function<void(qm::Workspace&)>& command) {
  qm::Workspace seq(pool);
  seq.Open(Files(), kOrder);  // the old sequence that each command replaces
  const double frameBytes = 8.0 * kSide * kSide * kFiles;
  double excess = 0.0;
  for (auto _ : state) {
    std::ofstream("/proc/self/clear_refs") << "5";  // restart the peak count
    const double before = static_cast<double>(StatusKib("VmRSS")) * 1024.0;
    command(seq);
    const double peak = static_cast<double>(StatusKib("VmHWM")) * 1024.0;
    excess = std::max(excess, (peak - before - frameBytes) / (2.0 * frameBytes));
  }
  uint64_t bytes = 0;
  for (const std::string& f : Files()) bytes += std::filesystem::file_size(f);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
  state.counters["excess"] = excess;
  state.counters["frames_MB"] = frameBytes / 1e6;
}

qm::ThreadPool& Pool() {
  static qm::ThreadPool pool;
  return pool;
}
void Open(qm::Workspace& seq) {
  seq.Open(Files(), kOrder);
}
void Refresh(qm::Workspace& seq) {
  seq.Refresh();
}

void BM_OpenOneThread(benchmark::State& state) {
  Run(state, nullptr, Open);
}
void BM_OpenPool(benchmark::State& state) {
  Run(state, &Pool(), Open);
}
void BM_RefreshPool(benchmark::State& state) {
  Run(state, &Pool(), Refresh);
}

BENCHMARK(BM_OpenOneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_OpenPool)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_RefreshPool)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

}  // namespace

BENCHMARK_MAIN();
