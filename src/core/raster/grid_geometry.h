// Where a grid's cells lie on the map, in double precision: the one
// arithmetic between map positions and cells that the readout, the profile
// and the terrain's placement share. Row 0 is the northern row, column 0 the
// western column; a map position may lie beyond the grid.
#pragma once

#include <cstdint>
#include <optional>

#include "core/raster/grid_file.h"

namespace qm {

struct MapPoint {
  double x = 0.0;
  double y = 0.0;
};

struct CellIndex {
  int32_t col = 0;
  int32_t row = 0;
};

// A block of cells: columns col0 up to col1 and rows row0 up to row1, the
// ends left out.
struct CellWindow {
  int32_t col0 = 0;
  int32_t row0 = 0;
  int32_t col1 = 0;
  int32_t row1 = 0;
  bool Holds(int32_t row, int32_t col) const {
    return col >= col0 && col < col1 && row >= row0 && row < row1;
  }
};

// A position counted in cells from the grid's north-west corner: east and
// south, fractions and values beyond the grid allowed.
struct CellPoint {
  double col = 0.0;
  double row = 0.0;
};

struct GridGeometry {
  int32_t cols = 0;
  int32_t rows = 0;
  double west = 0.0;
  double south = 0.0;
  double dx = 0.0;  // across, east
  double dy = 0.0;  // down, south

  static GridGeometry Of(const GridHeader& h);

  double East() const { return west + static_cast<double>(cols) * dx; }
  double North() const { return south + static_cast<double>(rows) * dy; }
  bool operator==(const GridGeometry&) const = default;

  MapPoint MapAt(CellPoint p) const { return {west + p.col * dx, North() - p.row * dy}; }
  CellPoint CellsAt(MapPoint p) const { return {(p.x - west) / dx, (North() - p.y) / dy}; }
  MapPoint CentreOf(CellIndex c) const {
    return MapAt({static_cast<double>(c.col) + 0.5, static_cast<double>(c.row) + 0.5});
  }
  // On the grid, its edges included.
  bool Holds(MapPoint p) const;
  // The cell that holds `p`: a cell's west and north edges are its own; the
  // grid's east and south edges belong to the last column and row, and a
  // point beyond the grid takes the nearest edge cell.
  CellIndex CellAt(MapPoint p) const;
  // The cell whose area holds `p` (west and north edges its own), none
  // beyond the grid.
  std::optional<CellIndex> CellHolding(MapPoint p) const;
};

}  // namespace qm
