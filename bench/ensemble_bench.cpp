// An ensemble's probability map against opening its members one after
// another: wall time, processor time (how many cores were busy) and the
// resident peak. The members' frames are smooth fields computed behind the
// grid-source seam, so that 50 members x 24 frames of 2000 x 2000 (19 GB as
// floats) need no disk. One mode a run, so that each peak is its own:
//   ensemble_bench open|probability [MEMBERS FRAMES SIDE BUDGET_MIB]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "core/compare/ensemble.h"
#include "core/sequence/name_order.h"
#include "core/sequence/workspace.h"
#include "core/work/thread_pool.h"

namespace {

using namespace qm;

int32_t gSide = 2000;

// "smooth/m07/h-0003": member 7, frame 3.
void Parse(const std::string& path, int& member, int& frame) {
  std::sscanf(path.c_str(), "smooth/m%d/h-%d", &member, &frame);
}

// A flood that spreads from the west with each frame, differently for each
// member: a sum of smooth terms of the row and of the column.
class SmoothSource final : public GridSource {
 public:
  GridHeader ReadHeader(const std::string&) const override {
    GridHeader h;
    h.Cols = h.Rows = gSide;
    h.CellSize = 5.0;
    h.HasNoData = true;
    h.NoData = -9999.0f;
    return h;
  }
  GridFile Read(const std::string& path, const ReadOptions& options) const override {
    int member = 0, frame = 0;
    Parse(path, member, frame);
    GridFile file{ReadHeader(path), Grid(gSide, gSide), std::nullopt};
    std::vector<float> across(static_cast<std::size_t>(gSide)), down(across.size());
    for (int32_t i = 0; i < gSide; ++i) {
      const double x = static_cast<double>(i) / gSide;
      across[static_cast<std::size_t>(i)] =
          static_cast<float>(0.1 * frame - 3.0 * x + 0.3 * std::sin(6.0 * x + member));
      down[static_cast<std::size_t>(i)] =
          static_cast<float>(0.5 * std::cos(4.0 * x + 0.1 * member));
    }
    // Bands of rows: a task of one row would cost the pool more than its cells.
    const std::size_t rows = static_cast<std::size_t>(gSide), band = 64;
    ParallelForOn(options.pool, (rows + band - 1) / band, [&](std::size_t b) {
      for (std::size_t row = b * band; row < std::min(rows, (b + 1) * band); ++row) {
        float* out = file.grid.Data() + row * rows;
        for (std::size_t c = 0; c < rows; ++c) out[c] = std::max(0.0f, across[c] + down[row]);
      }
    });
    AddProgress(options.bytesDone, InputBytes(path));
    return file;
  }
  uint64_t InputBytes(const std::string&) const override {
    return uint64_t{4} * static_cast<uint64_t>(gSide) * static_cast<uint64_t>(gSide);
  }
  uint64_t HeldWhileReading(uint64_t, std::size_t) const override { return 0; }
};

class SmoothSources final : public GridSources {
 public:
  const GridSource& For(const std::string&) const override { return source_; }

 private:
  SmoothSource source_;
};

uint64_t StatusMib(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stoull(line.substr(line.find(':') + 1)) / 1024;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "probability";
  const int members = argc > 2 ? std::atoi(argv[2]) : 50;
  const int frames = argc > 3 ? std::atoi(argv[3]) : 24;
  gSide = argc > 4 ? std::atoi(argv[4]) : 2000;
  const uint64_t budget = (argc > 5 ? std::stoull(argv[5]) : 1024) << 20;
  std::vector<EnsembleMember> runs;
  for (int m = 0; m < members; ++m) {
    EnsembleMember member{"m" + std::to_string(m), {}};
    for (int k = 0; k < frames; ++k) {
      char path[64];
      std::snprintf(path, sizeof path, "smooth/m%02d/h-%04d", m, k);
      member.paths.push_back(path);
    }
    runs.push_back(std::move(member));
  }
  ThreadPool pool;
  const SmoothSources sources;
  StoreSettings settings;
  settings.MemoryBytes = budget;  // no cache folder: nothing is copied to the disk
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t cpuStart = std::clock();
  double check = 0.0;
  if (mode == "open") {
    for (const EnsembleMember& m : runs) {
      Workspace run(&pool, sources, settings);
      run.Open(m.paths, AsciiCaseInsensitiveOrder());
      check += run.HMax();
    }
  } else {
    EnsembleRequest request;
    request.memoryBytes = budget;
    const EnsembleMaps maps = ComputeEnsemble(runs, sources, request, &pool);
    check += maps.probability.At(gSide / 2, gSide / 2);
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  std::printf(
      "%s: %d members x %d frames of %d x %d, budget %llu MiB: %.2f s wall, %.1f s cpu "
      "(%.1f of %u cores busy), peak resident %llu MiB (check %g)\n",
      mode.c_str(), members, frames, gSide, gSide, static_cast<unsigned long long>(budget >> 20),
      wall, cpu, cpu / wall, pool.Size(), static_cast<unsigned long long>(StatusMib("VmHWM")),
      check);
  return 0;
}
