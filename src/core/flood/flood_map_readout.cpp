#include "core/flood/flood_map_readout.h"

#include <cmath>

namespace qm {

std::string CountTimeText(FloodMap map, float value, const TimeAxis& times) {
  if (!(value >= 0) || value != std::floor(value) || value > static_cast<float>(times.Count()))
    return "";
  const auto frames = static_cast<int32_t>(value);
  if (map == FloodMap::Arrival)
    return frames >= 1 && times.Complete() ? times.Text(frames - 1) : "";
  if (map != FloodMap::Duration) return "";
  const std::optional<double> step = times.EvenStep();
  return step ? ElapsedText(frames * *step) : "";
}

std::string FloodMapValueText(FloodMap map, float value, const TimeAxis& times) {
  const std::string time = CountTimeText(map, value, times);
  const auto count = [&] {
    return time.empty() ? FormatInt(static_cast<int64_t>(value), 4) : time;
  };
  switch (map) {
    case FloodMap::MaxDepth:
      return std::isnan(value) ? "Max H: no data" : "Max H: " + FormatFixed(value, 7, 3);
    case FloodMap::Arrival:
      return std::isnan(value) ? "Arrival: never" : "Arrival: " + count();
    case FloodMap::Duration:
      break;
  }
  return std::isnan(value) ? "Wet for: no data" : "Wet for: " + count();
}

Readout FloodMapReadout(ReadoutInput in, const FloodMaps& maps, FloodMap map, int32_t x, int32_t y,
                        const TimeAxis& times) {
  in.H = nullptr;
  Readout out = PointerReadout(in, x, y);
  const Grid& grid = maps.Of(map);
  if (grid.Covers(out.Row, out.Col))
    out.Value = FloodMapValueText(map, grid.At(out.Row, out.Col), times) + out.Value;
  return out;
}

}  // namespace qm
