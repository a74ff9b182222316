// Two runs' depths cell by cell, laid out on the base run's grid: the
// difference B - A, what changed about each cell, and how much area it makes.
// Inputs hold NaN where a cell has no data; B is already aligned (see
// grid_alignment.h).
#pragma once

#include <array>
#include <cstdint>

#include "core/raster/grid.h"
#include "core/raster/value_range.h"

namespace qm {

class ThreadPool;

// What the command line's --tolerance defaults to, in metres.
inline constexpr float kDefaultTolerance = 0.01f;

// B - A in 32-bit floats; NaN where either has no data.
Grid DepthDifference(const Grid& a, const Grid& b, ThreadPool* pool = nullptr);

// The largest |d| of the cells with a value; 0 when none has one.
float LargestChange(const Grid& difference);

enum class DepthChange : uint8_t {
  Unchanged = 0,    // within the tolerance, or dry in both
  NewlyWet = 1,     // dry in A, wet in B
  NoLongerWet = 2,  // wet in A, dry in B
  Deeper = 3,       // wet in both, B deeper by more than the tolerance
  Shallower = 4,    // wet in both, B shallower by more than it
};
inline constexpr int kDepthChanges = 5;

// The class of each cell, as a float (0 to 4, see DepthChange); NaN where
// either has no data. Wet is deeper than kWetDepth.
Grid DepthChanges(const Grid& a, const Grid& b, float tolerance, ThreadPool* pool = nullptr);

struct ChangeSummary {
  std::array<uint64_t, kDepthChanges> cells{};  // by DepthChange
  double cellArea = 0.0;                        // in map units²
  uint64_t compared = 0;                        // cells with a class

  uint64_t Count(DepthChange c) const { return cells[static_cast<std::size_t>(c)]; }
  double Area(DepthChange c) const { return static_cast<double>(Count(c)) * cellArea; }
};

// Counts the classes of DepthChanges over cells of `cellArea` each.
ChangeSummary SummariseChanges(const Grid& changes, double cellArea);

}  // namespace qm
