// The extremes a frame's cells yield: the H range over cells with data and
// the wet cells' extent. A reader gathers them piece by piece as it writes the
// cells, so no second pass over the grid is needed; merging the pieces in
// order gives exactly what one pass from the first cell to the last gives.
#pragma once

#include <cfloat>
#include <cstddef>
#include <limits>
#include <optional>

namespace qm {

// A value range; it starts empty, at 1e20 and -1e20 (value_range.h scans one).
struct ValueRange {
  float Min = 1e20f;
  float Max = -1e20f;
};

// The wet test of the colouring: above the threshold, finite and not the
// frame's NODATA (NaN for none, which equals no cell).
inline bool IsWetCell(float h, float threshold, float noData) {
  return h > threshold && h <= FLT_MAX && h != noData;
}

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
  ValueRange Range;  // cells with data (no_data.h)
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
