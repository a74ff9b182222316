#include "export/hazard_export.h"

#include <cmath>
#include <filesystem>
#include <limits>

#include "core/flood/frame_cells.h"
#include "core/flood/hazard_map_image.h"
#include "core/flood/map_grid_file.h"
#include "core/raster/coordinate_system.h"
#include "core/raster/no_data.h"
#include "core/raster/quantity.h"
#include "core/render/frame_picture.h"
#include "core/sequence/frame_velocity.h"
#include "core/sequence/load_command.h"
#include "core/sequence/quantity_picture.h"
#include "core/sequence/workspace.h"
#include "core/view/arrow_layout.h"
#include "core/view/flow_drawing.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

constexpr float kNone = std::numeric_limits<float>::quiet_NaN();

// Speed of every frame, from the velocity: worked out in double, rounded once.
std::vector<Grid> SpeedOfFrames(const FramesVelocity& v) {
  std::vector<Grid> speed;
  for (std::size_t k = 0; k < v.vx.size(); ++k) {
    Grid s(v.vx[k]->Cols(), v.vx[k]->Rows());
    SpeedCells({v.vx[k]->Data(), s.CellCount()}, {v.vy[k]->Data(), s.CellCount()}, kNone, kNone,
               {s.Data(), s.CellCount()});
    speed.push_back(std::move(s));
  }
  return speed;
}

}  // namespace

FramesVelocity ReadRunVelocity(const Workspace& sequence) {
  const RunQuantities& run = sequence.Quantities();
  if (!run.Has(Quantity::VelocityX) || !run.Has(Quantity::VelocityY)) {
    for (Quantity q : {Quantity::VelocityX, Quantity::VelocityY})
      if (!run.WhyNot(q).empty()) throw LoadError(run.WhyNot(q));
    const std::string first = sequence.HasFrames() ? sequence.FrameRefs().front().path : "";
    throw LoadError(DisplayName(first) +
                    ": no velocity beside it (a .Vx and a .Vy, or a vx_ and a vy_ file of "
                    "its name, a two-band velocity file, or velocity variables)");
  }
  FramesVelocity v;
  for (int32_t k = 0; k < sequence.FrameCount(); ++k) {
    VelocityCells pair = FrameVelocity(sequence, k);
    v.vx.push_back(std::move(pair.vx));
    v.vy.push_back(std::move(pair.vy));
  }
  return v;
}

HazardMaps ComputeRequestedHazard(const Workspace& sequence, const FramesVelocity& velocity,
                                  const HazardRequest& request, ThreadPool& pool) {
  // The maps are folded over the frames' own cells, which must be depth.
  const Quantity own = sequence.Quantities().Primary();
  if (own != Quantity::Depth && sequence.HasFrames())
    throw LoadError(DisplayName(sequence.FrameRefs().front().path) + ": the frames hold " +
                    std::string(QuantityName(own)) + ", and the hazard is of depth");
  const std::vector<Grid> speed = SpeedOfFrames(velocity);
  std::vector<const Grid*> grids;
  for (const Grid& g : speed) grids.push_back(&g);
  const GridFrames speedFrames(grids, std::vector<std::optional<float>>(grids.size()));
  return ComputeHazardMaps(sequence.Cells(), speedFrames, sequence.FramesGeoref(),
                           Workspace::kWetThreshold, request.debrisFactor, &pool);
}

std::vector<FrameImage> ColourRequestedHazard(const Workspace& sequence, const HazardMaps& maps,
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

void WriteHazardGrids(const Workspace& sequence, const HazardMaps& maps,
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

FrameImage FrameWithArrows(const Workspace& sequence, const FramesVelocity& velocity, int32_t k,
                           Quantity quantity, const HazardRequest& request, ThreadPool* pool) {
  // The arrows keep to the frame's water, whatever quantity is drawn.
  const FramePicture picture = sequence.PictureOf(k);
  FrameImage image = ColourPicture(QuantityPicture(sequence, quantity, k), pool);
  const auto i = static_cast<std::size_t>(k);
  const VelocityCells pair{velocity.vx[i], velocity.vy[i]};
  const std::optional<FlowCells> flow = FlowCellsOf(picture, pair);
  if (flow)
    DrawArrows({image.Words(), image.Width(), image.Height(), image.Width()},
               LayOutPictureArrows(*flow, 1, 1, ArrowStyleFor(request.arrowSpacing)));
  return image;
}

}  // namespace qm
