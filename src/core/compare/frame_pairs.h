// Which frame of run B goes with each frame of run A. By model time where
// both runs have one for every frame, of one kind (elapsed or dates): B's
// latest frame at or before A's frame's time, as a linked view shows it.
// Otherwise by their place: frame k with frame k.
#pragma once

#include <cstdint>
#include <vector>

#include "core/time/time_axis.h"

namespace qm {

struct FramePairs {
  std::vector<int32_t> b;  // per frame of A: B's frame, or -1 where B has none
  bool byTime = false;
};

FramePairs PairFrames(const TimeAxis& a, int32_t aFrames, const TimeAxis& b, int32_t bFrames);

}  // namespace qm
