#include "export/hazard_export.h"

#include <cmath>
#include <filesystem>
#include <limits>

#include "core/asc/grid_reader.h"
#include "core/flood/frame_cells.h"
#include "core/flood/hazard_map_image.h"
#include "core/flood/map_grid_file.h"
#include "core/raster/coordinate_system.h"
#include "core/raster/no_data.h"
#include "core/render/frame_picture.h"
#include "core/sequence/frame_sequence.h"
#include "core/sequence/load_command.h"
#include "core/view/arrow_layout.h"
#include "core/view/flow_drawing.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// LISFLOOD-FP's velocity files beside a depth file: res-0001.wd has
// res-0001.Vx and res-0001.Vy. A stand-in until runs carry their velocity.
std::string Beside(const std::string& depth, const char* extension) {
  fs::path path(depth);
  if (path.extension() != ".wd") return {};
  path.replace_extension(extension);
  std::error_code error;
  return fs::is_regular_file(path, error) ? path.string() : std::string();
}

void ReadComponent(const std::string& path, const std::string& frame, const GridHeader& georef,
                   std::vector<Grid>& grids, std::vector<std::optional<float>>& noData) {
  if (path.empty())
    throw LoadError(DisplayName(frame) +
                    ": no velocity beside it (a .Vx and a .Vy of the same "
                    "name)");
  GridFile file = ReadGrid(path);
  if (file.header.Cols != georef.Cols || file.header.Rows != georef.Rows) {
    throw LoadError(DisplayName(path) + ": " + std::to_string(file.header.Cols) + " x " +
                    std::to_string(file.header.Rows) + " cells, but its depth " +
                    DisplayName(frame) + " has " + std::to_string(georef.Cols) + " x " +
                    std::to_string(georef.Rows));
  }
  noData.push_back(NoDataCell(file.header));
  grids.push_back(std::move(file.grid));
}

// Speed of every frame, from the velocity: worked out in double, rounded once.
std::vector<Grid> SpeedOfFrames(const FramesVelocity& v) {
  std::vector<Grid> speed;
  for (std::size_t k = 0; k < v.vx.size(); ++k) {
    Grid s(v.vx[k].Cols(), v.vx[k].Rows());
    const float noX = NoDataOrNaN(v.vxNoData[k]), noY = NoDataOrNaN(v.vyNoData[k]);
    for (std::size_t i = 0; i < s.CellCount(); ++i) {
      const double x = v.vx[k].Data()[i], y = v.vy[k].Data()[i];
      s.Data()[i] = HasData(v.vx[k].Data()[i], noX) && HasData(v.vy[k].Data()[i], noY)
                        ? static_cast<float>(std::sqrt(x * x + y * y))
                        : std::numeric_limits<float>::quiet_NaN();
    }
    speed.push_back(std::move(s));
  }
  return speed;
}

}  // namespace

FramesVelocity ReadVelocityBeside(const FrameSequence& sequence) {
  std::vector<std::string> paths;
  for (const FrameRef& ref : sequence.FrameRefs()) paths.push_back(ref.path);
  FramesVelocity v;
  const GridHeader& georef = sequence.FramesGeoref();
  for (const std::string& path : paths) {
    ReadComponent(Beside(path, ".Vx"), path, georef, v.vx, v.vxNoData);
    ReadComponent(Beside(path, ".Vy"), path, georef, v.vy, v.vyNoData);
  }
  return v;
}

HazardMaps ComputeRequestedHazard(const FrameSequence& sequence, const FramesVelocity& velocity,
                                  const HazardRequest& request, ThreadPool& pool) {
  const std::vector<Grid> speed = SpeedOfFrames(velocity);
  std::vector<const Grid*> grids;
  for (const Grid& g : speed) grids.push_back(&g);
  const GridFrames speedFrames(grids, std::vector<std::optional<float>>(grids.size()));
  return ComputeHazardMaps(sequence.Cells(), speedFrames, sequence.FramesGeoref(),
                           FrameSequence::kWetThreshold, request.debrisFactor, &pool);
}

std::vector<FrameImage> ColourRequestedHazard(const FrameSequence& sequence, const HazardMaps& maps,
                                              const HazardRequest& request, ThreadPool& pool) {
  std::vector<FrameImage> images;
  for (HazardMap map : request.maps)
    images.push_back(ColourHazardMap(maps, map, request.scheme, sequence.ColourParams(), &pool));
  return images;
}

std::vector<fs::path> HazardMapPaths(const HazardRequest& request, const fs::path& dir,
                                     const char* extension) {
  std::vector<fs::path> paths;
  for (HazardMap map : request.maps)
    paths.push_back(dir / (std::string(HazardMapFileStem(map)) + extension));
  return paths;
}

void WriteHazardGrids(const FrameSequence& sequence, const HazardMaps& maps,
                      const HazardRequest& request, const fs::path& dir) {
  const std::vector<fs::path> paths = HazardMapPaths(request, dir, ".asc");
  const CoordinateSystem* crs = sequence.Crs();
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const HazardMap map = request.maps[i];
    const Grid& grid = map == HazardMap::MaxSpeed    ? maps.maxSpeed
                       : map == HazardMap::MaxRating ? maps.maxRating
                                                     : maps.WorstClass(request.scheme);
    WriteMapGrid(paths[i].string(), grid, sequence.FramesGeoref());
    if (crs) WriteMapPrj(paths[i].string(), crs->EsriWkt());
  }
}

FrameImage FrameWithArrows(const FrameSequence& sequence, const FramesVelocity& velocity, int32_t k,
                           const HazardRequest& request, ThreadPool* pool) {
  const FramePicture picture = sequence.PictureOf(k);
  FrameImage image = ColourPicture(picture, pool);
  const auto i = static_cast<std::size_t>(k);
  const std::size_t n = picture.PixelCount();
  FlowCells flow{picture.Width(),
                 picture.Height(),
                 {picture.h->Data(), n},
                 {velocity.vx[i].Data(), n},
                 {velocity.vy[i].Data(), n}};
  flow.wet = FrameSequence::kWetThreshold;
  flow.depthNoData = picture.params.HNoData;
  flow.vxNoData = NoDataOrNaN(velocity.vxNoData[i]);
  flow.vyNoData = NoDataOrNaN(velocity.vyNoData[i]);
  const ViewWindow view{16, 0, 0, static_cast<double>(image.Width()),
                        static_cast<double>(image.Height())};
  DrawArrows({image.Words(), image.Width(), image.Height(), image.Width()},
             LayOutArrows(flow, view, ArrowStyleFor(request.arrowSpacing)));
  return image;
}

}  // namespace qm
