// Which frame of a run goes with the frame another run shows, so that views
// side by side show one moment: by model time when both runs have times of
// one kind, else by frame number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/time/time_axis.h"

namespace qm {

// The frame of `axis` with the latest time at or before `t` (the last of
// equal ones); none when every time is later, `t` is unknown or of another
// kind. Frames need not be in time order; frames without a time never match.
std::optional<int32_t> FrameAtOrBefore(const TimeAxis& axis, const ModelTime& t);

struct LinkedFrame {
  std::optional<int32_t> frame;
  std::string missing;  // why there is none, as the view says it
};

// The frame of `other` to show while the leading run shows `leadFrame`. Each
// axis has one entry per frame of its run.
LinkedFrame LinkFrame(const TimeAxis& lead, int32_t leadFrame, const TimeAxis& other);

// Whether two runs are linked by time rather than by frame number.
bool LinkedByTime(const TimeAxis& lead, const TimeAxis& other);

}  // namespace qm
