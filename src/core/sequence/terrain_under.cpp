#include "core/sequence/terrain_under.h"

#include "core/raster/terrain_placement.h"
#include "core/render/colouring.h"

namespace qm {

TerrainCells RangedTerrain(std::shared_ptr<const Grid> grid, const GridHeader& header,
                           ThreadPool* pool) {
  TerrainCells out;
  ScanGridRange(*grid, header, out.z, pool);
  out.ground = ScanGroundCells(*grid, ColouringNoData(header), pool);
  out.grid = std::move(grid);
  return out;
}

TerrainCells TerrainUnder(const TerrainCells& terrain, const GridHeader& header,
                          const GridHeader& frames, ThreadPool* pool) {
  const GridGeometry at = GridGeometry::Of(header);
  const GridGeometry under = GridGeometry::Of(frames);
  if (at == under) return terrain;
  PlacedTerrain placed = PlaceTerrain(*terrain.grid, at, under, pool);
  TerrainCells out =
      RangedTerrain(std::make_shared<const Grid>(std::move(placed.grid)), header, pool);
  out.covered = placed.covered;
  return out;
}

}  // namespace qm
