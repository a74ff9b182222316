// Frame-image words as the red, green, blue bytes that image files and
// encoders take.
#pragma once

#include <cstdint>

namespace qm {

// Each word 0x00RRGGBB becomes three bytes R, G, B.
void WordsToRgb(const uint32_t* words, int32_t count, uint8_t* rgb);

// Each word becomes `scale` copies of its three bytes: one row of the image
// enlarged by blocks of scale x scale pixels.
void WordsToRgbScaled(const uint32_t* words, int32_t count, int32_t scale, uint8_t* rgb);

}  // namespace qm
