// The hazard maps as pictures: the largest speed and rating on the
// sequential ramp from 0 to their largest value, the worst class in its
// class colours; cells without a value show the terrain, as dry cells do.
#pragma once

#include "core/flood/hazard_maps.h"
#include "core/raster/frame_image.h"
#include "core/raster/value_range.h"
#include "core/render/colouring.h"

namespace qm {

class ThreadPool;

// The range a map's ramp spans: 0 to its largest value (none: 0 to 0).
ValueRange HazardMapRange(const HazardMaps& maps, HazardMap map);

// `params` gives the terrain beneath.
FrameImage ColourHazardMap(const HazardMaps& maps, HazardMap map, HazardScheme scheme,
                           const RenderParams& params, ThreadPool* pool = nullptr);

// "max-speed", "max-hazard", "hazard-classes": the file names' stem.
const char* HazardMapFileStem(HazardMap map);

}  // namespace qm
