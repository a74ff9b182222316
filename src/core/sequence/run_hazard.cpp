#include "core/sequence/run_hazard.h"

#include <limits>
#include <optional>
#include <vector>

#include "core/flood/frame_cells.h"
#include "core/raster/grid_file.h"
#include "core/raster/quantity.h"
#include "core/sequence/frame_velocity.h"
#include "core/sequence/load_command.h"
#include "core/sequence/workspace.h"

namespace qm {

namespace {
constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
}  // namespace

HazardMaps RunHazardMaps(const Workspace& run, double debrisFactor, ThreadPool* pool) {
  // Every frame's speed at once: the velocity is read beside each frame's
  // depth, not kept in the store.
  std::vector<Grid> speed;
  for (int32_t k = 0; k < run.FrameCount(); ++k) {
    const VelocityCells v = FrameVelocity(run, k);
    const std::string& path = run.FrameRefs()[static_cast<std::size_t>(k)].path;
    if (!v.vx || !v.vy)
      throw LoadError(DisplayName(path) +
                      ": no velocity beside it (a .Vx and a .Vy of the same name)");
    Grid s(v.vx->Cols(), v.vx->Rows());
    for (std::size_t i = 0; i < s.CellCount(); ++i)
      s.Data()[i] = SpeedOf(v.vx->Data()[i], v.vy->Data()[i], kNone, kNone);
    speed.push_back(std::move(s));
  }
  std::vector<const Grid*> grids;
  for (const Grid& g : speed) grids.push_back(&g);
  const GridFrames speedFrames(grids, std::vector<std::optional<float>>(grids.size()));
  return ComputeHazardMaps(run.Cells(), speedFrames, run.FramesGeoref(), Workspace::kWetThreshold,
                           debrisFactor, pool);
}

}  // namespace qm
