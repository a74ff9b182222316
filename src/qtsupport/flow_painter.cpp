#include "qtsupport/flow_painter.h"

namespace qm {

PixelWords PixelsOf(QImage& image) {
  return {reinterpret_cast<uint32_t*>(image.bits()), image.width(), image.height(),
          static_cast<std::ptrdiff_t>(image.bytesPerLine() / 4)};
}

}  // namespace qm
