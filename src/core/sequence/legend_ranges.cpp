#include "core/sequence/legend_ranges.h"

namespace qm {

LegendRanges LegendRangesOf(const FrameSequence& sequence) {
  LegendRanges r;
  r.HasDepth = sequence.HasFrames();
  r.HMin = sequence.HMin();
  r.HMax = sequence.HMax();
  r.HasTerrain = sequence.HasTerrain();
  r.ZMin = sequence.ZMin();
  r.ZMax = sequence.ZMax();
  return r;
}

}  // namespace qm
