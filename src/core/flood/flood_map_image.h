// The flood maps as pictures and as list entries of the viewer.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "core/flood/flood_maps.h"
#include "core/raster/frame_image.h"
#include "core/raster/value_range.h"
#include "core/render/colouring.h"
#include "core/render/frame_picture.h"
#include "core/text/legend_text.h"
#include "core/time/time_axis.h"

namespace qm {

class ThreadPool;

// The texts of the frame list's entries after the frames.
const char* FloodMapEntryName(FloodMap map);
// Which map entry `entry` of the frame list is, if it is one: the maps follow
// the frames in the order of kFloodMaps.
std::optional<FloodMap> FloodMapAtEntry(int32_t entry, int32_t frameCount);
int32_t EntryOfFloodMap(FloodMap map, int32_t frameCount);

// Whether a map uses the sequential ramp (it counts frames) rather than the
// water ramp.
bool CountsFrames(FloodMap map);
// The sequential ramp's range for a map that counts frames: arrival from
// frame 1 to the last, duration from 1 frame to all of them.
ValueRange CountRange(FloodMap map, int32_t frameCount);

// The legend while `map` is shown over the sequence's `ranges`: the depth
// bar for the maximum depth, the sequential bar over CountRange otherwise.
// With the frames' `times`, the ticks of a counting map's bar say their
// model time (see CountTimeText) where every tick has one.
LegendRanges FloodMapLegend(FloodMap map, int32_t frameCount, LegendRanges ranges,
                            const TimeAxis& times = {});

// The maximum depth on the sequence's water ramp (params' H range); arrival
// and duration on the sequential ramp over CountRange. Cells without a value
// (and, for the duration, never wet) show the terrain of `params`, as dry
// cells do. Throws FloatFault as RenderFrame does.
FrameImage ColourFloodMap(const FloodMaps& maps, FloodMap map, const RenderParams& params,
                          ThreadPool* pool = nullptr);

// The map as the view shows it, holding its own copy of the cells: the
// maximum depth coloured as a frame is, the others coloured here.
FramePicture FloodMapPicture(const FloodMaps& maps, FloodMap map, std::shared_ptr<const Grid> dem,
                             RenderParams params, ThreadPool* pool = nullptr);

}  // namespace qm
