#include "core/flood/flood_maps.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/flood/frame_cells.h"
#include "core/platform/platform.h"
#include "core/raster/cell_rule.h"
#include "core/work/thread_pool.h"

namespace qm {
namespace {

// Cells per block: one block of every frame's cells passes through a block
// of state that stays in the core's cache, so each frame is read once.
constexpr std::size_t kBlockCells = 8192;
constexpr int32_t kNever = std::numeric_limits<int32_t>::max();
constexpr float kNone = std::numeric_limits<float>::quiet_NaN();

// Three cells of padding: the last quad of a block may reach past its end.
struct BlockState {
  float max[kBlockCells + 3];
  int32_t arrival[kBlockCells + 3];
  int32_t duration[kBlockCells + 3];
};

#if QM_HAVE_SSE2
struct FrameRule {
  __m128 noData;  // NaN for none
  __m128 threshold;
  __m128i frame;
};

FrameRule RuleOf(std::optional<float> noData, float threshold, int32_t frame) {
  return {_mm_set1_ps(NoDataOrNaN(noData)), _mm_set1_ps(threshold), _mm_set1_epi32(frame)};
}

__m128 Select(__m128 mask, __m128 yes, __m128 no) {
  return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
}
__m128i Select(__m128i mask, __m128i yes, __m128i no) {
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// Four cells of one frame into the state at `at`.
void AddQuad(__m128 h, const FrameRule& rule, BlockState& s, std::size_t at) {
  const __m128 hasData = HasDataMask(h, rule.noData);
  const __m128 value = Select(hasData, h, _mm_set1_ps(-std::numeric_limits<float>::infinity()));
  _mm_storeu_ps(s.max + at, _mm_max_ps(_mm_loadu_ps(s.max + at), value));
  const __m128i wet = _mm_castps_si128(WetMask(h, rule.threshold, rule.noData));
  auto* duration = reinterpret_cast<__m128i*>(s.duration + at);
  _mm_storeu_si128(duration, _mm_sub_epi32(_mm_loadu_si128(duration), wet));
  auto* arrival = reinterpret_cast<__m128i*>(s.arrival + at);
  const __m128i before = _mm_loadu_si128(arrival);
  const __m128i first = _mm_and_si128(wet, _mm_cmpeq_epi32(before, _mm_set1_epi32(kNever)));
  _mm_storeu_si128(arrival, Select(first, rule.frame, before));
}

// Cells of one frame into the state from `at` (any position: a frame may
// come in pieces); a last part quad is padded with NaN, which has no data and
// changes nothing.
void AddCells(std::span<const float> cells, const FrameRule& rule, BlockState& s, std::size_t at) {
  const std::size_t quads = cells.size() & ~std::size_t{3};
  for (std::size_t j = 0; j < quads; j += 4)
    AddQuad(_mm_loadu_ps(cells.data() + j), rule, s, at + j);
  if (quads == cells.size()) return;
  alignas(16) float rest[4] = {kNone, kNone, kNone, kNone};
  std::copy(cells.begin() + static_cast<std::ptrdiff_t>(quads), cells.end(), rest);
  AddQuad(_mm_load_ps(rest), rule, s, at + quads);
}

#else
struct FrameRule {
  float noData;  // NaN for none
  float threshold;
  int32_t frame;
};

FrameRule RuleOf(std::optional<float> noData, float threshold, int32_t frame) {
  return {NoDataOrNaN(noData), threshold, frame};
}

// Cells of one frame into the state from `at`, one by one.
void AddCells(std::span<const float> cells, const FrameRule& rule, BlockState& s, std::size_t at) {
  for (std::size_t j = 0; j < cells.size(); ++j) {
    const float h = cells[j];
    if (!HasData(h, rule.noData)) continue;
    s.max[at + j] = std::max(s.max[at + j], h);
    if (!IsWetCell(h, rule.threshold, rule.noData)) continue;
    ++s.duration[at + j];
    if (s.arrival[at + j] == kNever) s.arrival[at + j] = rule.frame;
  }
}

#endif

struct Outputs {
  float* max;
  float* arrival;
  float* duration;
};

void ComputeBlock(const FrameCells& frames, std::size_t first, std::size_t count, float threshold,
                  const Outputs& out) {
  BlockState s;
  const std::size_t padded = count + 3;
  std::fill_n(s.max, padded, -std::numeric_limits<float>::infinity());
  std::fill_n(s.arrival, padded, kNever);
  std::fill_n(s.duration, padded, 0);
  for (int32_t k = 0; k < frames.FrameCount(); ++k) {
    const std::optional<float> noData = frames.NoData(k);
    const FrameRule rule = RuleOf(noData, threshold, k);
    std::size_t at = 0;
    frames.Visit(k, first, count, [&](std::span<const float> cells) {
      if (at + cells.size() > count) throw std::logic_error("a frame gave more cells than asked");
      AddCells(cells, rule, s, at);
      at += cells.size();
    });
  }
  for (std::size_t i = 0; i < count; ++i) {
    const bool seen = s.max[i] > -std::numeric_limits<float>::infinity();
    out.max[first + i] = seen ? s.max[i] : kNone;
    // Frames are numbered from 1 wherever they are shown or written.
    out.arrival[first + i] = s.arrival[i] == kNever ? kNone : static_cast<float>(s.arrival[i] + 1);
    out.duration[first + i] = seen ? static_cast<float>(s.duration[i]) : kNone;
  }
}

}  // namespace

const Grid& FloodMaps::Of(FloodMap map) const {
  switch (map) {
    case FloodMap::MaxDepth:
      return maxDepth;
    case FloodMap::Arrival:
      return arrival;
    case FloodMap::Duration:
      break;
  }
  return duration;
}

FloodMaps ComputeFloodMaps(const FrameCells& frames, const GridHeader& georef, float wetThreshold,
                           ThreadPool* pool) {
  const int32_t cols = georef.Cols;
  const int32_t rows = georef.Rows;
  FloodMaps maps{Grid(cols, rows), Grid(cols, rows), Grid(cols, rows), frames.FrameCount(), georef};
  maps.georef.HasNoData = false;
  const std::size_t cells = maps.maxDepth.CellCount();
  if (frames.FrameCount() > 0 && frames.CellCount() != cells)
    throw std::invalid_argument("the frames do not have the maps' size");
  const Outputs out{maps.maxDepth.Data(), maps.arrival.Data(), maps.duration.Data()};
  const std::size_t blocks = (cells + kBlockCells - 1) / kBlockCells;
  const auto block = [&](std::size_t b) {
    const std::size_t first = b * kBlockCells;
    ComputeBlock(frames, first, std::min(kBlockCells, cells - first), wetThreshold, out);
  };
  ParallelForOn(pool, blocks, block);
  return maps;
}

}  // namespace qm
