// The ramp of differences, centred on zero: white within the tolerance, then
// toward blue where B is shallower and toward red where it is deeper, full at
// the legend's limit and beyond.
#pragma once

#include <cstdint>
#include <string>

#include "core/raster/frame_image.h"
#include "core/raster/grid.h"
#include "core/render/colouring.h"

namespace qm {

class ThreadPool;

inline constexpr uint32_t kShallowerEnd = 0x2166AC;  // blue
inline constexpr uint32_t kDeeperEnd = 0xB2182B;     // red

// What the legend of a difference shows: the bar from -Limit to +Limit with
// the white band of ±Tolerance in its middle.
struct DifferenceRange {
  float Limit = 0.0f;
  float Tolerance = 0.0f;
};

// The pixel word 0x00RRGGBB of difference `d` (not NaN).
uint32_t DivergingColour(float d, const DifferenceRange& range);

// The difference on the ramp; cells without a value (NaN) show the terrain
// of `terrain` as dry cells do. Throws FloatFault as RenderFrame does.
FrameImage ColourDifference(const Grid& difference, const DifferenceRange& range,
                            const RenderParams& terrain, ThreadPool* pool = nullptr);

// "Difference B - A from -1.25 (blue, shallower) to +1.25 (red, deeper);
// white within ±0.01."
std::string DifferenceLegendText(const DifferenceRange& range);

}  // namespace qm
