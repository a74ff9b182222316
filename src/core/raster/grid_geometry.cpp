#include "core/raster/grid_geometry.h"

#include <algorithm>
#include <cmath>

namespace qm {
namespace {

int32_t Limited(double cells, int32_t count) {
  return static_cast<int32_t>(std::clamp(std::floor(cells), 0.0, static_cast<double>(count - 1)));
}

}  // namespace

GridGeometry GridGeometry::Of(const GridHeader& h) {
  return {h.Cols, h.Rows, h.XllCorner, h.YllCorner, h.CellSize, CellHeightOf(h)};
}

bool GridGeometry::Holds(MapPoint p) const {
  return cols > 0 && rows > 0 && p.x >= west && p.x <= East() && p.y >= south && p.y <= North();
}

CellIndex GridGeometry::CellAt(MapPoint p) const {
  const CellPoint c = CellsAt(p);
  return {Limited(c.col, cols), Limited(c.row, rows)};
}

std::optional<CellIndex> GridGeometry::CellHolding(MapPoint p) const {
  const CellPoint c = CellsAt(p);
  const double col = std::floor(c.col);
  const double row = std::floor(c.row);
  if (!(col >= 0 && row >= 0 && col < cols && row < rows)) return std::nullopt;
  return CellIndex{static_cast<int32_t>(col), static_cast<int32_t>(row)};
}

}  // namespace qm
