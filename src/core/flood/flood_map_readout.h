// The pointer readout while a flood map is shown: the map's value in place
// of the frame's H.
#pragma once

#include <cstdint>
#include <string>

#include "core/flood/flood_maps.h"
#include "core/text/status_text.h"

namespace qm {

// "Max H: %7.3f", "Arrival: %4i", "Wet for: %4i", or the label with "no
// data" (for an arrival, "never").
std::string FloodMapValueText(FloodMap map, float value);

// As PointerReadout, with `in.H` ignored and the map's value in panel 4.
Readout FloodMapReadout(ReadoutInput in, const FloodMaps& maps, FloodMap map, int32_t x, int32_t y);

}  // namespace qm
