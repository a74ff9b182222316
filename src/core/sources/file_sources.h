// The grid sources the program reads files with, chosen by path.
#pragma once

#include "core/raster/grid_source.h"

namespace qm {

// Text grids (by name: .asc, .txt, .wd, .gz; or by their first keyword) go to
// our ASCII reader, text meshes to theirs, every other file to GDAL.
const GridSources& FileSources();

}  // namespace qm
