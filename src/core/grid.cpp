#include "core/grid.h"

#include <algorithm>

namespace qm {

Grid::Grid(int32_t cols, int32_t rows)
    : cols_(cols), rows_(rows), cells_(std::make_unique_for_overwrite<float[]>(CellCount())) {}

Grid Grid::Zeros(int32_t cols, int32_t rows) {
  Grid g(cols, rows);
  std::fill_n(g.Data(), g.CellCount(), 0.0f);
  return g;
}

}  // namespace qm
