#include "export/png_file.h"

#include <QFile>
#include <QImage>
#include <QImageWriter>

namespace qm {

void WritePng(const FrameImage& image, const std::string& path) {
  // Borrow the words as 0xffRRGGBB (the top byte is not read), then drop to
  // three bytes per pixel so that the file holds no alpha channel.
  const QImage words(reinterpret_cast<const uchar*>(image.Words()), image.Width(), image.Height(),
                     static_cast<qsizetype>(image.Width()) * 4, QImage::Format_RGB32);
  const QImage rgb = words.convertToFormat(QImage::Format_RGB888);
  if (rgb.isNull() && image.PixelCount() > 0) {
    throw PngWriteError(path + ": cannot write PNG: out of memory");
  }
  // Opened here rather than by the writer, whose own message for a missing
  // folder is only "Unknown error".
  QFile file(QFile::decodeName(QByteArray::fromStdString(path)));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    throw PngWriteError(path + ": cannot write PNG: " + file.errorString().toStdString());
  }
  QImageWriter writer(&file, "png");
  const bool written = writer.write(rgb);
  file.close();
  if (!written || file.error() != QFileDevice::NoError) {
    const QString why = written ? file.errorString() : writer.errorString();
    throw PngWriteError(path + ": cannot write PNG: " + why.toStdString());
  }
}

}  // namespace qm
