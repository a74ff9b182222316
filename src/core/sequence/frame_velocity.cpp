#include "core/sequence/frame_velocity.h"

#include "core/sequence/load_command.h"
#include "core/sequence/workspace.h"

namespace qm {

bool RunHasVelocity(const Workspace& run) {
  const RunQuantities& q = run.Quantities();
  return run.HasFrames() && q.Has(Quantity::VelocityX) && q.Has(Quantity::VelocityY);
}

VelocityCells FrameVelocity(const Workspace& run, int32_t k) {
  if (k < 0 || k >= run.FrameCount()) return {};
  try {
    return run.Quantities().VelocityOf(k);
  } catch (const GridError& e) {
    throw LoadError(e.what());
  }
}

std::optional<FlowCells> FlowCellsOf(const FramePicture& picture, const VelocityCells& velocity) {
  if (!picture.h || !velocity.vx || !velocity.vy) return std::nullopt;
  const std::size_t n = picture.PixelCount();
  if (velocity.vx->CellCount() != n || velocity.vy->CellCount() != n) return std::nullopt;
  FlowCells flow{picture.Width(),
                 picture.Height(),
                 {picture.h->Data(), n},
                 {velocity.vx->Data(), n},
                 {velocity.vy->Data(), n}};
  flow.wet = picture.params.WetThreshold;
  flow.depthNoData = picture.params.HNoData;
  return flow;
}

}  // namespace qm
