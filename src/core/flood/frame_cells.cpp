#include "core/flood/frame_cells.h"

#include <limits>
#include <stdexcept>

#include "core/raster/grid.h"
#include "core/raster/no_data.h"

namespace qm {

float ValueAt(const FrameCells& frames, int32_t k, std::size_t index) {
  float h = std::numeric_limits<float>::quiet_NaN();
  const std::optional<float> noData = frames.NoData(k);
  frames.Visit(k, index, 1, [&](std::span<const float> cells) {
    if (!cells.empty() && HasData(cells.front(), noData)) h = cells.front();
  });
  return h;
}

GridFrames::GridFrames(std::vector<const Grid*> grids, std::vector<std::optional<float>> noData)
    : grids_(std::move(grids)), noData_(std::move(noData)) {
  if (noData_.size() != grids_.size()) throw std::invalid_argument("one NODATA value per frame");
  if (!grids_.empty()) cells_ = grids_.front()->CellCount();
  for (const Grid* g : grids_)
    if (g->CellCount() != cells_) throw std::invalid_argument("frames of different sizes");
}

void GridFrames::Visit(int32_t k, std::size_t first, std::size_t count,
                       const CellVisitor& visit) const {
  visit(std::span<const float>(grids_[static_cast<std::size_t>(k)]->Data() + first, count));
}

}  // namespace qm
