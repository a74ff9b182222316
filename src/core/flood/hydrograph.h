// H against frame at one cell: the hydrograph.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/raster/grid_geometry.h"
#include "core/time/time_axis.h"

namespace qm {

class FrameCells;

// H of every frame at `cell` of frames `cols` cells wide; NaN where a frame
// has no data there (see no_data.h).
std::vector<float> HydrographAt(const FrameCells& frames, int32_t cols, CellIndex cell);

struct Hydrograph {
  CellIndex cell;
  std::vector<float> h;  // one per frame
  // Where the run has velocity, one per frame each (NaN for none); else empty.
  std::vector<float> speed = {};
  std::vector<float> hr = {};
};

// "frame,file,h" and one line per frame (frame from 1, the file's name, H;
// an empty field for no data), then "speed,hr" where the series has them.
// With several cells, one column of each for each, named "h_COL_ROW",
// "speed_COL_ROW", "hr_COL_ROW". Where the frames have a model time, a "time" column
// follows "frame": seconds, or ISO 8601 for dates.
std::string HydrographCsv(const std::vector<std::string>& fileNames,
                          const std::vector<Hydrograph>& series, const TimeAxis& times = {});

}  // namespace qm
