// A valley terrain: a floor sloping down to the east with a meandering river
// channel, hills on both sides, and no data beyond a ragged edge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "raster.h"

namespace sample {

struct Valley {
  Raster terrain;
  std::vector<double> riverRow;  // row of the channel's centre line, per column
};

Valley MakeValleyTerrain(std::size_t cols, std::size_t rows, uint32_t seed);

}  // namespace sample
