#include "core/sequence/frame_velocity.h"

#include "core/sequence/workspace.h"

namespace qm {

bool RunHasVelocity(const Workspace& run) {
  return run.HasFrames() && HasVelocityBeside(run.FrameRefs().front().path);
}

BesideVelocity FrameVelocity(const Workspace& run, int32_t k, const FramePicture* shown) {
  if (k < 0 || k >= run.FrameCount()) return {};
  const FramePicture picture = shown ? *shown : run.PictureOf(k);
  if (!picture.h) return {};
  return ReadVelocityBeside(run.FrameRefs()[static_cast<std::size_t>(k)].path, *picture.h,
                            picture.params.HNoData, Workspace::kWetThreshold);
}

std::optional<FlowCells> FlowCellsOf(const FramePicture& picture, const BesideVelocity& velocity) {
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
