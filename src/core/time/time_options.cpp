#include "core/time/time_options.h"

#include "core/time/model_time.h"

namespace qm {
namespace {

// A name's number is either a time or a count of steps, never both.
const char* const kBoth =
    "--time-unit and --time-step cannot both be given: the names' numbers are either "
    "times or counts of steps";

}  // namespace

std::string TakeTimeUnit(std::string_view value, TimeSettings& settings) {
  if (settings.unitSeconds) return "--time-unit is given twice";
  if (settings.stepSeconds) return kBoth;
  settings.unitSeconds = TimeUnitSeconds(value);
  if (settings.unitSeconds) return "";
  return "--time-unit needs s, min, h or d, not '" + std::string(value) + "'";
}

std::string TakeTimeStep(std::string_view value, TimeSettings& settings) {
  if (settings.stepSeconds) return "--time-step is given twice";
  if (settings.unitSeconds) return kBoth;
  settings.stepSeconds = TimeStepSeconds(value);
  if (settings.stepSeconds) return "";
  return "--time-step needs a length of time such as 300s, 5min or 0.5h, not '" +
         std::string(value) + "'";
}

}  // namespace qm
