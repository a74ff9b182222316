// Model time from a CF time coordinate: its units ("hours since 2020-01-01")
// and a step's value give the time since the model's start, written the way
// the frame labels show it ("2 h 30 min").
#pragma once

#include <optional>
#include <string>

namespace qm {

// Seconds in one unit of a CF units text ("seconds", "min", "hours since
// ...", "days since ..."), or none when it names no time unit.
std::optional<double> CfUnitSeconds(const std::string& units);

// "0 s", "45 s", "12.5 s", "15 min", "2 h 30 min", "3 h", "1 d 2 h 5 min",
// "-30 min".
std::string ElapsedText(double seconds);

}  // namespace qm
