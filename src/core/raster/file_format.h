// A kind of file a grid source reads, as the Open dialog offers it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct FileFormat {
  std::string name;                   // "GeoTIFF"
  std::vector<std::string> patterns;  // "*.tif", "*.tiff": lower case, either case matches
};

// Whether the file's name (not its folder) matches one of the format's patterns.
bool NameMatches(std::string_view path, const FileFormat& format);

}  // namespace qm
