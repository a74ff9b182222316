// Maps of hazard over a whole run: the largest speed and hazard rating each
// cell reaches while it is wet, and the worst class it reaches in each
// scheme. Folds over the frames, as the flood maps are.
#pragma once

#include "core/hazard/hazard_rating.h"
#include "core/raster/grid.h"
#include "core/raster/grid_file.h"

namespace qm {

class FrameCells;
class ThreadPool;

enum class HazardMap { MaxSpeed, MaxRating, WorstClass };

// Cells never wet with a speed hold NaN; classes are numbers from 1.
struct HazardMaps {
  Grid maxSpeed;
  Grid maxRating;
  Grid worstUk;
  Grid worstArr;
  int32_t frameCount = 0;
  double debrisFactor = kDefaultDebrisFactor;
  GridHeader georef;  // the frames' size and georeference (no NODATA)

  const Grid& WorstClass(HazardScheme scheme) const {
    return scheme == HazardScheme::Uk ? worstUk : worstArr;
  }
};

// `depth` and `speed` give the same frames, of the size of `georef`; a cell
// is wet in a frame when its depth has data and is above `wetThreshold`.
HazardMaps ComputeHazardMaps(const FrameCells& depth, const FrameCells& speed,
                             const GridHeader& georef, float wetThreshold, double debrisFactor,
                             ThreadPool* pool = nullptr);

}  // namespace qm
