// The NODATA of a grid file, for the cell rule (cell_rule.h).
#pragma once

#include <optional>

#include "core/raster/cell_rule.h"
#include "core/raster/grid_file.h"

namespace qm {

// The cell value that stands for no data in a file with this header.
inline std::optional<float> NoDataCell(const GridHeader& header) {
  if (!header.HasNoData) return std::nullopt;
  return header.NoData;
}

}  // namespace qm
