// Rounding a wider value to a grid's float, defined over the whole range.
#pragma once

#include <cfloat>
#include <cmath>

namespace qm {

// Rounds once to the nearest float, as the hardware does: from halfway
// between FLT_MAX and 2^128 on it is an infinity, and just above FLT_MAX it
// is FLT_MAX, without the undefined conversion of a value beyond the range.
inline float RoundToFloat(long double v) {
  constexpr long double kRoundsToInfinity = 0x1p128L - 0x1p103L;
  if (std::fabs(v) >= kRoundsToInfinity) return v > 0 ? HUGE_VALF : -HUGE_VALF;
  if (std::fabs(v) > FLT_MAX) return v > 0 ? FLT_MAX : -FLT_MAX;
  return static_cast<float>(v);
}

}  // namespace qm
