#include "core/gdal/cf_time.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>

#include "core/text/ascii_case.h"

namespace qm {

namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<double> CfUnitSeconds(const std::string& units) {
  const std::string text = AsciiLower(units);
  std::string_view unit = text;
  const std::size_t since = unit.find(" since ");
  if (since != std::string_view::npos) unit = unit.substr(0, since);
  unit = Trimmed(unit);
  static const std::array<std::pair<const char*, double>, 16> kUnits = {{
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
  }};
  for (const auto& [name, seconds] : kUnits)
    if (unit == name) return seconds;
  if (unit == "d") return 86400.0;
  return std::nullopt;
}

std::string ElapsedText(double seconds) {
  // Beyond a billion years no model runs; a fill value or a broken axis.
  if (!std::isfinite(seconds) || std::fabs(seconds) > 3.2e16) return "time unknown";
  std::string sign;
  if (seconds < 0) {
    sign = "-";
    seconds = -seconds;
  }
  // Whole seconds are shown as days, hours and minutes; a time with a
  // fraction of a second, or under a minute, in seconds.
  const double whole = std::round(seconds);
  if (std::fabs(seconds - whole) > 1e-6 * std::max(1.0, seconds) || (whole < 60 && whole != 0)) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6g s", seconds);
    return sign + text;
  }
  auto total = static_cast<long long>(whole);
  const long long days = total / 86400;
  const long long hours = total % 86400 / 3600;
  const long long minutes = total % 3600 / 60;
  const long long rest = total % 60;
  std::string out;
  auto add = [&](long long n, const char* unit) {
    if (n == 0) return;
    if (!out.empty()) out += ' ';
    out += std::to_string(n) + " " + unit;
  };
  add(days, "d");
  add(hours, "h");
  add(minutes, "min");
  add(rest, "s");
  if (out.empty()) out = "0 s";
  return sign + out;
}

}  // namespace qm
