// Colouring every frame of a sequence into new images, across the pool, so
// that the images already shown stay intact until all new ones are done.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/raster/frame_image.h"
#include "core/raster/grid.h"
#include "core/render/colouring.h"
#include "core/sequence/load_command.h"

namespace qm {

class ThreadPool;

// One new image per grid, of the grid's size. A fault becomes a LoadError
// prefixed with nameOf(i) of the lowest-numbered faulting frame.
std::vector<FrameImage> ColourFrames(const std::vector<const Grid*>& grids,
                                     const RenderParams& params,
                                     const std::function<std::string(std::size_t)>& nameOf,
                                     ThreadPool* pool, LoadProgress* progress);

}  // namespace qm
