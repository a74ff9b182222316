#include "export/png_file.h"

#include <cstring>
#include <functional>

#include "core/platform/platform.h"
#include "core/png/png_encoder.h"

namespace qm {

namespace {

// The file under a hidden name, renamed once whole; `encode` hands its bytes
// to the sink it is given. A link at `path` is replaced, never written
// through: in a shared folder it may point at any of the user's files.
void WriteWhole(const std::function<void(const PngSink&)>& encode, const std::string& path) {
  WholeFile file(path);
  const auto fail = [&](int error) {
    return PngWriteError(path + ": cannot write PNG: " + std::strerror(error));
  };
  if (const int error = file.Open(); error != 0) throw fail(error);
  int error = 0;
  encode([&](const void* data, std::size_t n) {
    if (error == 0) error = file.Write(static_cast<const char*>(data), n);
  });
  if (error != 0) throw fail(error);
  if ((error = file.Commit()) != 0) throw fail(error);
}

}  // namespace

uint64_t PngWriteBytes(uint64_t pixels) {
  // The cells and the image (four bytes a pixel each), the PNG's bytes (at
  // most three a pixel, as stored blocks) and the encoder's strips, a quarter
  // more as margin, and room for the compressor's own buffers.
  constexpr uint64_t kPerPixel = 4 + 4 + 3 + 1;
  constexpr uint64_t kEncoderBytes = uint64_t{16} << 20;
  const uint64_t bytes =
      pixels > UINT64_MAX / (2 * kPerPixel) ? UINT64_MAX / 2 : pixels * kPerPixel;
  return bytes + bytes / 4 + kEncoderBytes;
}

void WritePng(const FrameImage& image, const std::string& path, ThreadPool* pool) {
  WriteWhole([&](const PngSink& sink) { EncodePng(image, sink, pool); }, path);
}

void WritePng(const FramePicture& picture, const std::string& path, ThreadPool* pool) {
  WriteWhole([&](const PngSink& sink) { EncodePng(picture, sink, pool); }, path);
}

}  // namespace qm
