#include "core/text/memory_size.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <iterator>

#include "core/text/number_format.h"

namespace qm {

std::string FormatBytes(uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " bytes";
  static const char* const kUnits[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
  double value = static_cast<double>(bytes) / 1024;
  std::size_t unit = 0;
  // Compare the rounded figure, so 1023.96 KB reads "1.0 MB", not "1024.0 KB".
  while (value >= 1023.95 && unit + 1 < std::size(kUnits)) {
    value /= 1024;
    ++unit;
  }
  // Never printf: Qt sets the process locale, which may print a decimal comma.
  return FormatFixed(value, 0, 1) + " " + kUnits[unit];
}

std::optional<uint64_t> ParseMemorySize(std::string_view text) {
  double value = 0;
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (ec != std::errc() || !(value > 0)) return std::nullopt;
  std::string unit;
  for (const char* p = end; p < text.data() + text.size(); ++p)
    unit += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  static const char* const kUnits[] = {"K", "M", "G", "T"};
  double scale = 1;
  if (!unit.empty() && unit != "B") {
    bool known = false;
    for (std::size_t i = 0; i < std::size(kUnits) && !known; ++i) {
      scale *= 1024;
      const std::string u = kUnits[i];
      known = unit == u || unit == u + "B" || unit == u + "IB";
    }
    if (!known) return std::nullopt;
  }
  const double bytes = std::floor(value * scale);
  if (!(bytes >= 1) || bytes >= 18446744073709549568.0) return std::nullopt;
  return static_cast<uint64_t>(bytes);
}

}  // namespace qm
