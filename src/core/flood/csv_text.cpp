#include "core/flood/csv_text.h"

#include <cmath>

#include "core/text/exact_number.h"

namespace qm {

std::string CsvNumber(float value) {
  return std::isnan(value) ? std::string() : ExactNumber(value);
}

std::string CsvNumber(double value) {
  return std::isnan(value) ? std::string() : ExactNumber(value);
}

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

}  // namespace qm
