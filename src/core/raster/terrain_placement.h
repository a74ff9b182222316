// The terrain under the frames by map position: each frame cell takes the
// terrain cell that holds its centre (the nearest), whatever the two grids'
// origins and cell sizes.
#pragma once

#include "core/raster/grid.h"
#include "core/raster/grid_geometry.h"

namespace qm {

class ThreadPool;

struct PlacedTerrain {
  Grid grid;           // the frames' size; NaN where no terrain cell lies under
  CellWindow covered;  // the frame cells that have one
};

PlacedTerrain PlaceTerrain(const Grid& dem, const GridGeometry& demAt, const GridGeometry& frames,
                           ThreadPool* pool = nullptr);

}  // namespace qm
