#include "core/time/cf_time.h"

#include <array>
#include <cctype>
#include <string_view>
#include <utility>

namespace qm {

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

bool StandardCalendar(const std::string& calendar) {
  const std::string c = Lower(Trimmed(calendar));
  return c.empty() || c == "standard" || c == "gregorian" || c == "proleptic_gregorian";
}

}  // namespace

std::optional<double> CfUnitSeconds(const std::string& units) {
  const std::string text = Lower(units);
  std::string_view unit = text;
  const std::size_t since = unit.find(" since ");
  if (since != std::string_view::npos) unit = unit.substr(0, since);
  unit = Trimmed(unit);
  static const std::array<std::pair<const char*, double>, 17> kUnits = {{
      {"seconds", 1},
      {"second", 1},
      {"secs", 1},
      {"sec", 1},
      {"s", 1},
      {"minutes", 60},
      {"minute", 60},
      {"mins", 60},
      {"min", 60},
      {"hours", 3600},
      {"hour", 3600},
      {"hrs", 3600},
      {"hr", 3600},
      {"h", 3600},
      {"days", 86400},
      {"day", 86400},
      {"d", 86400},
  }};
  for (const auto& [name, seconds] : kUnits)
    if (unit == name) return seconds;
  return std::nullopt;
}

std::optional<ModelTime> CfTime(double value, const std::string& units,
                                const std::string& calendar) {
  const auto unit = CfUnitSeconds(units);
  if (!unit) return std::nullopt;
  const double elapsed = value * *unit;
  const std::size_t since = Lower(units).find(" since ");
  if (since != std::string::npos && StandardCalendar(calendar)) {
    const auto reference = StatedTime(units.substr(since + 7));
    if (reference && reference->kind == ModelTime::Kind::Date)
      return ModelTime::Date(reference->seconds + elapsed);
  }
  return ModelTime::Elapsed(elapsed);
}

}  // namespace qm
