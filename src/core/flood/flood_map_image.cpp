#include "core/flood/flood_map_image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/flood/flood_map_readout.h"
#include "core/render/sequential_ramp.h"
#include "core/text/legend_ticks.h"

namespace qm {

const char* FloodMapEntryName(FloodMap map) {
  switch (map) {
    case FloodMap::MaxDepth:
      return "Maximum depth";
    case FloodMap::Arrival:
      return "Arrival (frame)";
    case FloodMap::Duration:
      break;
  }
  return "Duration (frames)";
}

std::optional<FloodMap> FloodMapAtEntry(int32_t entry, int32_t frameCount) {
  const int64_t index = int64_t{entry} - frameCount;
  if (frameCount < 1 || index < 0 || index >= static_cast<int64_t>(std::size(kFloodMaps)))
    return std::nullopt;
  return kFloodMaps[index];
}

int32_t EntryOfFloodMap(FloodMap map, int32_t frameCount) {
  return frameCount + static_cast<int32_t>(map);
}

bool CountsFrames(FloodMap map) {
  return map != FloodMap::MaxDepth;
}

ValueRange CountRange(FloodMap, int32_t frameCount) {
  // Arrival holds frame numbers and duration counts of frames: both 1 to n.
  return {1.0f, static_cast<float>(frameCount)};
}

LegendRanges FloodMapLegend(FloodMap map, int32_t frameCount, LegendRanges ranges,
                            const TimeAxis& times) {
  if (!CountsFrames(map) || frameCount < 1) return ranges;
  const ValueRange range = CountRange(map, frameCount);
  ranges.Bar = map == FloodMap::Arrival ? LegendBar::Arrival : LegendBar::Duration;
  ranges.HasDepth = true;
  ranges.HMin = range.Min;
  ranges.HMax = range.Max;
  ranges.TimeTicks.clear();
  for (LegendTick tick : LegendTicks(range.Min, range.Max)) {
    if (tick.Value != std::floor(tick.Value)) continue;  // whole frames only
    tick.Text = CountTimeText(map, static_cast<float>(tick.Value), times);
    if (tick.Text.empty()) {  // a tick without a time: the bar counts frames
      ranges.TimeTicks.clear();
      break;
    }
    ranges.TimeTicks.push_back(std::move(tick));
  }
  return ranges;
}

FrameImage ColourFloodMap(const FloodMaps& maps, FloodMap map, const RenderParams& params,
                          ThreadPool* pool) {
  const Grid& grid = maps.Of(map);
  FrameImage image(grid.Cols(), grid.Rows());
  if (!CountsFrames(map)) {
    RenderFrame(image, &grid, params, pool);
    return image;
  }
  RenderFrame(image, nullptr, params, pool);  // the terrain beneath
  // The values are whole frame counts inside the range: one word for each.
  const ValueRange range = CountRange(map, maps.frameCount);
  std::vector<uint32_t> words(static_cast<std::size_t>(maps.frameCount));
  for (std::size_t i = 0; i < words.size(); ++i) {
    const float v = range.Min + static_cast<float>(i);
    words[i] = SequentialColour(static_cast<uint32_t>(ColourIndex(v, range.Min, range.Max)));
  }
  const float* cells = grid.Data();
  uint32_t* out = image.Words();
  for (std::size_t i = 0; i < grid.CellCount(); ++i) {
    const float v = cells[i];
    if (v >= range.Min && v <= range.Max) out[i] = words[static_cast<std::size_t>(v - range.Min)];
  }
  return image;
}

FramePicture FloodMapPicture(const FloodMaps& maps, FloodMap map, std::shared_ptr<const Grid> dem,
                             RenderParams params, ThreadPool* pool) {
  const Grid& grid = maps.Of(map);
  auto cells = std::make_shared<Grid>(grid.Cols(), grid.Rows());
  std::copy_n(grid.Data(), grid.CellCount(), cells->Data());
  params.Dem = dem.get();
  std::shared_ptr<const FrameImage> words;
  if (CountsFrames(map))
    words = std::make_shared<FrameImage>(ColourFloodMap(maps, map, params, pool));
  return FramePicture(cells, std::move(dem), params, std::move(words));
}

}  // namespace qm
