#include "export/png_file.h"

#include <unistd.h>

#include <QFile>
#include <filesystem>
#include <system_error>

#include "core/png/png_encoder.h"

namespace qm {

namespace {

namespace fs = std::filesystem;

// Beside the final file, so the rename stays within one file system; the
// process id keeps two exports into one folder apart.
std::string TemporaryPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t at = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, at) + "." + path.substr(at) + ".part-" + std::to_string(::getpid());
}

// A link is written through, as an open would: the file it names is replaced.
std::string WrittenPath(const std::string& path) {
  std::error_code ec;
  if (!fs::is_symlink(path, ec)) return path;
  const fs::path link = fs::read_symlink(path, ec);
  return (link.is_absolute() ? link : fs::path(path).parent_path() / link).string();
}

void WriteBytes(const std::string& bytes, const std::string& path, const std::string& shownAs) {
  QFile file(QFile::decodeName(QByteArray::fromStdString(path)));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    throw PngWriteError(shownAs + ": cannot write PNG: " + file.errorString().toStdString());
  }
  const bool written = file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                       static_cast<qint64>(bytes.size());
  file.close();
  if (!written || file.error() != QFileDevice::NoError) {
    throw PngWriteError(shownAs + ": cannot write PNG: " + file.errorString().toStdString());
  }
}

// The bytes go under a temporary name first, renamed once whole.
void WriteWhole(const std::string& bytes, const std::string& path) {
  const std::string target = WrittenPath(path);
  const std::string temporary = TemporaryPath(target);
  try {
    WriteBytes(bytes, temporary, path);
    std::error_code ec;
    fs::rename(temporary, target, ec);
    if (ec) throw PngWriteError(path + ": cannot write PNG: " + ec.message());
  } catch (...) {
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
  WriteWhole(EncodePng(image, pool), path);
}

void WritePng(const FramePicture& picture, const std::string& path, ThreadPool* pool) {
  WriteWhole(EncodePng(picture, pool), path);
}

}  // namespace qm
