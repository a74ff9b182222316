#include "core/text/memory_size.h"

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

}  // namespace qm
