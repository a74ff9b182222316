// The cells whose hydrographs are compared, each with a colour slot of its
// own, and the texts that name them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/flood/hydrograph.h"

namespace qm {

class Grid;

struct Pin {
  CellIndex cell;
  int32_t colour = 0;  // a slot of the palette; kept while the cell stays pinned
};

class PinnedCells {
 public:
  static constexpr int32_t kColours = 8;

  // Pins `cell`, or unpins it when it is pinned already. Returns whether it
  // is pinned now.
  bool Toggle(CellIndex cell);
  void Clear() { pins_.clear(); }
  // Drops the pins that a grid of cols x rows does not hold.
  void KeepInside(int32_t cols, int32_t rows);
  const std::vector<Pin>& Pins() const { return pins_; }
  bool Empty() const { return pins_.empty(); }

 private:
  std::vector<Pin> pins_;
};

// "Hydrograph: 12,34 (Z 105.250)" with every pin in order, "Z no data"
// where the terrain has none, and no Z without a terrain.
std::string HydrographTitle(const std::vector<Pin>& pins, const Grid* dem,
                            std::optional<float> demNoData);

}  // namespace qm
