// GDAL reads the null cells of a GRASS ASCII raster, written '*', as 0, and
// without a "null:" entry does not call them no data, so a null terrain cell
// would be drawn at height 0. This finds them in the text.
#pragma once

#include <string>

#include "core/raster/grid.h"

namespace qm {

// Sets every cell of `grid` that the GRASS ASCII raster `path` writes as '*'
// to NaN (no data). The grid's rows are the file's, north first.
void MarkGrassNulls(const std::string& path, Grid& grid);

}  // namespace qm
