// How the cells of one run lie over the grid of another, the base: every
// comparison is laid out on the base grid. Grids are axis-aligned, so the
// base cell (row, col) takes the other grid's cell (RowOf[row], ColOf[col]).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/raster/grid.h"
#include "core/raster/grid_geometry.h"
#include "core/sequence/sequence_crs.h"

namespace qm {

struct GridAlignment {
  GridGeometry base;
  std::vector<int32_t> colOf;  // per base column: the other grid's, -1 where it has none
  std::vector<int32_t> rowOf;  // per base row
  int32_t otherCols = 0;
  bool resampled = false;  // the cells differ in size or are offset by a part of a cell

  // The other grid's cell under base cell `index`, or -1.
  int64_t OtherIndex(std::size_t index) const;
  // Base cells that have a cell of the other grid under them.
  std::size_t OverlapCells() const;
  // The other grid is the base grid: its cells need no laying out.
  bool Identity() const;
};

// Each base cell takes the other grid's cell that holds its centre. With
// equal cells offset by whole cells that is the cell at the same place;
// otherwise it is the nearest cell centre's resample.
GridAlignment AlignGrids(const GridGeometry& base, const GridGeometry& other);

// `other` laid out on the base grid: NaN where it has no cell.
Grid AlignedCells(const Grid& other, const GridAlignment& alignment);

// Throws LoadError naming both runs and their systems when both name one and
// they differ: a comparison across systems would pair unrelated places.
void RequireComparableCrs(const NamedCrs& base, const std::string& baseName, const NamedCrs& other,
                          const std::string& otherName);

// The note a resample deserves, naming both cell sizes; "" when none.
std::string AlignmentNote(const GridAlignment& alignment, const GridGeometry& other,
                          const std::string& baseName, const std::string& otherName);

}  // namespace qm
