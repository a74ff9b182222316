#include "core/sequence/legend_ranges.h"

namespace qm {

LegendRanges LegendRangesOf(const Workspace& sequence) {
  LegendRanges r;
  // A sequence whose cells are all NODATA has no range (its ends are crossed).
  r.HasDepth = sequence.HasFrames() && sequence.HMin() <= sequence.HMax();
  r.HMin = sequence.HMin();
  r.HMax = sequence.HMax();
  r.HasTerrain = sequence.HasTerrain() && sequence.ZMin() <= sequence.ZMax();
  r.ZMin = sequence.ZMin();
  r.ZMax = sequence.ZMax();
  return r;
}

}  // namespace qm
