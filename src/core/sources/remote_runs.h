// The files a command names, as they are read: an address of the web or of
// object storage as GDAL reads it, and a pattern over a remote folder
// (s3://bucket/run/h-*.tif: '*' in the file's name) as the files of the folder it matches, listed
// through GDAL. A local pattern is the shell's to expand.
#pragma once

#include <string>
#include <vector>

namespace qm {

// In the order given, a pattern's files in the folder's order (the loader
// sorts them as it sorts local names). Throws GridError naming the pattern
// when its folder cannot be listed or no file matches.
std::vector<std::string> ResolveLocations(const std::vector<std::string>& given);

}  // namespace qm
