// 8-bit RGB PNGs made fast: every row takes the Up filter (no per-row search),
// a fast deflate compresses, and a big image's row strips are compressed at
// once across a pool, then joined into the one zlib stream a PNG holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "core/raster/frame_image.h"

namespace qm {

class ThreadPool;
struct FramePicture;

// Row `row` of the picture, top row 0, as words 0x00RRGGBB (red, green,
// blue): its own, or `scratch` (width words) filled. May be called from
// several threads at once, for different rows.
using WordRowSource = std::function<const uint32_t*(int32_t row, uint32_t* scratch)>;

// Takes the file's bytes in order, a piece at a time.
using PngSink = std::function<void(const void* data, std::size_t size)>;

// A PNG file of width x height pixels (both at least 1), its bytes handed to
// `sink` once every strip is compressed. Without a pool, one thread
// compresses every strip.
void EncodePng(int32_t width, int32_t height, const WordRowSource& rows, const PngSink& sink,
               ThreadPool* pool = nullptr);
// The same, as one string.
std::string EncodePng(int32_t width, int32_t height, const WordRowSource& rows,
                      ThreadPool* pool = nullptr);

// A frame image, each word 0x00RRGGBB as red, green, blue.
std::string EncodePng(const FrameImage& image, ThreadPool* pool = nullptr);
void EncodePng(const FrameImage& image, const PngSink& sink, ThreadPool* pool = nullptr);

// A frame as it is shown, each row coloured as it is compressed: no image of
// the whole frame is made. Throws FloatFault as ColourPicture does.
std::string EncodePng(const FramePicture& picture, ThreadPool* pool = nullptr);
void EncodePng(const FramePicture& picture, const PngSink& sink, ThreadPool* pool = nullptr);

}  // namespace qm
