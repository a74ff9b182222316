// The options of quillmere-export that compare runs: the runs themselves
// (--run), their difference and the maps over an ensemble's members.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/compare/depth_change.h"

namespace qm {

struct CompareRequest {
  std::vector<std::vector<std::string>> runs;  // --run FILE ..., each run's files
  bool difference = false;                     // --difference
  float tolerance = kDefaultTolerance;         // --tolerance
  bool toleranceGiven = false;
  bool probability = false;          // --probability
  std::optional<double> percentile;  // --percentile P

  bool Ensemble() const { return probability || percentile.has_value(); }
  bool Compares() const { return difference || Ensemble(); }
};

// When args[i] is one of these options, takes it (and its value) into
// `request` and returns true; `problem` then tells what is wrong, if anything.
bool TakeCompareOption(const std::vector<std::string>& args, std::size_t& i,
                       CompareRequest& request, std::string& problem);
// What is wrong with the options together, or "". `frames`: files given
// before any --run; `series`: --series is asked for.
std::string CompareRequestProblem(const CompareRequest& request, bool hasOut, bool frames,
                                  bool series);

const char* CompareUsage();

}  // namespace qm
