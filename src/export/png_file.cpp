#include "export/png_file.h"

#include <QFile>

#include "core/png/png_encoder.h"

namespace qm {

void WritePng(const FrameImage& image, const std::string& path, ThreadPool* pool) {
  const std::string bytes = EncodePng(image, pool);
  QFile file(QFile::decodeName(QByteArray::fromStdString(path)));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    throw PngWriteError(path + ": cannot write PNG: " + file.errorString().toStdString());
  }
  const bool written = file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                       static_cast<qint64>(bytes.size());
  file.close();
  if (!written || file.error() != QFileDevice::NoError) {
    throw PngWriteError(path + ": cannot write PNG: " + file.errorString().toStdString());
  }
}

}  // namespace qm
