#include "core/text/legend_text.h"

#include "core/text/status_text.h"

namespace qm {

std::string LegendValueText(float value) {
  return FormatFixed(value, 0, 2);
}

const char* LegendBarTitle(LegendBar bar) {
  switch (bar) {
    case LegendBar::Depth:
      return "Depth";
    case LegendBar::Arrival:
      return "Arrival (frame)";
    case LegendBar::Duration:
      return "Duration (frames)";
    case LegendBar::MaxSpeed:
      return "Maximum speed (m/s)";
    case LegendBar::MaxRating:
      return "Maximum hazard rating";
    case LegendBar::Classes:
      break;
  }
  return "Worst hazard class";
}

bool CountsFramesBar(LegendBar bar) {
  return bar == LegendBar::Arrival || bar == LegendBar::Duration;
}

const char* LegendTitle(const LegendRanges& ranges) {
  if (!ranges.Title.empty()) return ranges.Title.c_str();
  if (ranges.TimeTicks.empty() || !CountsFramesBar(ranges.Bar)) return LegendBarTitle(ranges.Bar);
  return ranges.Bar == LegendBar::Arrival ? "Arrival (time)" : "Duration (time)";
}

namespace {

std::string Whole(float value) {
  return FormatFixed(value, 0, 0);
}

std::string ClassesDescription(const LegendRanges& ranges) {
  // Appended piece by piece: GCC 12 takes a chain of + here for an overflow.
  std::string text = LegendBarTitle(ranges.Bar);
  text.append(": ");
  for (std::size_t i = 0; i < ranges.Classes.size(); ++i) {
    if (i > 0) text.append(", ");
    text.append(ranges.Classes[i].Name);
  }
  text.push_back('.');
  return text;
}

std::string BarDescription(const LegendRanges& ranges) {
  if (ranges.Bar == LegendBar::Classes) return ClassesDescription(ranges);
  if (!ranges.HasDepth) return "No depths.";
  switch (ranges.Bar) {
    case LegendBar::Depth:
      break;
    case LegendBar::Arrival:
      return "Arrival from frame " + Whole(ranges.HMin) + " (violet) to frame " +
             Whole(ranges.HMax) + " (yellow).";
    case LegendBar::Duration:
      return "Wet for " + Whole(ranges.HMin) + " (violet) to " + Whole(ranges.HMax) +
             " frames (yellow).";
    case LegendBar::MaxSpeed:
      return "Maximum speed from " + LegendValueText(ranges.HMin) + " (violet) to " +
             LegendValueText(ranges.HMax) + " m/s (yellow).";
    case LegendBar::MaxRating:
      return "Maximum hazard rating from " + LegendValueText(ranges.HMin) + " (violet) to " +
             LegendValueText(ranges.HMax) + " (yellow).";
    case LegendBar::Classes:
      break;
  }
  return std::string(LegendTitle(ranges)) + " from " + LegendValueText(ranges.HMin) +
         " (blue) to " + LegendValueText(ranges.HMax) + " (red).";
}

}  // namespace

std::string LegendDescription(const LegendRanges& ranges) {
  std::string depth = BarDescription(ranges);
  std::string terrain = ranges.HasTerrain
                            ? "Terrain from " + LegendValueText(ranges.ZMin) + " (black) to " +
                                  LegendValueText(ranges.ZMax) + " (white)."
                            : std::string("No terrain.");
  std::string text = depth + " " + terrain;
  if (ranges.ArrowPixels > 0.0)
    text += " An arrow " + FormatFixed(ranges.ArrowPixels, 0, 0) + " pixels long is " +
            kScaleArrowText + ".";
  return text;
}

}  // namespace qm
