// What a raster that GDAL opens holds: its frames (one per band, or per
// time step of a NetCDF variable) with their labels, the georeference from
// its geotransform, its no-data value and its coordinate system.
#pragma once

#include <string>
#include <vector>

#include "core/gdal/open_datasets.h"
#include "core/raster/grid_file.h"
#include "core/time/model_time.h"

namespace qm {

struct GdalLayout {
  std::string source;    // what GDAL opens: the path, or the variable's subdataset
  std::string variable;  // "" when the file holds one raster
  GridHeader header;     // of the first frame
  // One per frame, in the file's order: "" for a single-band file, else
  // "band 3", the model time ("2 h 30 min") or the step.
  std::vector<std::string> labels;
  std::vector<ModelTime> times;  // one per frame; none where the file states none
  std::string crsWkt;            // "" without one
};

// The variables of a file that holds several (NetCDF, HDF5), in the file's
// order; empty when GDAL opens the file as one raster.
std::vector<std::string> GdalVariables(const std::string& path);

// The CF standard_name of `variable` of the file; "" when it has none.
std::string GdalStandardName(const std::string& path, const std::string& variable);

// The variables Band1 ... BandN of a file that holds only those, of one
// shape (gdal_translate's NetCDF of a stack of bands), in band order; empty
// for any other file. Their bands are the file's frames.
std::vector<std::string> GdalBandStack(const std::string& path);

// Throws GridError naming the file: GDAL cannot open it, it holds an
// unstructured mesh, `variable` is not in
// it (or is missing where several are), or its geotransform is rotated or
// runs west.
GdalLayout ReadGdalLayout(const std::string& path, const std::string& variable);

// What GDAL opens for `variable` of the file: the path itself, or the
// variable's subdataset. Throws GridError as ReadGdalLayout does.
std::string GdalSourceOf(const std::string& path, const std::string& variable);

// The file, or its first variable when it holds several: for what all its
// variables share (the grid's size, the coordinate system).
DatasetLease OpenFirstRaster(const std::string& path);

// The coordinate system of an open dataset as WKT, "" without one.
std::string GdalCrsWkt(const GdalDataset& dataset);

// The header of `band` (1-based) of an open dataset; refuses what the
// viewer cannot draw, as ReadGdalLayout says. `flip` is set when the rows
// are stored from the south.
GridHeader GdalHeader(const GdalDataset& dataset, int band, const std::string& name, bool& flip);

}  // namespace qm
