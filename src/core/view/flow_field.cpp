#include "core/view/flow_field.h"

#include <cmath>

#include "core/raster/cell_rule.h"

namespace qm {

bool FlowCells::FlowAt(double col, double row, float& x, float& y) const {
  if (!(col >= 0.0 && row >= 0.0 && col < cols && row < rows)) return false;
  const std::size_t i = static_cast<std::size_t>(row) * static_cast<std::size_t>(cols) +
                        static_cast<std::size_t>(col);
  if (i >= depth.size() || i >= vx.size() || i >= vy.size()) return false;
  if (!IsWetCell(depth[i], wet, depthNoData)) return false;
  if (!HasData(vx[i], vxNoData) || !HasData(vy[i], vyNoData)) return false;
  x = vx[i];
  y = vy[i];
  return true;
}

}  // namespace qm
