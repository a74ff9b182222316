// A plot's x axis in model time: each frame's place in one unit that suits
// the run's length, and the axis title that names the unit.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/time/time_axis.h"

namespace qm {

struct TimeScale {
  std::vector<double> x;  // one per frame
  std::string title;      // "time (h)", "h since 2024-05-01 06:00"
};

// None unless every frame has a time of one kind (elapsed or date): a plot
// cannot place a frame without one, and then counts frames instead. Dates
// are counted from the first frame's.
std::optional<TimeScale> PlotTimeScale(const TimeAxis& times);

// One axis for the plots of several runs: every run's frames in one unit
// from one origin (the first run's first date), one scale per run with the
// one title. None unless every frame of every run has a time of one kind.
std::optional<std::vector<TimeScale>> SharedTimeScale(std::span<const TimeAxis> runs);

}  // namespace qm
