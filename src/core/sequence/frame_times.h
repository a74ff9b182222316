// The time axis of a sequence's frames: what their files state, else what
// the step numbers of their names say under the user's time settings.
#pragma once

#include <span>

#include "core/sequence/frame_source.h"
#include "core/time/time_axis.h"

namespace qm {

TimeAxis TimesOf(std::span<const FrameRef> frames, const TimeSettings& settings);

}  // namespace qm
