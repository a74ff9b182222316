// The zoom indicator's text.
#pragma once

#include <cstdint>
#include <string>

namespace qm {

// The display scale as a percentage with no trailing zeros: 1 sixteenth is
// "6.25 %", 16 is "100 %", 256 is "1600 %".
std::string ZoomPercentText(int32_t zoomSixteenths);

}  // namespace qm
