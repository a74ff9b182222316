#include "core/sequence/terrain.h"

#include "core/raster/no_data.h"
#include "core/raster/terrain_placement.h"
#include "core/render/colouring.h"
#include "core/sequence/load_command.h"
#include "core/store/cached_read.h"

namespace qm {

TerrainCells RangedTerrain(std::shared_ptr<const Grid> grid, const GridHeader& header,
                           ThreadPool* pool) {
  TerrainCells out;
  ScanGridRange(*grid, header, out.z, pool);
  out.ground = ScanGroundCells(*grid, ColouringNoData(header), pool);
  out.grid = std::move(grid);
  return out;
}

void RequireOneGrid(const GridSource& source, const std::string& path) {
  const std::size_t grids = source.FramesIn(path, "").size();
  if (grids > 1)
    throw LoadError(source.Name(path) + " has " + std::to_string(grids) +
                    " bands; the terrain must be one grid, a file of one band");
}

Terrain Terrain::Read(const GridSource& source, const std::string& path, NamedCrs crs,
                      GridCache* cache, const ReadOptions& options, ThreadPool* pool,
                      const std::optional<FrameKey>& ground) {
  GridFile file = ground ? source.ReadFrame(path, *ground, options)
                         : ReadThroughCache(source, path, cache, options);
  TerrainCells cells =
      RangedTerrain(std::make_shared<const Grid>(std::move(file.grid)), file.header, pool);
  return Terrain(std::move(cells), file.header, std::move(crs));
}

std::optional<float> Terrain::NoData() const {
  return NoDataCell(header_);
}

bool Terrain::LiesAs(const GridHeader& frames) const {
  return GridGeometry::Of(frames) == GridGeometry::Of(header_);
}

TerrainCells Terrain::Under(const GridHeader& frames, ThreadPool* pool) const {
  if (LiesAs(frames)) return cells_;
  PlacedTerrain placed =
      PlaceTerrain(*cells_.grid, GridGeometry::Of(header_), GridGeometry::Of(frames), pool);
  TerrainCells out =
      RangedTerrain(std::make_shared<const Grid>(std::move(placed.grid)), header_, pool);
  out.covered = placed.covered;
  return out;
}

}  // namespace qm
