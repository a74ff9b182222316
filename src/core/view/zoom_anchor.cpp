#include "core/view/zoom_anchor.h"

namespace qm {

namespace {

// Floor division: the image can lie left of or above the viewport's origin.
int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

int32_t SteppedZoom(int32_t zoom, int steps) {
  for (; steps > 0 && zoom < kMaxZoom; --steps) zoom *= 2;
  for (; steps < 0 && zoom > kMinZoom; ++steps) zoom /= 2;
  return zoom < kMinZoom ? kMinZoom : zoom > kMaxZoom ? kMaxZoom : zoom;
}

// The pixel's first cell, the one the readout names, keeps its top-left
// corner under the anchor's pixel.
int64_t AnchoredScroll(int64_t imagePixel, int64_t anchor, int32_t oldZoom, int32_t newZoom) {
  const int64_t newPixel = FloorDiv(imagePixel * newZoom, oldZoom);
  return newPixel - anchor;
}

}  // namespace qm
