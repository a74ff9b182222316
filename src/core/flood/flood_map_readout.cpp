#include "core/flood/flood_map_readout.h"

#include <cmath>

namespace qm {

std::string FloodMapValueText(FloodMap map, float value) {
  switch (map) {
    case FloodMap::MaxDepth:
      return std::isnan(value) ? "Max H: no data" : "Max H: " + FormatFixed(value, 7, 3);
    case FloodMap::Arrival:
      return std::isnan(value) ? "Arrival: never"
                               : "Arrival: " + FormatInt(static_cast<int64_t>(value), 4);
    case FloodMap::Duration:
      break;
  }
  return std::isnan(value) ? "Wet for: no data"
                           : "Wet for: " + FormatInt(static_cast<int64_t>(value), 4);
}

Readout FloodMapReadout(ReadoutInput in, const FloodMaps& maps, FloodMap map, int32_t x,
                        int32_t y) {
  in.H = nullptr;
  Readout out = PointerReadout(in, x, y);
  const Grid& grid = maps.Of(map);
  if (grid.Covers(out.Row, out.Col))
    out.Value = FloodMapValueText(map, grid.At(out.Row, out.Col)) + out.Value;
  return out;
}

}  // namespace qm
