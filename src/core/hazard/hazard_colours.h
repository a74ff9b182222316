// The colours of the hazard classes: green for the least hazard through
// yellow and orange to red (UK) or to dark purple (ARR's H6), one fixed
// colour each, so a class reads the same on every map and in the legend.
#pragma once

#include <cstdint>

#include "core/hazard/hazard_rating.h"

namespace qm {

// The pixel word 0x00RRGGBB of a class from 1; 0 (black) for none.
uint32_t HazardClassColour(HazardScheme scheme, int hazardClass);

}  // namespace qm
