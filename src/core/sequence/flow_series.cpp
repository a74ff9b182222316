#include "core/sequence/flow_series.h"

#include <cmath>
#include <limits>

#include "core/hazard/hazard_rating.h"
#include "core/raster/quantity.h"
#include "core/sequence/frame_velocity.h"
#include "core/sequence/workspace.h"

namespace qm {

void AddFlowSeries(const Workspace& run, std::vector<Hydrograph>& series, double debrisFactor) {
  if (series.empty() || !RunHasVelocity(run)) return;
  constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
  // Only the frames' own depth is rated, never a water level.
  const bool ownDepth = run.Quantities().Primary() == Quantity::Depth;
  for (Hydrograph& s : series) {
    s.speed.assign(static_cast<std::size_t>(run.FrameCount()), kNone);
    s.hr.assign(static_cast<std::size_t>(run.FrameCount()), kNone);
  }
  for (int32_t k = 0; k < run.FrameCount(); ++k) {
    const VelocityCells v = FrameVelocity(run, k);
    if (!v.vx || !v.vy) continue;
    const auto i = static_cast<std::size_t>(k);
    for (Hydrograph& s : series) {
      const int32_t row = s.cell.row, col = s.cell.col;
      if (!v.vx->Covers(row, col)) continue;
      const float speed = SpeedOf(v.vx->At(row, col), v.vy->At(row, col), kNone, kNone);
      const float d = i < s.h.size() ? s.h[i] : kNone;
      s.speed[i] = speed;
      if (ownDepth && d > Workspace::kWetThreshold && std::isfinite(speed))
        s.hr[i] = HazardRatingOf(d, speed, debrisFactor);
    }
  }
}

}  // namespace qm
