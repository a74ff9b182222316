// Which cells of a grid hold no data: non-finite ones, and those equal to the
// file's NODATA value. One rule for the ranges and for every map made from
// the cells.
#pragma once

#include <cfloat>
#include <cmath>
#include <optional>

#include "core/raster/grid_file.h"

namespace qm {

// The cell value that stands for no data in a file with this header. It is
// held as the cells are, a float, so cells and NODATA compare as GDAL does.
inline std::optional<float> NoDataCell(const GridHeader& header) {
  if (!header.HasNoData) return std::nullopt;
  return header.NoData;
}

inline bool HasData(float v, const std::optional<float>& noData) {
  return std::fabs(v) <= FLT_MAX && !(noData && v == *noData);
}

}  // namespace qm
