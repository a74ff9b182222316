// A run's depths as the comparisons take them: NaN wherever a cell has no
// data, whatever its file's NODATA.
#pragma once

#include <cstdint>

#include "core/raster/grid.h"
#include "core/sequence/workspace.h"

namespace qm {

// Frame k of the run open in `run` (throws LoadError as PictureOf does).
Grid FrameDepths(const Workspace& run, int32_t k);

}  // namespace qm
