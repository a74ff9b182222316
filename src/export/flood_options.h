// The options of quillmere-export that read the flood as a whole: the maps,
// their grids, and the hydrograph and profile as CSV.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/flood/flood_maps.h"
#include "core/flood/hydrograph.h"
#include "core/flood/profile.h"

namespace qm {

struct FloodRequest {
  std::vector<FloodMap> maps;       // --max, --arrival, --duration, in that order
  bool grids = false;               // --grids
  std::optional<CellIndex> series;  // --series COL,ROW
  std::optional<std::pair<MapPoint, MapPoint>> profile;  // --profile X0,Y0:X1,Y1
  std::optional<int32_t> frame;                          // --frame K, from 1

  bool PrintsCsv() const { return series.has_value() || profile.has_value(); }
};

// When args[i] is one of these options, takes it (and its value) into
// `request` and returns true; `problem` then tells what is wrong with it, if
// anything.
bool TakeFloodOption(const std::vector<std::string>& args, std::size_t& i, FloodRequest& request,
                     std::string& problem);
// What is wrong with the options together, or "".
// `otherMaps`: maps of another kind are asked for too (the hazard maps).
std::string FloodRequestProblem(const FloodRequest& request, bool hasOut, bool hasFrames,
                                bool otherMaps = false);

// The usage lines of these options.
const char* FloodUsage();

}  // namespace qm
