#include "core/render/colouring_check.h"

#include <algorithm>
#include <vector>

#include "core/raster/frame_image.h"
#include "core/render/colour_scale.h"
#include "core/work/thread_pool.h"

namespace qm {

namespace {

constexpr std::size_t kBlockCells = std::size_t{1} << 20;

// Runs scan(first, count, part) over blocks of `count` cells, across the pool
// for a big grid, and merges the parts.
template <typename Part, typename Scan, typename Merge>
Part ScanBlocks(std::size_t count, ThreadPool* pool, Scan scan, Merge merge) {
  const std::size_t blocks = std::max<std::size_t>(1, (count + kBlockCells - 1) / kBlockCells);
  std::vector<Part> parts(blocks);
  const auto one = [&](std::size_t b) {
    const std::size_t first = b * kBlockCells;
    scan(first, std::min(kBlockCells, count - std::min(count, first)), parts[b]);
  };
  if (!pool || blocks < 2) {
    for (std::size_t b = 0; b < blocks; ++b) one(b);
  } else {
    pool->ParallelFor(blocks, one);
  }
  Part out;
  for (const Part& p : parts) merge(out, p);
  return out;
}

bool Faults(const ColourScale& scale, float value) {
  try {
    scale.Index(value);
    return false;
  } catch (const FloatFault&) {
    return true;
  }
}

}  // namespace

WetExtent ScanWetCells(const Grid& h, float threshold, float noData, ThreadPool* pool) {
  const float* cells = h.Data();
  return ScanBlocks<WetExtent>(
      h.CellCount(), pool,
      [&](std::size_t first, std::size_t count, WetExtent& e) {
        float lo = e.Min;
        float hi = e.Max;
        std::size_t wet = 0;
        for (std::size_t i = first; i < first + count; ++i) {
          const float v = cells[i];
          if (!IsWetCell(v, threshold, noData)) continue;
          ++wet;
          lo = std::min(lo, v);
          hi = std::max(hi, v);
        }
        e = {lo, hi, wet > 0, wet < count};
      },
      MergeWet);
}

GroundExtent ScanGroundCells(const Grid& dem, float noData, ThreadPool* pool) {
  const float* cells = dem.Data();
  return ScanBlocks<GroundExtent>(
      dem.CellCount(), pool,
      [&](std::size_t first, std::size_t count, GroundExtent& e) {
        // In locals: the parts of the blocks share cache lines across threads.
        GroundExtent local;
        for (std::size_t i = first; i < first + count; ++i) {
          const float v = cells[i];
          if (!HasData(v, noData)) continue;
          local.Any = true;
          local.Min = std::min(local.Min, v);
          local.Max = std::max(local.Max, v);
        }
        e = local;
      },
      [](GroundExtent& out, const GroundExtent& p) {
        out.Min = std::min(out.Min, p.Min);
        out.Max = std::max(out.Max, p.Max);
        out.Any = out.Any || p.Any;
      });
}

bool MayFault(const WetExtent& frame, const RenderParams& params, const GroundExtent& ground) {
  if (frame.AnyWet) {
    const ColourScale water(params.HMin, params.HMax);
    if (Faults(water, frame.Min) || Faults(water, frame.Max)) return true;
  }
  if (params.Dem && frame.AnyDry && ground.Any) {
    const ColourScale terrain(params.ZMin, params.ZMax);
    if (Faults(terrain, ground.Min) || Faults(terrain, ground.Max)) return true;
  }
  return false;
}

void CheckColouring(const Grid* h, const RenderParams& params, ThreadPool* pool) {
  const int32_t cols = h ? h->Cols() : (params.Dem ? params.Dem->Cols() : 0);
  const int32_t rows = h ? h->Rows() : (params.Dem ? params.Dem->Rows() : 0);
  FrameImage scratch(cols, rows);
  RenderFrame(scratch, h, params, pool);
}

}  // namespace qm
