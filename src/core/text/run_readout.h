// The readout of several runs side by side: each run's depth at the cell
// under the pointer, named, one line per run.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace qm {

struct RunDepth {
  enum class State { Value, NoData, NoFrame, Outside };
  std::string name;
  State state = State::Value;
  float h = 0;  // for State::Value
};

// "base H:   0.500", "scheme H: no data", "late: no frame", "west: outside
// its grid".
std::string RunDepthText(const RunDepth& depth);

// "  B-A:   0.250" of a difference view; "  B-A: none" where it has none
// (dry in both, or no data in either).
std::string DifferenceReadoutText(float difference);

// Every run's line, joined by `separator`, then `terrain` (the Z part).
std::string RunsReadoutText(std::span<const RunDepth> runs, const std::string& separator,
                            const std::string& terrain);

}  // namespace qm
