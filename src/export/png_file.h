// Writing a frame image as an 8-bit RGB PNG, one pixel per cell.
#pragma once

#include <stdexcept>
#include <string>

#include "core/raster/frame_image.h"

namespace qm {

class PngWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Each pixel is the image's word 0x00RRGGBB as red, green, blue. Throws
// PngWriteError naming the file when it cannot be written.
void WritePng(const FrameImage& image, const std::string& path);

}  // namespace qm
