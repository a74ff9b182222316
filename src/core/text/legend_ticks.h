// The legend's ticks: a few round numbers inside a value range.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qm {

struct LegendTick {
  double Value;
  std::string Text;  // with just the decimals the step needs, "." as decimal point
};

// 4 to 6 round numbers inside lo..hi, lowest first, one step apart: the step
// is 1, 2, 5, 2.5, 4, 3, 1.5 or 7.5 times a power of ten, the first of these
// that gives 4 to 6 ticks. A flat range gives its one value; an empty range
// (lo above hi) or a non-finite one gives none.
std::vector<LegendTick> LegendTicks(float lo, float hi);

// Of `ticks` spread evenly over `length` pixels, every how many to draw so
// that texts `textHeight` high stand apart: 1, 2, 4 ...
std::size_t TickStride(std::size_t ticks, int length, int textHeight);

}  // namespace qm
