// A value range over grids, leaving out NODATA and non-finite cells.
#pragma once

#include "core/raster/cell_extremes.h"
#include "core/raster/grid.h"
#include "core/raster/grid_file.h"

namespace qm {

class ThreadPool;

// With a pool, blocks of cells are scanned in parallel and combined in order,
// which gives exactly the one-thread result.
void ScanGridRange(const Grid& grid, const GridHeader& header, ValueRange& range,
                   ThreadPool* pool = nullptr);

}  // namespace qm
