// Writing a frame image as an 8-bit RGB PNG, one pixel per cell.
#pragma once

#include <stdexcept>
#include <string>

#include "core/raster/frame_image.h"

namespace qm {

class ThreadPool;

class PngWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Each pixel is the image's word 0x00RRGGBB as red, green, blue. A big
// image's strips are compressed across `pool`. Throws PngWriteError naming
// the file when it cannot be written.
void WritePng(const FrameImage& image, const std::string& path, ThreadPool* pool = nullptr);

}  // namespace qm
