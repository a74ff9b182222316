#include "core/compare/member_maps.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/raster/cell_rule.h"
#include "core/raster/no_data.h"
#include "core/sequence/frame_source.h"
#include "core/sequence/sequence_reading.h"
#include "core/work/thread_pool.h"

namespace qm {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

Grid Filled(const GridHeader& h, float value) {
  Grid g(h.Cols, h.Rows);
  std::fill(g.Data(), g.Data() + g.CellCount(), value);
  return g;
}

// Cells a task folds: enough that the pool's hand-over costs little.
constexpr std::size_t kFoldCells = 1 << 18;

// Folds one frame's cells into the member's maps, a block at a time on the pool.
void Fold(const GridFile& frame, bool wetCounts, MemberMaps& m, ThreadPool* pool) {
  const float noData = NoDataOrNaN(NoDataCell(frame.header));
  const std::size_t cells = frame.grid.CellCount();
  ParallelForOn(pool, (cells + kFoldCells - 1) / kFoldCells, [&](std::size_t block) {
    const std::size_t first = block * kFoldCells;
    const std::size_t count = std::min(kFoldCells, cells - first);
    const float* h = frame.grid.Data() + first;
    float* max = m.maxDepth.Data() + first;
    float* wet = m.wet.Data() + first;
    for (std::size_t c = 0; c < count; ++c) {
      if (!HasData(h[c], noData)) continue;
      max[c] = std::isnan(max[c]) ? h[c] : std::max(max[c], h[c]);
      if (std::isnan(wet[c])) wet[c] = 0.0f;
      if (wetCounts && h[c] > kWetDepth) wet[c] = 1.0f;
    }
  });
}

}  // namespace

std::vector<std::string> SortedMemberFiles(const std::vector<std::string>& paths,
                                           const NameOrder& order) {
  std::vector<std::string> sorted = paths;
  const StepOrder steps(paths, order);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](const std::string& a, const std::string& b) { return steps.Less(a, b); });
  return sorted;
}

MemberMaps ReadMemberMaps(const std::vector<std::string>& paths, const std::string& variable,
                          const GridSources& sources, std::optional<int32_t> wetFrame,
                          ThreadPool* pool, const std::atomic<bool>* cancel) {
  const FilesKeptOpen open(sources);
  const std::vector<FrameRef> frames = FramesOfFiles(paths, variable, sources);
  MemberMaps m;
  m.frameCount = static_cast<int32_t>(frames.size());
  if (wetFrame && *wetFrame >= m.frameCount) {
    throw LoadError(DisplayName(paths.empty() ? "" : paths.front()) +
                    " and the files after it have " + std::to_string(m.frameCount) +
                    " frames, so no frame " + std::to_string(*wetFrame + 1));
  }
  std::optional<FrameSize> size;
  for (std::size_t k = 0; k < frames.size(); ++k) {
    if (cancel && cancel->load()) throw ReadCancelled();
    const FrameRef& ref = frames[k];
    const GridSource& source = sources.For(ref.path);
    const std::string name = FrameName(ref, sources, paths);
    GridFile file;
    try {
      ReadOptions options;
      options.pool = pool;
      options.cancel = cancel;
      file = source.ReadFrame(ref.path, ref.key, options);
    } catch (const ReadCancelled&) {
      throw;
    } catch (...) {
      RethrowAsLoadError(name);
    }
    if (!size) {
      size = FrameSize{file.header.Cols, file.header.Rows, name};
      m.georef = file.header;
      m.maxDepth = Filled(file.header, kNaN);
      m.wet = Filled(file.header, kNaN);
    }
    RequireSize(name, file.header.Cols, file.header.Rows, *size);
    Fold(file, !wetFrame || *wetFrame == static_cast<int32_t>(k), m, pool);
  }
  return m;
}

uint64_t MemberBytes(const std::string& path, const GridHeader& header, const GridSources& sources,
                     std::size_t threads) {
  const uint64_t cells = static_cast<uint64_t>(header.Cols) * static_cast<uint64_t>(header.Rows);
  const GridSource& source = sources.For(path);
  return 3 * cells * sizeof(float) + source.HeldWhileReading(source.InputBytes(path), threads);
}

}  // namespace qm
