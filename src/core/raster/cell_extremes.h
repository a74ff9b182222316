// The extremes a frame's cells yield: the H range over cells with data and
// the wet cells' extent. A reader gathers them piece by piece as it writes the
// cells, so no second pass over the grid is needed; merging the pieces in
// order gives exactly what one pass from the first cell to the last gives.
#pragma once

#include <cfloat>
#include <cstddef>
#include <limits>
#include <optional>

#include "core/raster/cell_rule.h"

namespace qm {

// A value range; it starts empty, at 1e20 and -1e20 (value_range.h scans one).
struct ValueRange {
  float Min = 1e20f;
  float Max = -1e20f;
};

// The wet cells' extremes and whether any cell is dry (the file's NODATA
// cells are): all that decides the water ramp's faults and whether the
// terrain is looked at.
struct WetExtent {
  float Min = std::numeric_limits<float>::infinity();
  float Max = -std::numeric_limits<float>::infinity();
  bool AnyWet = false;
  bool AnyDry = false;
};

struct CellExtremes {
  ValueRange Range;  // cells with data (cell_rule.h)
  WetExtent Wet;
};

// What decides which cells count: the file's NODATA and the wet threshold.
struct ExtremesRule {
  std::optional<float> noData;
  float wetThreshold = 0.0f;
};

// Widens `e` over `count` cells that come after those it covers.
void GatherExtremes(const float* cells, std::size_t count, const ExtremesRule& rule,
                    CellExtremes& e);
// Widens `into` by `later`, gathered over the cells after those of `into`.
void MergeExtremes(CellExtremes& into, const CellExtremes& later);
void MergeWet(WetExtent& into, const WetExtent& later);

}  // namespace qm
