#include "core/time/time_scale.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qm {
namespace {

// The largest unit the span holds at least twice, so the ticks stay few and
// round.
std::pair<double, const char*> UnitFor(double span) {
  static const std::pair<double, const char*> kUnits[] = {
      {86400.0, "d"}, {3600.0, "h"}, {60.0, "min"}, {1.0, "s"}};
  for (const auto& unit : kUnits)
    if (span >= 2 * unit.first) return unit;
  return kUnits[3];
}

}  // namespace

std::optional<TimeScale> PlotTimeScale(const TimeAxis& times) {
  if (!times.Complete()) return std::nullopt;
  const ModelTime first = times.At(0);
  const bool dates = first.kind == ModelTime::Kind::Date;
  const double origin = dates ? first.seconds : 0.0;
  double span = 0;
  for (int32_t k = 0; k < times.Count(); ++k)
    span = std::max(span, std::fabs(times.At(k).seconds - origin));
  const auto [unitSeconds, unit] = UnitFor(span);
  TimeScale scale;
  for (int32_t k = 0; k < times.Count(); ++k)
    scale.x.push_back((times.At(k).seconds - origin) / unitSeconds);
  scale.title =
      dates ? std::string(unit) + " since " + TimeText(first) : "time (" + std::string(unit) + ")";
  return scale;
}

// The runs' times laid end to end are one axis: placed as one, then cut
// back into runs.
std::optional<std::vector<TimeScale>> SharedTimeScale(std::span<const TimeAxis> runs) {
  std::vector<ModelTime> all;
  for (const TimeAxis& run : runs) {
    if (run.Count() == 0) return std::nullopt;
    for (int32_t k = 0; k < run.Count(); ++k) all.push_back(run.At(k));
  }
  const std::optional<TimeScale> joined = PlotTimeScale(TimeAxis(std::move(all)));
  if (!joined) return std::nullopt;
  std::vector<TimeScale> scales;
  auto from = joined->x.begin();
  for (const TimeAxis& run : runs) {
    scales.push_back({std::vector<double>(from, from + run.Count()), joined->title});
    from += run.Count();
  }
  return scales;
}

}  // namespace qm
