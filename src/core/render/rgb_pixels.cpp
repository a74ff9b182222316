/*
 * Unpacks pixel words into bytes in red, green, blue order, dropping the top byte. The caller
 * provides 3 * count bytes, or 3 * count * scale for the enlarged row.
 */
#include "core/render/rgb_pixels.h"

namespace qm {

void WordsToRgb(const uint32_t* words, int32_t count, uint8_t* rgb) {
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t w = words[i];
    rgb[0] = static_cast<uint8_t>(w >> 16);
    rgb[1] = static_cast<uint8_t>(w >> 8);
    rgb[2] = static_cast<uint8_t>(w);
    rgb += 3;
  }
}

// With scale 2, the word 0x00112233 becomes 11 22 33 11 22 33. The caller repeats the row itself
// to enlarge downwards.
void WordsToRgbScaled(const uint32_t* words, int32_t count, int32_t scale, uint8_t* rgb) {
  if (scale == 1) {
    WordsToRgb(words, count, rgb);
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t w = words[i];
    const auto r = static_cast<uint8_t>(w >> 16);
    const auto g = static_cast<uint8_t>(w >> 8);
    const auto b = static_cast<uint8_t>(w);
    for (int32_t k = 0; k < scale; ++k) {
      rgb[0] = r;
      rgb[1] = g;
      rgb[2] = b;
      rgb += 3;
    }
  }
}

}  // namespace qm
