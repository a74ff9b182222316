// A look at a classic NetCDF header (CDF-1, 64-bit offsets, CDF-5) before any
// library reads it: netCDF-C and GDAL allocate what a header's counts and
// lengths ask for, and a forged one makes them ask for gigabytes from a file
// of a few bytes, which can end the process. Every count must fit in the file,
// every attribute's values lie in it, and the variables' data end where the
// file does or before. A finished file always passes: netCDF-C pads a file to
// its full size when it closes it. NetCDF-4 (HDF5) files are not looked at.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qm {

// Throws GridError naming the file and what its header asks for that the
// file does not hold. Nothing is said of a file that is not a classic NetCDF
// or cannot be opened; its reader says that. `start`, the file's first bytes
// when they were read already, spares a look at any other file. A file that
// passed is not looked at again while it stays the same.
void CheckClassicNetCdf(const std::string& path, std::optional<std::string_view> start = {});

}  // namespace qm
