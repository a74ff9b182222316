// Writing a frame image as an 8-bit RGB PNG, one pixel per cell.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "core/raster/frame_image.h"
#include "core/render/frame_picture.h"

namespace qm {

class ThreadPool;

class PngWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Each pixel is the image's word 0x00RRGGBB as red, green, blue. A big
// image's strips are compressed across `pool`. The file is written under a
// temporary name beside `path` and renamed to it only when complete, so
// `path` is never a broken PNG. Throws PngWriteError naming the file when it
// cannot be written; the temporary file is then removed.
void WritePng(const FrameImage& image, const std::string& path, ThreadPool* pool = nullptr);
// The picture coloured as the viewer colours it, row by row as it is encoded.
void WritePng(const FramePicture& picture, const std::string& path, ThreadPool* pool = nullptr);

// What writing one frame of `pixels` as a PNG holds: its cells, its image,
// the PNG's bytes and the encoder's buffers, with a margin.
uint64_t PngWriteBytes(uint64_t pixels);

}  // namespace qm
