// The flood maps of a sequence kept in the cache folder beside its frames'
// copies, so that a re-Open of unchanged files reads them instead of making
// them again from every frame.
#pragma once

#include <memory>

#include "core/flood/flood_maps.h"
#include "core/store/frame_store.h"
#include "core/store/grid_cache.h"

namespace qm {

class ThreadPool;

// The maps of the store's frames: from the cache when every frame is settled
// and maps of exactly these frames are there, else made and then kept.
FloodMaps MapsThroughCache(FrameStore& store, const std::shared_ptr<GridCache>& cache,
                           const GridHeader& georef, float wetThreshold, ThreadPool* pool);

}  // namespace qm
