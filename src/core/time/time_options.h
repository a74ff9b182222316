// `--time-unit` and `--time-step`, read the same way by the viewer and the
// export.
#pragma once

#include <string>
#include <string_view>

#include "core/time/time_axis.h"

namespace qm {

// Takes the value of `--time-unit` (s, min, h or d) or `--time-step` (300s,
// 5 min ...) into `settings`. Returns what is wrong with it ("--time-unit
// needs ..."), or "" when it is taken.
std::string TakeTimeUnit(std::string_view value, TimeSettings& settings);
std::string TakeTimeStep(std::string_view value, TimeSettings& settings);

}  // namespace qm
