// The terrain as its file holds it, and as it lies under the frames.
#pragma once

#include <memory>
#include <optional>

#include "core/raster/grid.h"
#include "core/raster/grid_file.h"
#include "core/raster/grid_geometry.h"
#include "core/raster/value_range.h"
#include "core/render/colouring_check.h"

namespace qm {

class ThreadPool;

// A terrain's cells with their Z range and the extent the colouring checks.
struct TerrainCells {
  std::shared_ptr<const Grid> grid;
  ValueRange z;
  GroundExtent ground;
  std::optional<CellWindow> covered;  // none: every cell of the frames has its terrain cell
};

// Ranges the terrain's own cells, read with `header`.
TerrainCells RangedTerrain(std::shared_ptr<const Grid> grid, const GridHeader& header,
                           ThreadPool* pool);
// The terrain under frames laid out by `frames`: the terrain itself when
// both grids lie alike, else each frame cell's nearest terrain cell, with
// the Z range over those alone.
TerrainCells TerrainUnder(const TerrainCells& terrain, const GridHeader& header,
                          const GridHeader& frames, ThreadPool* pool);

}  // namespace qm
