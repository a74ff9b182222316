// A flood map written as an Esri ASCII grid that reads back exactly.
#pragma once

#include <string>

#include "core/raster/grid.h"
#include "core/raster/grid_file.h"

namespace qm {

inline constexpr int kMapFileNoData = -9999;

// Writes `grid` with the size and georeference of `georef` and
// "NODATA_value -9999" for its cells without a value (NaN). Every value is
// the shortest text that reads back as the same float. The file appears
// whole or not at all (written beside it, then renamed). Throws GridError
// naming the file when it cannot be written.
void WriteMapGrid(const std::string& path, const Grid& grid, const GridHeader& georef);
// Writes `wkt` as the .prj beside the grid at `gridPath`, in the same way.
void WriteMapPrj(const std::string& gridPath, const std::string& wkt);

}  // namespace qm
