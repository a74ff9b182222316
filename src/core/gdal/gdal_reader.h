// Reading one frame (a band) of a raster through GDAL into a header and a grid.
#pragma once

#include <string>

#include "core/raster/grid_file.h"

namespace qm {

// Reads band `band` (1-based) of `source` (a path or a subdataset name from
// GdalLayout) of the file `path` as 32-bit floats, row 0 at the north.
// Throws GridError naming the file when GDAL fails, or ReadCancelled.
GridFile ReadGdalFrame(const std::string& source, const std::string& path, int band,
                       const ReadOptions& options = {});

}  // namespace qm
