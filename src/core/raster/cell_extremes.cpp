#include "core/raster/cell_extremes.h"

#include <algorithm>

#include "core/raster/no_data.h"

namespace qm {

void GatherExtremes(const float* cells, std::size_t count, const ExtremesRule& rule,
                    CellExtremes& e) {
  // Strict comparisons in cell order: of equal bounds (0 and -0) the first stays.
  float lo = e.Range.Min;
  float hi = e.Range.Max;
  float wetLo = e.Wet.Min;
  float wetHi = e.Wet.Max;
  std::size_t wet = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const float v = cells[i];
    if (HasData(v, rule.noData)) {
      lo = v < lo ? v : lo;
      hi = v > hi ? v : hi;
    }
    if (IsWetCell(v, rule.wetThreshold)) {
      ++wet;
      wetLo = std::min(wetLo, v);
      wetHi = std::max(wetHi, v);
    }
  }
  e.Range = {lo, hi};
  e.Wet = {wetLo, wetHi, e.Wet.AnyWet || wet > 0, e.Wet.AnyDry || wet < count};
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
