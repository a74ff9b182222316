// Which cells hold data and which are wet: the one rule for the ranges, the
// colouring and every map made from the cells, in scalar and SSE2 form.
//
// A cell has data when it is finite and not its file's NODATA; it is wet when
// it lies above the wet threshold, is finite and is not NODATA. NODATA is held
// as the cells are, a float, so cells and NODATA compare as GDAL does. NaN
// stands for "no NODATA": it equals no cell, so `v != noData` always holds.
//
// For a threshold t >= 0 the wet test is HasData(h) && h > t: h > t >= 0 makes
// |h| = h, so h <= FLT_MAX is the finiteness test. It is written without the
// magnitude because the colouring runs it on every cell shown.
#pragma once

#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>

#include "core/platform/platform.h"

namespace qm {

// Deeper than this is wet: the depth that counts as water everywhere.
inline constexpr float kWetDepth = 0.001f;

inline float NoDataOrNaN(const std::optional<float>& noData) {
  return noData.value_or(std::numeric_limits<float>::quiet_NaN());
}

inline bool HasData(float v, float noData) {
  return std::fabs(v) <= FLT_MAX && v != noData;
}
inline bool HasData(float v, const std::optional<float>& noData) {
  return HasData(v, NoDataOrNaN(noData));
}

inline bool IsWetCell(float h, float threshold, float noData) {
  return h > threshold && h <= FLT_MAX && h != noData;
}

#if QM_HAVE_SSE2
// The same tests on four cells at once: all ones in a lane where they hold.
// cmpneq is true against NaN, as != is.
inline __m128 HasDataMask(__m128 v, __m128 noData) {
  const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
  return _mm_and_ps(_mm_cmple_ps(magnitude, _mm_set1_ps(FLT_MAX)), _mm_cmpneq_ps(v, noData));
}
inline __m128 WetMask(__m128 h, __m128 threshold, __m128 noData) {
  return _mm_and_ps(_mm_and_ps(_mm_cmpgt_ps(h, threshold), _mm_cmple_ps(h, _mm_set1_ps(FLT_MAX))),
                    _mm_cmpneq_ps(h, noData));
}
#endif

}  // namespace qm
