#include "core/raster/cell_extremes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/platform/platform.h"

namespace qm {

namespace {

// Strict comparisons in cell order: of equal bounds (0 and -0) the first stays.
void GatherOneByOne(const float* cells, std::size_t count, const ExtremesRule& rule,
                    CellExtremes& e, std::size_t& wet) {
  float lo = e.Range.Min;
  float hi = e.Range.Max;
  float wetLo = e.Wet.Min;
  float wetHi = e.Wet.Max;
  const float noData = NoDataOrNaN(rule.noData);
  for (std::size_t i = 0; i < count; ++i) {
    const float v = cells[i];
    if (HasData(v, noData)) {
      lo = v < lo ? v : lo;
      hi = v > hi ? v : hi;
    }
    if (IsWetCell(v, rule.wetThreshold, noData)) {
      ++wet;
      wetLo = std::min(wetLo, v);
      wetHi = std::max(wetHi, v);
    }
  }
  e.Range = {lo, hi};
  e.Wet.Min = wetLo;
  e.Wet.Max = wetHi;
}

#if QM_HAVE_SSE2
// Four lanes at once, from empty bounds. Lanes hold the same bounds a walk in
// order would, but combining them can pick a 0 of the other sign than the
// first zero cell; only then is that cell looked up.
void GatherByLanes(const float* cells, std::size_t count, const ExtremesRule& rule, CellExtremes& e,
                   std::size_t& wet) {
  const __m128 inf = _mm_set1_ps(INFINITY);
  const __m128 minusInf = _mm_set1_ps(-INFINITY);
  const __m128 threshold = _mm_set1_ps(rule.wetThreshold);
  const __m128 noData = _mm_set1_ps(NoDataOrNaN(rule.noData));
  __m128 lo = _mm_set1_ps(e.Range.Min), hi = _mm_set1_ps(e.Range.Max);
  __m128 wetLo = _mm_set1_ps(e.Wet.Min), wetHi = _mm_set1_ps(e.Wet.Max);
  const std::size_t whole = count & ~std::size_t{3};
  for (std::size_t i = 0; i < whole; i += 4) {
    const __m128 v = _mm_loadu_ps(cells + i);
    const __m128 data = HasDataMask(v, noData);
    // min(a, b) is a < b ? a : b: the walk's strict comparison.
    lo = _mm_min_ps(_mm_or_ps(_mm_and_ps(data, v), _mm_andnot_ps(data, inf)), lo);
    hi = _mm_max_ps(_mm_or_ps(_mm_and_ps(data, v), _mm_andnot_ps(data, minusInf)), hi);
    const __m128 isWet = WetMask(v, threshold, noData);
    wetLo = _mm_min_ps(_mm_or_ps(_mm_and_ps(isWet, v), _mm_andnot_ps(isWet, inf)), wetLo);
    wetHi = _mm_max_ps(_mm_or_ps(_mm_and_ps(isWet, v), _mm_andnot_ps(isWet, minusInf)), wetHi);
    const int mask = _mm_movemask_ps(isWet);
    wet += static_cast<std::size_t>((mask & 1) + ((mask >> 1) & 1) + ((mask >> 2) & 1) +
                                    ((mask >> 3) & 1));
  }
  float lanes[4][4];
  _mm_storeu_ps(lanes[0], lo);
  _mm_storeu_ps(lanes[1], hi);
  _mm_storeu_ps(lanes[2], wetLo);
  _mm_storeu_ps(lanes[3], wetHi);
  for (int k = 0; k < 4; ++k) {
    e.Range.Min = lanes[0][k] < e.Range.Min ? lanes[0][k] : e.Range.Min;
    e.Range.Max = lanes[1][k] > e.Range.Max ? lanes[1][k] : e.Range.Max;
    e.Wet.Min = std::min(e.Wet.Min, lanes[2][k]);
    e.Wet.Max = std::max(e.Wet.Max, lanes[3][k]);
  }
  // A zero bound that the cells set: it takes the sign of the first zero cell
  // that counts, as in a walk in order (no cell below 0 came before it).
  const auto firstZero = [&](auto counts) {
    for (std::size_t i = 0; i < whole; ++i)
      if (cells[i] == 0.0f && counts(cells[i])) return cells[i];
    return 0.0f;
  };
  const auto hasData = [&](float v) { return HasData(v, rule.noData); };
  const auto isWet = [&](float v) {
    return IsWetCell(v, rule.wetThreshold, NoDataOrNaN(rule.noData));
  };
  if (e.Range.Min == 0.0f || e.Range.Max == 0.0f) {
    const float zero = firstZero(hasData);
    if (e.Range.Min == 0.0f) e.Range.Min = zero;
    if (e.Range.Max == 0.0f) e.Range.Max = zero;
  }
  if (e.Wet.Min == 0.0f || e.Wet.Max == 0.0f) {
    const float zero = firstZero(isWet);
    if (e.Wet.Min == 0.0f) e.Wet.Min = zero;
    if (e.Wet.Max == 0.0f) e.Wet.Max = zero;
  }
  GatherOneByOne(cells + whole, count - whole, rule, e, wet);
}
#endif

}  // namespace

void GatherExtremes(const float* cells, std::size_t count, const ExtremesRule& rule,
                    CellExtremes& e) {
  // From empty bounds, so that a zero bound comes from these cells alone.
  CellExtremes these;
  std::size_t wet = 0;
#if QM_HAVE_SSE2
  GatherByLanes(cells, count, rule, these, wet);
#else
  GatherOneByOne(cells, count, rule, these, wet);
#endif
  these.Wet.AnyWet = wet > 0;
  these.Wet.AnyDry = wet < count;
  MergeExtremes(e, these);
}

void MergeWet(WetExtent& into, const WetExtent& later) {
  into.Min = std::min(into.Min, later.Min);
  into.Max = std::max(into.Max, later.Max);
  into.AnyWet = into.AnyWet || later.AnyWet;
  into.AnyDry = into.AnyDry || later.AnyDry;
}

void MergeExtremes(CellExtremes& into, const CellExtremes& later) {
  if (later.Range.Min < into.Range.Min) into.Range.Min = later.Range.Min;
  if (later.Range.Max > into.Range.Max) into.Range.Max = later.Range.Max;
  MergeWet(into.Wet, later.Wet);
}

}  // namespace qm
