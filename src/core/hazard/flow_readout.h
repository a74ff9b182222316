// The readout's texts for the flow and the hazard at one cell: speed, the
// direction the water goes (degrees clockwise from north and a compass
// point), the hazard rating and its class.
#pragma once

#include <string>
#include <string_view>

#include "core/hazard/hazard_rating.h"

namespace qm {

// Degrees clockwise from north towards which (vx east, vy north) points,
// from 0 up to 360; NaN for no flow.
double FlowBearing(float vx, float vy);
// One of the 16 points ("N", "NNE", "NE" ... "NNW") of a bearing.
std::string_view CompassPoint(double bearing);

// "V: 1.234 m/s to 045° NE"; "V: 0.000 m/s" when still; "" without a velocity.
std::string FlowText(float vx, float vy);
// "HR: 1.500 Moderate" (UK) or "HR: 1.500 H3" (ARR); "" where the cell has
// no hazard (dry, or without depth or speed).
std::string HazardText(float depth, float speed, float wet, double debrisFactor,
                       HazardScheme scheme);

}  // namespace qm
