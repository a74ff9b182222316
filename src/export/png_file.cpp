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
  QImageWriter writer(QFile::decodeName(QByteArray::fromStdString(path)), "png");
  if (!writer.write(rgb)) {
    throw PngWriteError(path + ": cannot write PNG: " + writer.errorString().toStdString());
  }
}

}  // namespace qm
