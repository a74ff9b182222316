// What quillmere-export does with the flood as a whole once the frames are
// loaded: the maps as PNG and ASCII grids, the hydrograph and the profile.
#pragma once

#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/raster/frame_image.h"
#include "export/flood_options.h"

namespace qm {

class Workspace;
class ThreadPool;

// A cell, point or frame asked for that the sequence does not have: a wrong
// command line for these frames.
class OutsideGridError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws OutsideGridError for a cell, point or frame the sequence lacks.
void CheckFloodRequest(const Workspace& sequence, const FloodRequest& request);

// "max", "arrival", "duration": the file names' stem.
std::string MapFileStem(FloodMap map);

// The pictures of the maps asked for, in the request's order.
std::vector<FrameImage> ColourRequestedMaps(const Workspace& sequence, const FloodRequest& request,
                                            ThreadPool& pool);
// DIR/max.asc ... for each map asked for, when the grids are asked for.
std::vector<std::filesystem::path> MapGridPaths(const FloodRequest& request,
                                                const std::filesystem::path& dir);
void WriteMapGrids(const Workspace& sequence, const FloodRequest& request,
                   const std::filesystem::path& dir);
// The hydrograph or profile CSV, when asked for.
// The hydrograph gains speed and HR (with `debrisFactor`) where the run has
// velocity.
void PrintFloodCsv(const Workspace& sequence, const FloodRequest& request, double debrisFactor,
                   std::ostream& out);

}  // namespace qm
