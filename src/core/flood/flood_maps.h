// Maps made from all frames of a run: the largest depth, the frame in which
// the water arrives, and for how many frames it stays.
#pragma once

#include <cstdint>

#include "core/raster/grid.h"
#include "core/raster/grid_file.h"

namespace qm {

class FrameCells;
class ThreadPool;

enum class FloodMap { MaxDepth, Arrival, Duration };
inline constexpr FloodMap kFloodMaps[] = {FloodMap::MaxDepth, FloodMap::Arrival,
                                          FloodMap::Duration};

// Cells without a value hold NaN.
struct FloodMaps {
  Grid maxDepth;  // the largest H with data; none where no frame has data
  Grid arrival;   // the first wet frame's number, from 1; none where never wet
  Grid duration;  // the number of wet frames; none where no frame has data
  int32_t frameCount = 0;
  GridHeader georef;  // the frames' size and georeference (no NODATA)

  const Grid& Of(FloodMap map) const;
};

// A cell is wet in a frame when it has data there (see no_data.h) and its H
// is above `wetThreshold`. The frames have the size of `georef`.
FloodMaps ComputeFloodMaps(const FrameCells& frames, const GridHeader& georef, float wetThreshold,
                           ThreadPool* pool = nullptr);

}  // namespace qm
