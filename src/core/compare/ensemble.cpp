#include "core/compare/ensemble.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "core/compare/grid_alignment.h"
#include "core/compare/member_maps.h"
#include "core/compare/spilled_grids.h"
#include "core/sequence/frame_source.h"
#include "core/work/ordered_work.h"
#include "core/work/thread_pool.h"

namespace qm {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// What the bands of the final pass hold at once, over all threads.
constexpr uint64_t kBandBytes = 64u << 20;

struct MemberPlan {
  GridHeader first;  // its first frame's header
  GridAlignment alignment;
};

GridHeader FirstHeader(const EnsembleMember& m, const GridSources& sources,
                       const std::string& variable) {
  const std::vector<FrameRef> frames = FramesOfFiles(m.paths, variable, sources);
  if (frames.empty()) throw LoadError("member " + m.name + " has no frames");
  const FrameRef& f = frames.front();
  try {
    return sources.For(f.path).ReadFrameHeader(f.path, f.key);
  } catch (...) {
    RethrowAsLoadError(FrameName(f, sources));
  }
}

// Everything that can be known before a cell is read: each member's grid
// on the first's, and one coordinate system.
std::vector<MemberPlan> Plan(const std::vector<EnsembleMember>& members, const GridSources& sources,
                             const EnsembleRequest& request, EnsembleMaps& maps) {
  std::vector<MemberPlan> plans;
  GridGeometry base;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const EnsembleMember& m = members[i];
    const GridHeader first = FirstHeader(m, sources, request.variable);
    const NamedCrs crs = SharedCrs(m.paths, sources);
    const GridGeometry at = GridGeometry::Of(first);
    if (i == 0) {
      base = at;
      maps.georef = first;
      maps.georef.HasNoData = false;
      maps.crs = crs;
    }
    RequireComparableCrs(maps.crs, members[0].name, crs, m.name);
    MemberPlan plan{first, AlignGrids(base, at)};
    if (plan.alignment.OverlapCells() == 0)
      throw LoadError("member " + m.name + " lies wholly beside member " + members[0].name +
                      "'s grid: they share no cell");
    const std::string note = AlignmentNote(plan.alignment, at, members[0].name, m.name);
    if (!note.empty()) maps.notes.push_back(note);
    plans.push_back(std::move(plan));
  }
  return plans;
}

// The per-cell counts and the largest maximum, folded member by member.
struct Folded {
  std::vector<uint32_t> wet, withData;
  Grid max;
  std::mutex mutex;
};

void FoldMember(const Grid& maxDepth, const Grid& wet, Folded& f) {
  const std::lock_guard lock(f.mutex);
  for (std::size_t i = 0; i < maxDepth.CellCount(); ++i) {
    const float w = wet.Data()[i];
    if (std::isnan(w)) continue;
    ++f.withData[i];
    if (w > 0.0f) ++f.wet[i];
    const float m = maxDepth.Data()[i];
    float& max = f.max.Data()[i];
    if (!std::isnan(m)) max = std::isnan(max) ? m : std::max(max, m);
  }
}

// The mean and percentile of the spilled maxima, a band of rows at a time.
void MeanAndPercentile(SpilledGrids& spilled, std::size_t members, const EnsembleRequest& request,
                       EnsembleMaps& maps, ThreadPool* pool) {
  const int32_t cols = maps.georef.Cols, rows = maps.georef.Rows;
  const uint64_t rowBytes = static_cast<uint64_t>(cols) * sizeof(float) * members;
  const std::size_t threads = pool ? pool->Size() : 1;
  const int32_t bandRows = static_cast<int32_t>(std::clamp<uint64_t>(
      kBandBytes / threads / std::max<uint64_t>(rowBytes, 1), 1, static_cast<uint64_t>(rows)));
  const std::size_t bands = static_cast<std::size_t>((rows + bandRows - 1) / bandRows);
  const double fraction = request.percentile.value_or(0.0) / 100.0;
  ParallelForOn(pool, bands, [&](std::size_t b) {
    const int32_t row0 = static_cast<int32_t>(b) * bandRows;
    const int32_t n = std::min(bandRows, rows - row0);
    const std::size_t cells = static_cast<std::size_t>(n) * static_cast<std::size_t>(cols);
    std::vector<float> band(cells * members);
    for (std::size_t m = 0; m < members; ++m) spilled.GetRows(m, row0, n, band.data() + m * cells);
    std::vector<double> values;
    const std::size_t offset = static_cast<std::size_t>(row0) * static_cast<std::size_t>(cols);
    for (std::size_t i = 0; i < cells; ++i) {
      values.clear();
      double sum = 0.0;
      for (std::size_t m = 0; m < members; ++m) {
        const float v = band[m * cells + i];
        if (std::isnan(v)) continue;
        values.push_back(v);
        sum += v;
      }
      float mean = kNaN, rank = kNaN;
      if (!values.empty()) {
        mean = static_cast<float>(sum / static_cast<double>(values.size()));
        if (request.percentile) {
          std::sort(values.begin(), values.end());
          rank = static_cast<float>(PercentileOfSorted(values, fraction));
        }
      }
      maps.meanDepth.Data()[offset + i] = mean;
      if (request.percentile) maps.percentile.Data()[offset + i] = rank;
    }
  });
}

}  // namespace

double PercentileOfSorted(const std::vector<double>& values, double fraction) {
  const double at = static_cast<double>(values.size() - 1) * fraction;
  const double below = std::floor(at);
  const std::size_t lo = static_cast<std::size_t>(below);
  const std::size_t hi = std::min(lo + 1, values.size() - 1);
  const double t = at - below;
  const double a = values[lo], b = values[hi], diff = b - a;
  // numpy's lerp: from the nearer end, so that t = 1 gives b exactly.
  return t >= 0.5 ? b - diff * (1.0 - t) : a + diff * t;
}

EnsembleMaps ComputeEnsemble(const std::vector<EnsembleMember>& members, const GridSources& sources,
                             const EnsembleRequest& request, ThreadPool* pool,
                             LoadProgress* progress) {
  EnsembleMaps maps;
  if (members.empty()) throw LoadError("an ensemble needs at least one member");
  const std::vector<MemberPlan> plans = Plan(members, sources, request, maps);
  maps.members = static_cast<int32_t>(members.size());
  const int32_t cols = maps.georef.Cols, rows = maps.georef.Rows;
  const std::size_t cells = static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows);
  Folded folded{
      std::vector<uint32_t>(cells, 0), std::vector<uint32_t>(cells, 0), Grid(cols, rows), {}};
  std::fill(folded.max.Data(), folded.max.Data() + cells, kNaN);
  SpilledGrids spilled(cols, rows);
  SetProgressTotal(progress, members.size());
  const std::size_t threads = pool ? pool->Size() : 1;
  const uint64_t perMember =
      MemberBytes(members[0].paths.front(), plans[0].first, sources, threads) +
      2 * cells * sizeof(float);  // its maps laid out on the first grid
  // The counts, the largest maximum and the four maps made, and the bands.
  const uint64_t fixed = 7 * cells * sizeof(float) + kBandBytes;
  const uint64_t room = request.memoryBytes > fixed ? request.memoryBytes - fixed : 0;
  const std::size_t atOnce = static_cast<std::size_t>(
      std::clamp<uint64_t>(room / std::max<uint64_t>(perMember, 1), 1, threads));
  const std::atomic<bool>* cancel = progress ? &progress->cancel : nullptr;
  ForEachInOrder(pool, members.size(), atOnce, [&](std::size_t i) {
    MemberMaps m;
    try {
      m = ReadMemberMaps(members[i].paths, request.variable, sources, request.wetFrame, pool,
                         cancel);
    } catch (const LoadError& e) {
      throw LoadError("member " + members[i].name + ": " + e.what());
    }
    const GridAlignment& alignment = plans[i].alignment;
    if (!alignment.Identity()) {
      m.maxDepth = AlignedCells(m.maxDepth, alignment);
      m.wet = AlignedCells(m.wet, alignment);
    }
    FoldMember(m.maxDepth, m.wet, folded);
    spilled.Put(i, m.maxDepth);
    AddProgress(progress, 1);
  });
  maps.probability = Grid(cols, rows);
  for (std::size_t i = 0; i < cells; ++i) {
    const uint32_t n = folded.withData[i];
    maps.probability.Data()[i] =
        n ? static_cast<float>(static_cast<double>(folded.wet[i]) / n) : kNaN;
  }
  maps.maxDepth = std::move(folded.max);
  maps.meanDepth = Grid(cols, rows);
  if (request.percentile) maps.percentile = Grid(cols, rows);
  MeanAndPercentile(spilled, members.size(), request, maps, pool);
  return maps;
}

}  // namespace qm
