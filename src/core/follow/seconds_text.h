// Seconds typed on a command line (--settle 0.5, --idle 30): "." as decimal
// point whatever the locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qm {

// Nanoseconds of a non-negative, finite number of seconds of at most a day;
// none for anything else.
std::optional<int64_t> ParseSecondsNs(std::string_view text);

}  // namespace qm
