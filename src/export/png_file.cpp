#include "export/png_file.h"

#include <unistd.h>

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <filesystem>
#include <system_error>

namespace qm {

namespace {

// Beside the final file, so the rename stays within one file system; the
// process id keeps two exports into one folder apart.
std::string TemporaryPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t at = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, at) + "." + path.substr(at) + ".part-" + std::to_string(::getpid());
}

void WriteWhole(const QImage& rgb, const std::string& path, const std::string& shownAs) {
  // Opened here rather than by the writer, whose own message for a missing
  // folder is only "Unknown error".
  QFile file(QFile::decodeName(QByteArray::fromStdString(path)));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    throw PngWriteError(shownAs + ": cannot write PNG: " + file.errorString().toStdString());
  }
  QImageWriter writer(&file, "png");
  const bool written = writer.write(rgb);
  file.close();
  if (!written || file.error() != QFileDevice::NoError) {
    const QString why = written ? file.errorString() : writer.errorString();
    throw PngWriteError(shownAs + ": cannot write PNG: " + why.toStdString());
  }
}

}  // namespace

uint64_t PngWriteBytes(uint64_t pixels) {
  constexpr uint64_t kEncoderBytes = uint64_t{8} << 20;  // zlib's window and rows, and then some
  return pixels * 3 + kEncoderBytes;
}

void WritePng(const FrameImage& image, const std::string& path) {
  // Borrow the words as 0xffRRGGBB (the top byte is not read), then drop to
  // three bytes per pixel so that the file holds no alpha channel.
  const QImage words(reinterpret_cast<const uchar*>(image.Words()), image.Width(), image.Height(),
                     static_cast<qsizetype>(image.Width()) * 4, QImage::Format_RGB32);
  const QImage rgb = words.convertToFormat(QImage::Format_RGB888);
  if (rgb.isNull() && image.PixelCount() > 0) {
    throw PngWriteError(path + ": cannot write PNG: out of memory");
  }
  // A link is written through, as an open would: the file it names is replaced.
  std::error_code ec;
  std::string target = path;
  if (std::filesystem::is_symlink(path, ec)) {
    const std::filesystem::path link = std::filesystem::read_symlink(path, ec);
    target =
        (link.is_absolute() ? link : std::filesystem::path(path).parent_path() / link).string();
  }
  const std::string temporary = TemporaryPath(target);
  try {
    WriteWhole(rgb, temporary, path);
    std::filesystem::rename(temporary, target, ec);
    if (ec) throw PngWriteError(path + ": cannot write PNG: " + ec.message());
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    throw;
  }
}

}  // namespace qm
