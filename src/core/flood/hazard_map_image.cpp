#include "core/flood/hazard_map_image.h"

#include <algorithm>
#include <cmath>

#include "core/hazard/hazard_colours.h"
#include "core/render/sequential_ramp.h"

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

}  // namespace qm
