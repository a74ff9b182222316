#include "core/asc/other_formats.h"

#include <cctype>

#include "core/text/ascii_case.h"

namespace qm {

namespace {

std::string_view FirstLine(std::string_view& text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  const std::size_t end = text.find_first_of("\r\n");
  const std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end);
  return line;
}

// GRASS ASCII starts with "north: 4299000.00" and the like.
bool IsGrass(std::string_view line) {
  static const char* const kKeys[] = {
      "north:", "south:", "east:", "west:", "rows:", "cols:", "proj:", "zone:"};
  const std::string lower = AsciiLower(line);
  for (const char* key : kKeys)
    if (lower.rfind(key, 0) == 0) return true;
  return false;
}

// R's save(ascii = TRUE) starts "RDA2"/"RDA3" (or RDX for xdr), saveRDS(ascii
// = TRUE) with an "A" line then the format version.
bool IsR(std::string_view line, std::string_view next) {
  if (line == "RDA2" || line == "RDA3" || line == "RDX2" || line == "RDX3") return true;
  return line == "A" && (next == "2" || next == "3");
}

}  // namespace

bool IsGrassAscii(std::string_view start) {
  return IsGrass(FirstLine(start));
}

std::optional<std::string> OtherTextFormat(std::string_view start) {
  std::string_view rest = start;
  const std::string_view line = FirstLine(rest);
  const std::string_view next = FirstLine(rest);
  if (IsGrass(line)) return "a GRASS ASCII raster";
  if (IsR(line, next)) return "an R data file";
  if (line.find_first_of(",;") != std::string_view::npos) return "a CSV table";
  return std::nullopt;
}

}  // namespace qm
