// The ramp of maps that count frames (arrival, duration): dark violet through
// blue and green to yellow, even in lightness, so that it reads in grey and
// for most colour-blind users, and is never mistaken for the water ramp.
#pragma once

#include <cstdint>

namespace qm {

// The pixel word 0x00RRGGBB of colour index `index` (0 to 255; the low byte
// is used).
uint32_t SequentialColour(uint32_t index);

}  // namespace qm
