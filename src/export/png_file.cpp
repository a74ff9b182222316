#include "export/png_file.h"

#include <QFile>
#include <filesystem>
#include <functional>
#include <system_error>

#include "core/platform/platform.h"
#include "core/png/png_encoder.h"

namespace qm {

namespace {

namespace fs = std::filesystem;

// Beside the final file, so the rename stays within one file system; the
// process id keeps two exports into one folder apart.
std::string TemporaryPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t at = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, at) + "." + path.substr(at) + ".part-" + std::to_string(ProcessId());
}

// A link is written through, as an open would: the file it names is replaced.
std::string WrittenPath(const std::string& path) {
  std::error_code ec;
  if (!fs::is_symlink(path, ec)) return path;
  const fs::path link = fs::read_symlink(path, ec);
  return (link.is_absolute() ? link : fs::path(path).parent_path() / link).string();
}

// The file under a temporary name, renamed once whole; `encode` hands its
// bytes to the sink it is given.
void WriteWhole(const std::function<void(const PngSink&)>& encode, const std::string& path) {
  const std::string target = WrittenPath(path);
  const std::string temporary = TemporaryPath(target);
  QFile file(QFile::decodeName(QByteArray::fromStdString(temporary)));
  const auto fail = [&] {
    return PngWriteError(path + ": cannot write PNG: " + file.errorString().toStdString());
  };
  try {
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw fail();
    bool written = true;
    encode([&](const void* data, std::size_t n) {
      written = written && file.write(static_cast<const char*>(data), static_cast<qint64>(n)) ==
                               static_cast<qint64>(n);
    });
    file.close();
    if (!written || file.error() != QFileDevice::NoError) throw fail();
    std::error_code ec;
    fs::rename(temporary, target, ec);
    if (ec) throw PngWriteError(path + ": cannot write PNG: " + ec.message());
  } catch (...) {
    file.close();
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw;
  }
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
