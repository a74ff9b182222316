// The colours of a frame: water from blue (index 0) to red (255), terrain as
// greys from black to white. Each channel of a ramp is fixed, the index or
// its opposite, so the fast colouring path builds the same words four at a
// time from these definitions.
#pragma once

#include <cstdint>

namespace qm {

// The word of `index` is base plus, in each channel, `index` times that
// channel's sign (+1, 0 or -1), as 0x00RRGGBB.
struct ColourRamp {
  uint32_t base;
  int red;
  int green;
  int blue;
};

// Red = index, blue = 255 - index.
inline constexpr ColourRamp kWaterRamp{0x0000FFu, 1, 0, -1};
// Red = green = blue = grey.
inline constexpr ColourRamp kTerrainRamp{0x000000u, 1, 1, 1};

constexpr uint32_t RampColour(ColourRamp ramp, uint32_t index) {
  const auto channel = [index](int sign, int shift) {
    const uint32_t v = index << shift;
    return sign > 0 ? v : sign < 0 ? 0u - v : 0u;
  };
  return ramp.base + channel(ramp.red, 16) + channel(ramp.green, 8) + channel(ramp.blue, 0);
}

// The word of a wet cell with depth colour index 0..255.
constexpr uint32_t WaterColour(uint32_t index) {
  return RampColour(kWaterRamp, index);
}
// The word of a dry cell over ground with grey level 0..255.
constexpr uint32_t TerrainGrey(uint32_t grey) {
  return RampColour(kTerrainRamp, grey);
}

static_assert(WaterColour(0) == 0x0000FFu && WaterColour(128) == 0x80007Fu &&
              WaterColour(255) == 0xFF0000u);
static_assert(TerrainGrey(0) == 0u && TerrainGrey(128) == 0x808080u &&
              TerrainGrey(255) == 0xFFFFFFu);

}  // namespace qm
