// A frame image as a clip's frame: every cell a block of scale x scale
// pixels, then black padding out to the encoded size.
#pragma once

#include <cstdint>

#include "core/raster/frame_image.h"
#include "core/video/video_format.h"

namespace qm {

// The frame's own size at `scale`, before any padding.
PixelSize ScaledSize(const FrameImage& image, int32_t scale);

// Fills `rgb` (3 x encoded.width x encoded.height bytes, rows from the top),
// which must be at least the scaled size.
void PutScaledFrame(const FrameImage& image, int32_t scale, PixelSize encoded, uint8_t* rgb);

}  // namespace qm
