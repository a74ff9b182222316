// The frames of a store as the flood maps read them: cells held in memory as
// they are, the others read from their copies piece by piece, so that a pass
// over every frame never needs them all in memory.
#pragma once

#include "core/flood/frame_cells.h"
#include "core/store/frame_store.h"

namespace qm {

class StoreFrames final : public FrameCells {
 public:
  // `store` may be null: no frames.
  explicit StoreFrames(FrameStore* store) : store_(store) {}

  int32_t FrameCount() const override;
  std::size_t CellCount() const override;
  std::optional<float> NoData(int32_t k) const override;
  void Visit(int32_t k, std::size_t first, std::size_t count,
             const CellVisitor& visit) const override;

 private:
  FrameStore* store_;
};

}  // namespace qm
