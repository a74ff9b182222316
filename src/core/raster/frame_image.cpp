/*
 * Allocates an image's words in one block, after setting the dimensions PixelCount reads.
 */
#include "core/raster/frame_image.h"

namespace qm {

FrameImage::FrameImage(int32_t width, int32_t height)
    : width_(width),
      height_(height),
      words_(std::make_unique_for_overwrite<uint32_t[]>(PixelCount())) {}

}  // namespace qm
