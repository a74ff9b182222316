// --follow, --until N, --idle SECONDS and --settle SECONDS of quillmere-export:
// wait for a running model's frames, then export as usual.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace qm {

struct FollowOptions {
  bool on = false;
  std::optional<std::string> until, idle, settle;  // as typed
  std::size_t untilFrames = 0;                     // 0: not given
  std::optional<int64_t> idleNs;
  std::optional<int64_t> settleNs;
};

// Checks and converts the values typed; returns the problem, or empty.
std::string CheckFollowOptions(FollowOptions& follow, bool framesGiven);

}  // namespace qm
