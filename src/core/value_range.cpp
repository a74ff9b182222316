#include "core/value_range.h"

#include <cmath>

namespace qm {

void ScanGridRange(const Grid& grid, const GridHeader& header, ValueRange& range) {
  const float* cells = grid.Data();
  const std::size_t count = grid.CellCount();
  float lo = range.Min;
  float hi = range.Max;
  for (std::size_t i = 0; i < count; ++i) {
    const float v = cells[i];
    // Non-finite cells are no data, like the file's own NODATA cells.
    if (!std::isfinite(v)) continue;
    if (header.HasNoData && static_cast<double>(v) == header.NoData) continue;
    if (v < lo) lo = v;
    if (v > hi) hi = v;
  }
  range.Min = lo;
  range.Max = hi;
}

}  // namespace qm
