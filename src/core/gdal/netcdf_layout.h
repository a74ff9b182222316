// What a NetCDF holds beyond GDAL's positional reading of it: an
// unstructured mesh, which is refused; a stack of Band1 ... BandN grids,
// whose bands are its frames; and variables whose x and y are not their last
// two dimensions, read by their dimensions' CF axis, units or coordinate
// variables through GDAL's multidimensional API.
#pragma once

#include <string>
#include <vector>

#include "core/gdal/gdal_dataset.h"

namespace qm {

// Throws GridError "<name> holds an unstructured mesh, not a grid" for an
// ANUGA .sww (its triangles in `volumes`) or, for a NetCDF, a UGRID file (a
// mesh_topology variable, or variables on a mesh). `root` is `path` opened.
void RefuseMesh(const std::string& path, const GdalDataset& root, bool netCdf,
                const std::string& name);

// The variables of a file that holds only Band1 ... BandN of one shape, as
// gdal_translate writes a stack of bands, in band order; empty otherwise.
std::vector<std::string> BandStack(const GdalDataset& root);

// What to open for `variable` of the NetCDF `path` when GDAL's positional
// reading would take the wrong dimensions for x and y ((y, x, time) or
// (time, x, y)); "" when it takes the right ones or the axes are unknown.
// What a file holds is looked at once while it is unchanged.
std::string ReorderedSource(const std::string& path, const std::string& variable);

// The arrays of a store of chunked arrays (Zarr) that can be drawn: those
// of two dimensions or more, in the store's order.
std::vector<std::string> GridArrays(const std::string& path);

// What to open for `array` of such a store: x and y by their dimensions'
// axes, else its last two dimensions (xarray's order: time, y, x); every
// other dimension gives the bands, so that each time step is a frame.
std::string ArrayGridSource(const std::string& path, const std::string& array);

}  // namespace qm
