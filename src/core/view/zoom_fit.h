// The zoom at which a whole picture fits a given room.
#pragma once

#include <cstdint>

namespace qm {

// The largest zoom level (a power of two from kMinZoom to kMaxZoom
// sixteenths) at which cols x rows cells, truncated to whole pixels as the
// view sizes them, fit within width x height pixels; kMinZoom when none does.
int32_t FitZoom(int64_t cols, int64_t rows, int64_t width, int64_t height);

// Whether `zoom` is one of the levels: a power of two from kMinZoom to kMaxZoom.
bool IsZoomLevel(int64_t zoom);

}  // namespace qm
