// Knowing before any cell is drawn whether colouring a frame can fault, from
// a few extremes gathered when the frame is read. Cells are coloured only as
// they are shown, yet a command still refuses a sequence whose colouring
// faults, with the fault of its first faulting cell.
#pragma once

#include <limits>

#include "core/raster/cell_extremes.h"
#include "core/raster/grid.h"
#include "core/render/colouring.h"

namespace qm {

class ThreadPool;

// The extremes of the terrain cells that have ground to draw (finite, not
// the terrain's NODATA: those are black).
struct GroundExtent {
  float Min = std::numeric_limits<float>::infinity();
  float Max = -std::numeric_limits<float>::infinity();
  bool Any = false;
};

// `noData` is the file's NODATA cell value, NaN for none (ColouringNoData).
WetExtent ScanWetCells(const Grid& h, float threshold, float noData, ThreadPool* pool = nullptr);
GroundExtent ScanGroundCells(const Grid& dem, float noData, ThreadPool* pool = nullptr);

// False only when no cell of such a frame can fault. The colour index is
// monotonic in the value, so the extremes decide it.
bool MayFault(const WetExtent& frame, const RenderParams& params, const GroundExtent& ground);

// Colours every cell of `h` and drops the words: throws the colouring's
// FloatFault at the first faulting cell, if there is one.
void CheckColouring(const Grid* h, const RenderParams& params, ThreadPool* pool = nullptr);

}  // namespace qm
