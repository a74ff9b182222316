// The terrain: one grid read from its own file, with its header, coordinate
// system, NODATA and Z range, and its cells as they lie under frames laid
// out otherwise.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/raster/grid.h"
#include "core/raster/grid_file.h"
#include "core/raster/grid_geometry.h"
#include "core/raster/grid_source.h"
#include "core/raster/value_range.h"
#include "core/render/colouring_check.h"
#include "core/sequence/sequence_crs.h"
#include "core/store/grid_cache.h"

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

// Throws LoadError when `path` holds more than one grid: of a file of several
// (bands, time steps), which one was meant cannot be guessed.
void RequireOneGrid(const GridSource& source, const std::string& path);

class Terrain {
 public:
  Terrain() = default;
  Terrain(TerrainCells cells, const GridHeader& header, NamedCrs crs)
      : cells_(std::move(cells)), header_(header), crs_(std::move(crs)) {}
  // Reads and ranges the grid at `path`, from its copy in `cache` (may be
  // null) when it has not changed, or the frame `ground` of it (a mesh's
  // bed) when it names one; the reader's errors pass through.
  static Terrain Read(const GridSource& source, const std::string& path, NamedCrs crs,
                      GridCache* cache, const ReadOptions& options, ThreadPool* pool,
                      const std::optional<FrameKey>& ground = std::nullopt);

  bool Loaded() const { return cells_.grid != nullptr; }
  const TerrainCells& Cells() const { return cells_; }  // as read
  const GridHeader& Header() const { return header_; }
  const NamedCrs& Crs() const { return crs_; }
  std::optional<float> NoData() const;  // the file's NODATA cell value
  int32_t Cols() const { return cells_.grid ? cells_.grid->Cols() : 0; }
  int32_t Rows() const { return cells_.grid ? cells_.grid->Rows() : 0; }
  // Lies cell for cell as frames laid out by `frames`: placing it costs nothing.
  bool LiesAs(const GridHeader& frames) const;
  // The terrain under frames laid out by `frames`: itself when both grids
  // lie alike, else each frame cell's nearest terrain cell, with the Z range
  // over those alone.
  TerrainCells Under(const GridHeader& frames, ThreadPool* pool) const;

 private:
  TerrainCells cells_;
  GridHeader header_;
  NamedCrs crs_;
};

}  // namespace qm
