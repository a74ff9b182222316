// Writing a raster in the Esri ASCII grid layout.
#pragma once

#include <string>

#include "raster.h"

namespace sample {

struct Georeference {
  double xllCorner;
  double yllCorner;
  double cellSize;
};

// Writes the six-line header, then one line per row with `decimals` places;
// NODATA cells as -9999. Throws std::runtime_error naming the file.
void WriteAsciiGrid(const std::string& path, const Raster& raster, const Georeference& geo,
                    int decimals);

}  // namespace sample
