// What quillmere-export does with velocity: the hazard maps as PNG and ASCII
// grids, and arrows over the frames' pictures.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "core/flood/hydrograph.h"
#include "core/raster/frame_image.h"
#include "core/raster/grid.h"
#include "core/raster/quantity.h"
#include "export/hazard_options.h"

namespace qm {

class Workspace;
class ThreadPool;

// The velocity of every frame, x east and y north, NaN where none or dry.
struct FramesVelocity {
  std::vector<std::shared_ptr<const Grid>> vx, vy;
};

// The run's velocity (from LISFLOOD-FP's .Vx and .Vy beside its .wd, vx_
// and vy_ files, two-band velocity files or NetCDF variables), each frame's
// of the frames' size. Throws LoadError naming the frame whose velocity is
// missing, or the file of another size.
FramesVelocity ReadRunVelocity(const Workspace& sequence);

// The maps asked for, over the whole run, in the request's order.
HazardMaps ComputeRequestedHazard(const Workspace& sequence, const FramesVelocity& velocity,
                                  const HazardRequest& request, ThreadPool& pool);
std::vector<FrameImage> ColourRequestedHazard(const Workspace& sequence, const HazardMaps& maps,
                                              const HazardRequest& request, ThreadPool& pool);
// DIR/max-speed.png ... (or .asc) of each map asked for.
std::vector<std::filesystem::path> HazardMapPaths(const HazardRequest& request,
                                                  const std::filesystem::path& dir,
                                                  const char* extension);
void WriteHazardGrids(const Workspace& sequence, const HazardMaps& maps,
                      const HazardRequest& request, const std::filesystem::path& dir);

// Frame k drawn as `quantity`, with its velocity's arrows over it.
FrameImage FrameWithArrows(const Workspace& sequence, const FramesVelocity& velocity, int32_t k,
                           Quantity quantity, const HazardRequest& request, ThreadPool* pool);

}  // namespace qm
