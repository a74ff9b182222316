#include "core/flood/hazard_maps.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "core/flood/frame_cells.h"
#include "core/raster/cell_rule.h"
#include "core/work/thread_pool.h"

namespace qm {
namespace {

constexpr std::size_t kBlockCells = 8192;
constexpr float kNone = std::numeric_limits<float>::quiet_NaN();

// Frame k's cells [first, first + count) into `out`, NaN where they have no data.
void Gather(const FrameCells& frames, int32_t k, std::size_t first, std::size_t count,
            std::vector<float>& out) {
  out.clear();
  const float noData = NoDataOrNaN(frames.NoData(k));
  frames.Visit(k, first, count, [&](std::span<const float> cells) {
    if (out.size() + cells.size() > count)
      throw std::logic_error("a frame gave more cells than asked");
    for (const float v : cells) out.push_back(HasData(v, noData) ? v : kNone);
  });
  if (out.size() != count) throw std::logic_error("a frame gave fewer cells than asked");
}

// NaN loses to any value.
void Raise(float& to, float value) {
  if (!(to >= value)) to = value;
}

struct Outputs {
  float* speed;
  float* rating;
  float* uk;
  float* arr;
};

void ComputeBlock(const FrameCells& depth, const FrameCells& speed, std::size_t first,
                  std::size_t count, float wet, double debris, const Outputs& out) {
  std::vector<float> d, s;
  std::fill_n(out.speed + first, count, kNone);
  std::fill_n(out.rating + first, count, kNone);
  std::fill_n(out.uk + first, count, kNone);
  std::fill_n(out.arr + first, count, kNone);
  for (int32_t k = 0; k < depth.FrameCount(); ++k) {
    Gather(depth, k, first, count, d);
    Gather(speed, k, first, count, s);
    for (std::size_t i = 0; i < count; ++i) {
      if (!(d[i] > wet) || std::isnan(s[i]) || s[i] < 0.0f) continue;
      const std::size_t at = first + i;
      Raise(out.speed[at], s[i]);
      Raise(out.rating[at], HazardRatingOf(d[i], s[i], debris));
      Raise(out.uk[at], static_cast<float>(HazardClassOf(HazardScheme::Uk, d[i], s[i], debris)));
      Raise(out.arr[at], static_cast<float>(ArrClassOf(d[i], s[i])));
    }
  }
}

}  // namespace

HazardMaps ComputeHazardMaps(const FrameCells& depth, const FrameCells& speed,
                             const GridHeader& georef, float wetThreshold, double debrisFactor,
                             ThreadPool* pool) {
  const int32_t cols = georef.Cols;
  const int32_t rows = georef.Rows;
  HazardMaps maps{Grid(cols, rows),
                  Grid(cols, rows),
                  Grid(cols, rows),
                  Grid(cols, rows),
                  depth.FrameCount(),
                  debrisFactor,
                  georef};
  maps.georef.HasNoData = false;
  const std::size_t cells = maps.maxSpeed.CellCount();
  if (speed.FrameCount() != depth.FrameCount())
    throw std::invalid_argument("depth and speed of different runs");
  if (depth.FrameCount() > 0 && (depth.CellCount() != cells || speed.CellCount() != cells))
    throw std::invalid_argument("the frames do not have the maps' size");
  const Outputs out{maps.maxSpeed.Data(), maps.maxRating.Data(), maps.worstUk.Data(),
                    maps.worstArr.Data()};
  const std::size_t blocks = (cells + kBlockCells - 1) / kBlockCells;
  const auto block = [&](std::size_t b) {
    const std::size_t first = b * kBlockCells;
    ComputeBlock(depth, speed, first, std::min(kBlockCells, cells - first), wetThreshold,
                 debrisFactor, out);
  };
  ParallelForOn(pool, blocks, block);
  return maps;
}

}  // namespace qm
