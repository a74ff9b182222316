#include "core/flood/csv_text.h"

#include <charconv>
#include <cmath>

namespace qm {
namespace {

template <typename T>
std::string Shortest(T value) {
  if (std::isnan(value)) return {};
  char buf[64];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

}  // namespace

std::string CsvNumber(float value) {
  return Shortest(value);
}

std::string CsvNumber(double value) {
  return Shortest(value);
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
