// The pointer readout while a flood map is shown: the map's value in place
// of the frame's H.
#pragma once

#include <cstdint>
#include <string>

#include "core/flood/flood_maps.h"
#include "core/text/status_text.h"
#include "core/time/time_axis.h"

namespace qm {

// A counting map's value in model time: for the arrival, the time of frame
// `value` (from 1), where every frame has one; for the duration, `value`
// frames of their even step ("1 h 30 min"). "" where the frames have no such
// time, or for a value that is no whole frame of theirs.
std::string CountTimeText(FloodMap map, float value, const TimeAxis& times);

// "Max H: %7.3f", "Arrival: %4i", "Wet for: %4i", or the label with "no
// data" (for an arrival, "never"). The arrival and duration in model time
// where CountTimeText has one: "Arrival: 1 h 30 min".
std::string FloodMapValueText(FloodMap map, float value, const TimeAxis& times = {});

// As PointerReadout, with `in.H` ignored and the map's value in panel 4.
Readout FloodMapReadout(ReadoutInput in, const FloodMaps& maps, FloodMap map, int32_t x, int32_t y,
                        const TimeAxis& times = {});

}  // namespace qm
