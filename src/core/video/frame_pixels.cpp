#include "core/video/frame_pixels.h"

#include <cstring>

#include "core/render/rgb_pixels.h"

namespace qm {

PixelSize ScaledSize(const FrameImage& image, int32_t scale) {
  return {image.Width() * scale, image.Height() * scale};
}

void PutScaledFrame(const FrameImage& image, int32_t scale, PixelSize encoded, uint8_t* rgb) {
  const PixelSize scaled = ScaledSize(image, scale);
  const std::size_t line = 3 * static_cast<std::size_t>(encoded.width);
  const std::size_t used = 3 * static_cast<std::size_t>(scaled.width);
  for (int32_t y = 0; y < encoded.height; ++y) {
    uint8_t* row = rgb + static_cast<std::size_t>(y) * line;
    if (y >= scaled.height) {
      std::memset(row, 0, line);
    } else if (y % scale != 0) {
      std::memcpy(row, row - line, line);  // the block's first row, padding included
    } else {
      WordsToRgbScaled(image.Row(y / scale), image.Width(), scale, row);
      std::memset(row + used, 0, line - used);
    }
  }
}

}  // namespace qm
