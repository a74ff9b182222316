#include "export/flood_export.h"

#include "core/flood/flood_map_image.h"
#include "core/flood/map_grid_file.h"
#include "core/raster/coordinate_system.h"
#include "core/sequence/flow_series.h"
#include "core/sequence/workspace.h"
#include "core/text/exact_number.h"
#include "export/hazard_export.h"

namespace qm {
namespace {

std::string Extent(const GridHeader& header) {
  const GridGeometry g = GridGeometry::Of(header);
  return "x " + ExactNumber(g.west) + " to " + ExactNumber(g.East()) + ", y " +
         ExactNumber(g.south) + " to " + ExactNumber(g.North());
}

void CheckPoint(const GridHeader& g, MapPoint p) {
  if (OnGrid(g, p)) return;
  throw OutsideGridError("the point " + ExactNumber(p.x) + "," + ExactNumber(p.y) +
                         " is outside the grid, which spans " + Extent(g));
}

}  // namespace

void CheckFloodRequest(const Workspace& sequence, const FloodRequest& request) {
  const GridHeader& g = sequence.FramesGeoref();
  if (const auto& cell = request.series) {
    if (cell->col >= g.Cols || cell->row >= g.Rows) {
      throw OutsideGridError("the cell " + std::to_string(cell->col) + "," +
                             std::to_string(cell->row) + " is outside the grid: columns 0 to " +
                             std::to_string(g.Cols - 1) + ", rows 0 to " +
                             std::to_string(g.Rows - 1));
    }
  }
  if (const auto& line = request.profile) {
    CheckPoint(g, line->first);
    CheckPoint(g, line->second);
  }
  if (request.frame && *request.frame > sequence.FrameCount()) {
    throw OutsideGridError("there is no frame " + std::to_string(*request.frame) +
                           ": the frames are 1 to " + std::to_string(sequence.FrameCount()));
  }
}

std::string MapFileStem(FloodMap map) {
  switch (map) {
    case FloodMap::MaxDepth:
      return "max";
    case FloodMap::Arrival:
      return "arrival";
    case FloodMap::Duration:
      break;
  }
  return "duration";
}

std::vector<FrameImage> ColourRequestedMaps(const Workspace& sequence, const FloodRequest& request,
                                            ThreadPool& pool) {
  std::vector<FrameImage> images;
  for (FloodMap map : request.maps)
    images.push_back(ColourFloodMap(sequence.Maps(), map, sequence.ColourParams(), &pool));
  return images;
}

std::vector<std::filesystem::path> MapGridPaths(const FloodRequest& request,
                                                const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> paths;
  if (!request.grids) return paths;
  for (FloodMap map : request.maps) paths.push_back(dir / (MapFileStem(map) + ".asc"));
  return paths;
}

void WriteMapGrids(const Workspace& sequence, const FloodRequest& request,
                   const std::filesystem::path& dir) {
  const std::vector<std::filesystem::path> paths = MapGridPaths(request, dir);
  const CoordinateSystem* crs = sequence.Crs();
  for (std::size_t i = 0; i < paths.size(); ++i) {
    WriteMapGrid(paths[i].string(), sequence.Maps().Of(request.maps[i]), sequence.FramesGeoref());
    if (crs) WriteMapPrj(paths[i].string(), crs->EsriWkt());
  }
}

void PrintFloodCsv(const Workspace& sequence, const FloodRequest& request, double debrisFactor,
                   std::ostream& out) {
  const StoreFrames cells = sequence.Cells();
  const GridHeader& g = sequence.FramesGeoref();
  if (request.series) {
    std::vector<Hydrograph> series{
        {*request.series, HydrographAt(cells, g.Cols, *request.series), {}, {}}};
    AddFlowSeries(sequence, series, debrisFactor);
    out << HydrographCsv(sequence.FileNames(), series, sequence.Times());
  }
  if (request.profile) {
    out << ProfileCsv(ProfileAlong(g, request.profile->first, request.profile->second, cells,
                                   *request.frame - 1, sequence.DemGrid(), sequence.DemNoData()));
  }
}

}  // namespace qm
