#include "core/view/zoom_fit.h"

#include "core/view/zoom_anchor.h"

namespace qm {

int32_t FitZoom(int64_t cols, int64_t rows, int64_t width, int64_t height) {
  int32_t zoom = kMaxZoom;
  while (zoom > kMinZoom && (cols * zoom / 16 > width || rows * zoom / 16 > height)) zoom /= 2;
  return zoom;
}

bool IsZoomLevel(int64_t zoom) {
  return zoom >= kMinZoom && zoom <= kMaxZoom && (zoom & (zoom - 1)) == 0;
}

}  // namespace qm
