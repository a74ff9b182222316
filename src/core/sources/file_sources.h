// The grid sources the program reads files with, chosen by path.
#pragma once

#include "core/raster/grid_source.h"

namespace qm {

// Every path goes to the ASCII reader, for now.
const GridSources& FileSources();

}  // namespace qm
