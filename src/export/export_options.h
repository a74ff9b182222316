// The command line of quillmere-export.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "export/flood_options.h"

namespace qm {

struct ExportOptions {
  std::optional<std::string> dem;
  std::optional<std::string> outDir;
  std::vector<std::string> frames;
  FloodRequest flood;
};

struct ParsedCommandLine {
  enum class Kind { Run, Help, UsageError };
  Kind kind = Kind::Run;
  ExportOptions options;
  std::string problem;  // for UsageError
};

ParsedCommandLine ParseExportCommandLine(const std::vector<std::string>& args);
const char* ExportUsage();

}  // namespace qm
