// A grid of given cells, row by row, for tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/raster/grid.h"

namespace qm::testing {

inline Grid GridOf(int32_t cols, int32_t rows, const std::vector<float>& cells) {
  Grid g(cols, rows);
  std::copy(cells.begin(), cells.end(), g.Data());
  return g;
}

}  // namespace qm::testing
