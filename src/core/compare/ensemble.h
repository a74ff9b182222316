// Maps over the members of an ensemble, per cell of the first member's grid:
// the probability of being wet, and the maximum, mean and a percentile of the
// members' maximum depths. Members are read one by one (a few at once across
// the pool, within the memory budget), each frame once, and let go once
// folded; the members' maxima wait on the disk for the mean and percentile.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/raster/grid.h"
#include "core/raster/grid_file.h"
#include "core/raster/grid_source.h"
#include "core/sequence/load_command.h"
#include "core/sequence/sequence_crs.h"

namespace qm {

class ThreadPool;

struct EnsembleMember {
  std::string name;                // for messages ("base", "m07")
  std::vector<std::string> paths;  // its files, sorted
};

struct EnsembleRequest {
  std::string variable;               // of files that hold several
  std::optional<int32_t> wetFrame;    // from 0: wet in that frame; none: at any time
  std::optional<double> percentile;   // 0 to 100
  uint64_t memoryBytes = 256u << 20;  // for the members in work at once
};

// Cells where no member has data hold NaN. The mean and percentile are over
// the members with data at the cell, the percentile interpolated linearly
// between the two nearest ranks, as numpy.percentile does by default.
struct EnsembleMaps {
  GridHeader georef;  // the first member's (no NODATA)
  NamedCrs crs;
  int32_t members = 0;
  Grid probability;  // wet members / members with data
  Grid maxDepth;
  Grid meanDepth;
  Grid percentile;                 // empty unless asked for
  std::vector<std::string> notes;  // members resampled onto the first's grid
};

// Needs at least one member. Throws LoadError naming the member and file
// (one that cannot be read, in another coordinate system, beside the first
// member's grid), or ReadCancelled. `progress` counts members.
EnsembleMaps ComputeEnsemble(const std::vector<EnsembleMember>& members, const GridSources& sources,
                             const EnsembleRequest& request, ThreadPool* pool,
                             LoadProgress* progress = nullptr);

// The value at `fraction` (0 to 1) of sorted `values`, linear between ranks.
double PercentileOfSorted(const std::vector<double>& values, double fraction);

}  // namespace qm
