#include "core/sequence/store_frames.h"

#include "core/raster/no_data.h"

namespace qm {

int32_t StoreFrames::FrameCount() const {
  return store_ ? static_cast<int32_t>(store_->Count()) : 0;
}

std::size_t StoreFrames::CellCount() const {
  if (!store_ || store_->Count() == 0) return 0;
  const GridHeader& h = store_->Info(0).Header;
  return static_cast<std::size_t>(h.Cols) * static_cast<std::size_t>(h.Rows);
}

std::optional<float> StoreFrames::NoData(int32_t k) const {
  return NoDataCell(store_->Info(static_cast<std::size_t>(k)).Header);
}

void StoreFrames::Visit(int32_t k, std::size_t first, std::size_t count,
                        const CellVisitor& visit) const {
  store_->VisitCells(static_cast<std::size_t>(k), first, count, visit);
}

}  // namespace qm
