#include "core/flood/hazard_map_image.h"

#include <algorithm>
#include <cmath>

#include "core/hazard/hazard_colours.h"
#include "core/render/sequential_ramp.h"
#include "core/text/number_format.h"

namespace qm {
namespace {

const Grid& GridOf(const HazardMaps& maps, HazardMap map, HazardScheme scheme) {
  switch (map) {
    case HazardMap::MaxSpeed:
      return maps.maxSpeed;
    case HazardMap::MaxRating:
      return maps.maxRating;
    case HazardMap::WorstClass:
      break;
  }
  return maps.WorstClass(scheme);
}

}  // namespace

ValueRange HazardMapRange(const HazardMaps& maps, HazardMap map) {
  const Grid& grid = GridOf(maps, map, HazardScheme::Uk);
  float top = 0.0f;
  for (std::size_t i = 0; i < grid.CellCount(); ++i)
    if (std::isfinite(grid.Data()[i])) top = std::max(top, grid.Data()[i]);
  return {0.0f, top};
}

FrameImage ColourHazardMap(const HazardMaps& maps, HazardMap map, HazardScheme scheme,
                           const RenderParams& params, ThreadPool* pool) {
  const Grid& grid = GridOf(maps, map, scheme);
  FrameImage image(grid.Cols(), grid.Rows());
  RenderFrame(image, nullptr, params, pool);  // the terrain beneath
  const float* cells = grid.Data();
  uint32_t* out = image.Words();
  if (map == HazardMap::WorstClass) {
    for (std::size_t i = 0; i < grid.CellCount(); ++i)
      if (std::isfinite(cells[i])) out[i] = HazardClassColour(scheme, static_cast<int>(cells[i]));
    return image;
  }
  const ValueRange range = HazardMapRange(maps, map);
  for (std::size_t i = 0; i < grid.CellCount(); ++i)
    if (std::isfinite(cells[i]))
      out[i] = SequentialColour(static_cast<uint32_t>(ColourIndex(cells[i], range.Min, range.Max)));
  return image;
}

const char* HazardMapFileStem(HazardMap map) {
  switch (map) {
    case HazardMap::MaxSpeed:
      return "max-speed";
    case HazardMap::MaxRating:
      return "max-hazard";
    case HazardMap::WorstClass:
      break;
  }
  return "hazard-classes";
}

std::string HazardMapEntryName(HazardMap map, HazardScheme scheme) {
  switch (map) {
    case HazardMap::MaxSpeed:
      return "Maximum speed";
    case HazardMap::MaxRating:
      return "Maximum hazard rating";
    case HazardMap::WorstClass:
      break;
  }
  return scheme == HazardScheme::Uk ? "Worst hazard class (UK)" : "Worst hazard class (ARR)";
}

std::optional<HazardMap> HazardMapAtEntry(int32_t entry, int32_t frameCount, int32_t floodMaps) {
  const int64_t index = int64_t{entry} - frameCount - floodMaps;
  if (frameCount < 1 || index < 0 || index >= static_cast<int64_t>(std::size(kHazardMaps)))
    return std::nullopt;
  return kHazardMaps[index];
}

LegendRanges HazardMapLegend(const HazardMaps& maps, HazardMap map, HazardScheme scheme,
                             LegendRanges ranges) {
  ranges.TimeTicks.clear();
  ranges.Title.clear();
  if (map == HazardMap::WorstClass) {
    ranges.Bar = LegendBar::Classes;
    ranges.Classes.clear();
    for (int c = 1; c <= HazardClassCount(scheme); ++c)
      ranges.Classes.push_back(
          {std::string(HazardClassName(scheme, c)), HazardClassColour(scheme, c)});
    return ranges;
  }
  const ValueRange range = HazardMapRange(maps, map);
  ranges.Bar = map == HazardMap::MaxSpeed ? LegendBar::MaxSpeed : LegendBar::MaxRating;
  ranges.HasDepth = true;
  ranges.HMin = range.Min;
  ranges.HMax = range.Max;
  return ranges;
}

std::string HazardMapValueText(HazardMap map, HazardScheme scheme, float value) {
  // Appended piece by piece: GCC 12 at -O3 warns falsely of a literal + a temporary.
  std::string text = map == HazardMap::MaxSpeed    ? "Max V: "
                     : map == HazardMap::MaxRating ? "Max HR: "
                                                   : "Worst: ";
  if (!std::isfinite(value)) return text.append("no data");
  if (map == HazardMap::WorstClass)
    return text.append(HazardClassName(scheme, static_cast<int>(value)));
  text.append(FormatFixed(value, 7, 3));
  if (map == HazardMap::MaxSpeed) text.append(" m/s");
  return text;
}

FramePicture HazardMapPicture(const HazardMaps& maps, HazardMap map, HazardScheme scheme,
                              std::shared_ptr<const Grid> dem, RenderParams params,
                              ThreadPool* pool) {
  const Grid& grid = GridOf(maps, map, scheme);
  auto cells = std::make_shared<Grid>(grid.Cols(), grid.Rows());
  std::copy_n(grid.Data(), grid.CellCount(), cells->Data());
  params.Dem = dem.get();
  auto words = std::make_shared<FrameImage>(ColourHazardMap(maps, map, scheme, params, pool));
  return FramePicture(cells, std::move(dem), params, std::move(words));
}

}  // namespace qm
