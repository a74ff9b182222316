// Where velocity arrows go on screen: one every `spacing` view pixels each
// way, fixed to the picture so they move with it when it scrolls, at the
// same density at every zoom; only where there is water that flows.
#pragma once

#include <cstdint>
#include <vector>

#include "core/view/flow_field.h"

namespace qm {

inline constexpr int32_t kDefaultArrowSpacing = 24;

struct ArrowStyle {
  int32_t spacing = kDefaultArrowSpacing;  // view pixels between arrows
  double pixelsPerMetrePerSecond = kDefaultArrowSpacing / 2.0;
  double maxLength = kDefaultArrowSpacing;  // view pixels
};

// Spacing N: 1 m/s is N/2 pixels long, and no arrow is longer than N, so
// neighbours never overlap.
ArrowStyle ArrowStyleFor(int32_t spacing);

// In view pixels: the arrow's middle, and the step from its tail to its head.
struct Arrow {
  double x = 0.0;
  double y = 0.0;
  double dx = 0.0;
  double dy = 0.0;
};

// The length an arrow of `speed` m/s has.
double ArrowLength(double speed, const ArrowStyle& style);

std::vector<Arrow> LayOutArrows(const FlowCells& flow, const ViewWindow& view,
                                const ArrowStyle& style);

// The arrows over a whole picture of `scale` x `scale` pixels a cell, or
// with `shrink` > 1 of one pixel for every `shrink` x `shrink` cells (as a
// sampled picture is): spaced and sized in its pixels as on screen.
std::vector<Arrow> LayOutPictureArrows(const FlowCells& flow, int32_t scale, int32_t shrink,
                                       const ArrowStyle& style);

}  // namespace qm
