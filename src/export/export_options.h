// The command line of quillmere-export.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/raster/quantity.h"
#include "core/time/time_axis.h"
#include "export/compare_options.h"
#include "export/flood_options.h"
#include "export/follow_options.h"
#include "export/hazard_options.h"

namespace qm {

struct ExportOptions {
  std::optional<std::string> dem;
  std::optional<std::string> outDir;
  std::optional<std::string> variable;  // of files that hold several (NetCDF)
  TimeSettings time;                    // --time-unit, --time-step
  std::optional<Quantity> quantity;     // --quantity; none: depth, or what the frames hold
  std::vector<std::string> frames;
  FloodRequest flood;
  HazardRequest hazard;
  CompareRequest compare;               // --run ..., --difference, --probability
  std::optional<uint64_t> cacheMemory;  // --cache-memory: bytes for frames' cells
  // A clip (.mp4, .webm or .gif) and how it looks.
  std::optional<std::string> video;
  int32_t fps = 10;
  std::optional<int32_t> scale;  // none: the default, fitted to play everywhere
  bool legend = false;
  bool label = false;
  std::optional<std::string> labelFormat;  // sets label
  FollowOptions follow;
};

struct ParsedCommandLine {
  enum class Kind { Run, Help, Version, UsageError };
  Kind kind = Kind::Run;
  ExportOptions options;
  std::string problem;  // for UsageError
};

ParsedCommandLine ParseExportCommandLine(const std::vector<std::string>& args);
const char* ExportUsage();
const char* ExportVersion();  // "quillmere-export 0.1"

}  // namespace qm
