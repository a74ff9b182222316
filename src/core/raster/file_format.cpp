#include "core/raster/file_format.h"

#include <algorithm>

namespace qm {

namespace {

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A pattern is a whole name or "*" and the end of one.
bool Matches(std::string_view name, std::string_view pattern) {
  const bool anyStart = pattern.starts_with('*');
  if (anyStart) pattern.remove_prefix(1);
  if (name.size() < pattern.size() || (!anyStart && name.size() != pattern.size())) return false;
  const std::string_view end = name.substr(name.size() - pattern.size());
  return std::equal(end.begin(), end.end(), pattern.begin(),
                    [](char a, char b) { return Lower(a) == Lower(b); });
}

}  // namespace

bool NameMatches(std::string_view path, const FileFormat& format) {
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return std::any_of(format.patterns.begin(), format.patterns.end(),
                     [&](const std::string& pattern) { return Matches(name, pattern); });
}

}  // namespace qm
