// The model time of each frame of a run, from the best source it has: a time
// the file states (CF time, a band's time), else the step number in its name
// in a unit the user gives, else a step the user gives for names that count
// steps. Without any, the frames are known by their numbers only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/time/model_time.h"

namespace qm {

// What the user says of a run's names: `--time-unit` and `--time-step`.
struct TimeSettings {
  std::optional<double> unitSeconds;  // the names' step number is a time in this unit
  std::optional<double> stepSeconds;  // the names' step number counts steps this long
};

// What one frame offers: the time its file states, and its name's step number.
struct FrameTimeSource {
  ModelTime stated;
  std::optional<double> nameStep;
};

class TimeAxis {
 public:
  TimeAxis() = default;
  explicit TimeAxis(std::vector<ModelTime> times) : times_(std::move(times)) {}

  int32_t Count() const { return static_cast<int32_t>(times_.size()); }
  // Whether any frame has a time.
  bool Known() const;
  // Whether every frame has a time that can be shown, all of one kind: what a
  // plot's axis or a map's times need.
  bool Complete() const;
  // The seconds between each frame and the next where they are complete, at
  // least two and evenly spaced: the length one frame stands for.
  std::optional<double> EvenStep() const;
  // Frame `index` counted from 0; no time past the end.
  ModelTime At(int32_t index) const;
  std::string Text(int32_t index) const { return TimeText(At(index)); }
  std::string Csv(int32_t index) const { return CsvTime(At(index)); }

 private:
  std::vector<ModelTime> times_;
};

// One entry per frame. A step without a number in the names counts the
// frames from 0.
TimeAxis BuildTimeAxis(std::span<const FrameTimeSource> frames, const TimeSettings& settings);

}  // namespace qm
