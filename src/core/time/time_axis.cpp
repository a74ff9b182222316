#include "core/time/time_axis.h"

#include <algorithm>
#include <cmath>

namespace qm {

bool TimeAxis::Known() const {
  return std::any_of(times_.begin(), times_.end(), [](const ModelTime& t) { return t.Known(); });
}

bool TimeAxis::Complete() const {
  return !times_.empty() && std::all_of(times_.begin(), times_.end(), [&](const ModelTime& t) {
    return Shown(t) && t.kind == times_.front().kind;
  });
}

std::optional<double> TimeAxis::EvenStep() const {
  if (times_.size() < 2 || !Complete()) return std::nullopt;
  const double step = times_[1].seconds - times_[0].seconds;
  if (!(step > 0)) return std::nullopt;
  for (std::size_t k = 2; k < times_.size(); ++k) {
    // Rounding of times stored as floats or as fractions of hours.
    if (std::fabs(times_[k].seconds - times_[k - 1].seconds - step) > 1e-6 * step)
      return std::nullopt;
  }
  return step;
}

ModelTime TimeAxis::At(int32_t index) const {
  if (index < 0 || index >= Count()) return {};
  return times_[static_cast<std::size_t>(index)];
}

TimeAxis BuildTimeAxis(std::span<const FrameTimeSource> frames, const TimeSettings& settings) {
  std::vector<ModelTime> times;
  times.reserve(frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const FrameTimeSource& f = frames[i];
    if (f.stated.Known())
      times.push_back(f.stated);
    else if (settings.unitSeconds && f.nameStep)
      times.push_back(ModelTime::Elapsed(*f.nameStep * *settings.unitSeconds));
    else if (settings.stepSeconds)
      times.push_back(ModelTime::Elapsed((f.nameStep ? *f.nameStep : static_cast<double>(i)) *
                                         *settings.stepSeconds));
    else
      times.emplace_back();
  }
  return TimeAxis(std::move(times));
}

}  // namespace qm
