#include "core/text/legend_text.h"

#include "core/text/status_text.h"

namespace qm {

std::string LegendValueText(float value) {
  return FormatFixed(value, 0, 2);
}

std::string LegendDescription(const LegendRanges& ranges) {
  std::string depth = ranges.HasDepth ? "Depth from " + LegendValueText(ranges.HMin) +
                                            " (blue) to " + LegendValueText(ranges.HMax) + " (red)."
                                      : std::string("No depths.");
  std::string terrain = ranges.HasTerrain
                            ? "Terrain from " + LegendValueText(ranges.ZMin) + " (black) to " +
                                  LegendValueText(ranges.ZMax) + " (white)."
                            : std::string("No terrain.");
  return depth + " " + terrain;
}

}  // namespace qm
