// A raster of doubles, row 0 at the northern edge, with a NODATA marker.
#pragma once

#include <cstddef>
#include <vector>

namespace sample {

inline constexpr double kNoData = -9999.0;

struct Raster {
  std::size_t cols = 0;
  std::size_t rows = 0;
  std::vector<double> cells;

  Raster(std::size_t c, std::size_t r, double fill = 0.0) : cols(c), rows(r), cells(c * r, fill) {}
  double& At(std::size_t row, std::size_t col) { return cells[row * cols + col]; }
  double At(std::size_t row, std::size_t col) const { return cells[row * cols + col]; }
};

}  // namespace sample
