#include "core/follow/seconds_text.h"

#include <charconv>
#include <cmath>

namespace qm {

std::optional<int64_t> ParseSecondsNs(std::string_view text) {
  constexpr double kLongest = 86400.0;
  double seconds = 0.0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, seconds, std::chars_format::fixed);
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(seconds) || seconds < 0.0 ||
      seconds > kLongest)
    return std::nullopt;
  return static_cast<int64_t>(std::llround(seconds * 1e9));
}

}  // namespace qm
