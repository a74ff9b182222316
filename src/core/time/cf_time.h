// Model time from a CF time coordinate: its units ("hours since 2020-01-01")
// and a step's value give the time since the model's start, or a date where
// the units have a reference date on the standard calendar.
#pragma once

#include <optional>
#include <string>

#include "core/time/model_time.h"

namespace qm {

// Seconds in one unit of a CF units text ("seconds", "min", "hours since
// ...", "days since ..."), or none when it names no time unit.
std::optional<double> CfUnitSeconds(const std::string& units);

// The time of `value` on an axis of `units` and `calendar`: a date when the
// units have a reference date and the calendar is the standard one (a 360-day
// or no-leap calendar's dates are not ours to draw), else the elapsed time.
// None when the units name no time unit.
std::optional<ModelTime> CfTime(double value, const std::string& units,
                                const std::string& calendar);

}  // namespace qm
