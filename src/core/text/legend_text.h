// What the legend says in words, for screen readers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/text/legend_ticks.h"

namespace qm {

// What the legend's bar shows: depths on the water ramp; a flood map that
// counts frames, or the largest speed or hazard rating, on the sequential
// ramp (HMin and HMax then hold its range); or the classes of a class map.
enum class LegendBar { Depth, Arrival, Duration, MaxSpeed, MaxRating, Classes };

// "Depth", "Arrival (frame)", "Duration (frames)", "Maximum speed (m/s)",
// "Maximum hazard rating", "Worst hazard class": the bar's title.
const char* LegendBarTitle(LegendBar bar);

// Whether the bar counts frames: its ticks are whole frames.
bool CountsFramesBar(LegendBar bar);

// One class of a class map: its name and its colour word 0x00RRGGBB.
struct LegendClass {
  std::string Name;
  uint32_t Colour = 0;
};

// The ranges the legend shows, each present or not.
struct LegendRanges {
  LegendBar Bar = LegendBar::Depth;
  std::string Title;  // the bar's title when not LegendBarTitle(Bar): "Speed (m/s)"
  bool HasDepth = false;
  float HMin = 0.0f;
  float HMax = 0.0f;
  bool HasTerrain = false;
  float ZMin = 0.0f;
  float ZMax = 0.0f;
  // A counting bar's ticks in model time, at whole frames, where the frames
  // have one; none to number the frames.
  std::vector<LegendTick> TimeTicks;
  // A class map's classes, the least severe first, in place of a bar.
  std::vector<LegendClass> Classes;
  // How long an arrow of 1 m/s is on the picture, in pixels; 0 while no
  // arrows are drawn, and then the legend has no scale arrow.
  double ArrowPixels = 0.0;
};

// Title when given; else LegendBarTitle, or "Arrival (time)" and
// "Duration (time)" for a bar whose ticks are times. Lives as `ranges` does.
const char* LegendTitle(const LegendRanges& ranges);

// "Depth from 0.00 (blue) to 2.50 (red). Terrain from 101.25 (black) to
// 245.50 (white)." with "No depths." or "No terrain." for a missing range,
// and " An arrow 12 pixels long is 1 m/s." while arrows are drawn.
std::string LegendDescription(const LegendRanges& ranges);

// "%.2f" with "." as decimal point: the legend's range ends.
std::string LegendValueText(float value);

// "1 m/s": the text beside the scale arrow.
inline constexpr const char* kScaleArrowText = "1 m/s";

}  // namespace qm
