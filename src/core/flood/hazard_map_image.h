// The hazard maps as pictures: the largest speed and rating on the
// sequential ramp from 0 to their largest value, the worst class in its
// class colours; cells without a value show the terrain, as dry cells do.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/flood/hazard_maps.h"
#include "core/raster/frame_image.h"
#include "core/raster/value_range.h"
#include "core/render/colouring.h"
#include "core/render/frame_picture.h"
#include "core/text/legend_text.h"

namespace qm {

class ThreadPool;

// The range a map's ramp spans: 0 to its largest value (none: 0 to 0).
ValueRange HazardMapRange(const HazardMaps& maps, HazardMap map);

// `params` gives the terrain beneath.
FrameImage ColourHazardMap(const HazardMaps& maps, HazardMap map, HazardScheme scheme,
                           const RenderParams& params, ThreadPool* pool = nullptr);

// "max-speed", "max-hazard", "hazard-classes": the file names' stem.
const char* HazardMapFileStem(HazardMap map);

inline constexpr HazardMap kHazardMaps[] = {HazardMap::MaxSpeed, HazardMap::MaxRating,
                                            HazardMap::WorstClass};

// The frame list's entries after the flood maps: "Maximum speed", "Maximum
// hazard rating", "Worst hazard class (UK)" or "(ARR)".
std::string HazardMapEntryName(HazardMap map, HazardScheme scheme);
// Which hazard map entry `entry` of the list is, if it is one: they follow
// the `floodMaps` entries after the frames, in the order of kHazardMaps.
std::optional<HazardMap> HazardMapAtEntry(int32_t entry, int32_t frameCount, int32_t floodMaps);

// The legend while `map` is shown: its ramp over HazardMapRange, or its
// scheme's classes in words; the terrain of `ranges` stays.
LegendRanges HazardMapLegend(const HazardMaps& maps, HazardMap map, HazardScheme scheme,
                             LegendRanges ranges);

// "Max V:   1.234 m/s", "Max HR:   2.000", "Worst: Significant" (its name);
// "no data" in place of a value where the cell was never wet with a speed.
std::string HazardMapValueText(HazardMap map, HazardScheme scheme, float value);

// The map as the view shows it: its cells and its colours, the terrain of
// `params` beneath.
FramePicture HazardMapPicture(const HazardMaps& maps, HazardMap map, HazardScheme scheme,
                              std::shared_ptr<const Grid> dem, RenderParams params,
                              ThreadPool* pool = nullptr);

}  // namespace qm
