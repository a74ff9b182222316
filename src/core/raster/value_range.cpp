#include "core/raster/value_range.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/raster/no_data.h"
#include "core/work/thread_pool.h"

namespace qm {

namespace {

constexpr std::size_t kBlockCells = std::size_t{1} << 20;

void ScanCells(const float* cells, std::size_t count, const GridHeader& header, ValueRange& range) {
  float lo = range.Min;
  float hi = range.Max;
  const std::optional<float> noData = NoDataCell(header);
  for (std::size_t i = 0; i < count; ++i) {
    const float v = cells[i];
    if (!HasData(v, noData)) continue;
    if (v < lo) lo = v;
    if (v > hi) hi = v;
  }
  range.Min = lo;
  range.Max = hi;
}

}  // namespace

void ScanGridRange(const Grid& grid, const GridHeader& header, ValueRange& range,
                   ThreadPool* pool) {
  const std::size_t count = grid.CellCount();
  if (!pool || count <= kBlockCells) {
    ScanCells(grid.Data(), count, header, range);
    return;
  }
  // Each block starts from the incoming range, and the strict comparisons are
  // applied again block by block in order, so ties resolve as in one pass.
  const std::size_t blocks = (count + kBlockCells - 1) / kBlockCells;
  std::vector<ValueRange> parts(blocks, range);
  pool->ParallelFor(blocks, [&](std::size_t b) {
    const std::size_t first = b * kBlockCells;
    ScanCells(grid.Data() + first, std::min(kBlockCells, count - first), header, parts[b]);
  });
  for (const ValueRange& part : parts) {
    if (part.Min < range.Min) range.Min = part.Min;
    if (part.Max > range.Max) range.Max = part.Max;
  }
}

}  // namespace qm
