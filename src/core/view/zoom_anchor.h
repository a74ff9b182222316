// Keeping a point of the image in place while the zoom changes.
#pragma once

#include <cstdint>

namespace qm {

inline constexpr int32_t kMinZoom = 1;    // sixteenths: 6.25 %
inline constexpr int32_t kMaxZoom = 256;  // 1600 %

// `zoom` doubled `steps` times (halved for negative steps), within the limits.
int32_t SteppedZoom(int32_t zoom, int steps);

// The scroll offset after a zoom from `oldZoom` to `newZoom` sixteenths that
// keeps under the viewport pixel `anchor` the image point that was there:
// `imagePixel` is the image pixel under it before the zoom. Afterwards the
// anchor's pixel shows the same first cell when zooming in, and the block of
// cells that holds it when zooming out. The caller clamps the result to its
// range.
int64_t AnchoredScroll(int64_t imagePixel, int64_t anchor, int32_t oldZoom, int32_t newZoom);

}  // namespace qm
