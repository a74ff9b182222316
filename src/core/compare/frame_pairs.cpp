#include "core/compare/frame_pairs.h"

namespace qm {
namespace {

bool Timed(const TimeAxis& axis, int32_t frames) {
  return axis.Count() == frames && frames > 0 && axis.Complete();
}

}  // namespace

FramePairs PairFrames(const TimeAxis& a, int32_t aFrames, const TimeAxis& b, int32_t bFrames) {
  FramePairs pairs;
  pairs.b.assign(static_cast<std::size_t>(aFrames), -1);
  pairs.byTime = Timed(a, aFrames) && Timed(b, bFrames) && a.At(0).kind == b.At(0).kind;
  for (int32_t k = 0; k < aFrames; ++k) {
    int32_t& j = pairs.b[static_cast<std::size_t>(k)];
    if (!pairs.byTime) {
      j = k < bFrames ? k : -1;
      continue;
    }
    // The latest at or before, whatever order the files' names gave.
    const double t = a.At(k).seconds;
    for (int32_t i = 0; i < bFrames; ++i) {
      const double s = b.At(i).seconds;
      if (s <= t && (j < 0 || s >= b.At(j).seconds)) j = i;
    }
  }
  return pairs;
}

}  // namespace qm
