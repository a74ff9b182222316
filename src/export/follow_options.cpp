#include "export/follow_options.h"

#include <charconv>

#include "core/follow/seconds_text.h"

namespace qm {

namespace {

std::optional<std::size_t> FrameCountOf(const std::string& text) {
  std::size_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size() || n == 0) return std::nullopt;
  return n;
}

}  // namespace

std::string CheckFollowOptions(FollowOptions& follow, bool framesGiven) {
  if (!follow.on) {
    if (follow.until) return "--until needs --follow";
    if (follow.idle) return "--idle needs --follow";
    if (follow.settle) return "--settle needs --follow";
    return {};
  }
  if (!follow.until && !follow.idle) return "--follow needs --until N or --idle SECONDS";
  if (!framesGiven) return "--follow needs a frame file, to take the name pattern from";
  if (follow.until) {
    const std::optional<std::size_t> n = FrameCountOf(*follow.until);
    if (!n) return "--until needs a number of frames, such as 100";
    follow.untilFrames = *n;
  }
  if (follow.idle) {
    follow.idleNs = ParseSecondsNs(*follow.idle);
    if (!follow.idleNs) return "--idle needs a number of seconds, such as 30";
  }
  if (follow.settle) {
    follow.settleNs = ParseSecondsNs(*follow.settle);
    if (!follow.settleNs) return "--settle needs a number of seconds, such as 0.5";
  }
  return {};
}

}  // namespace qm
