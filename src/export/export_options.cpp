#include "export/export_options.h"

#include <string>
#include <string_view>

#include "export/option_values.h"

namespace qm {
namespace {

ParsedCommandLine UsageError(std::string problem) {
  ParsedCommandLine parsed;
  parsed.kind = ParsedCommandLine::Kind::UsageError;
  parsed.problem = std::move(problem);
  return parsed;
}

}  // namespace

ParsedCommandLine ParseExportCommandLine(const std::vector<std::string>& args) {
  ParsedCommandLine parsed;
  ExportOptions& o = parsed.options;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string problem;
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      o.frames.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      parsed.kind = ParsedCommandLine::Kind::Help;
      return parsed;
    } else if (IsOption(arg, "--dem")) {
      if (!TakeValue("--dem", args, i, o.dem, problem)) return UsageError(problem);
    } else if (IsOption(arg, "--out")) {
      if (!TakeValue("--out", args, i, o.outDir, problem)) return UsageError(problem);
    } else if (TakeFloodOption(args, i, o.flood, problem)) {
      if (!problem.empty()) return UsageError(problem);
    } else {
      return UsageError("unknown option " + arg);
    }
  }
  if (!o.dem && o.frames.empty()) return UsageError("no terrain and no frame files given");
  const std::string floodProblem =
      FloodRequestProblem(o.flood, o.outDir.has_value(), !o.frames.empty());
  if (!floodProblem.empty()) return UsageError(floodProblem);
  return parsed;
}

const char* ExportUsage() {
  static const std::string usage =
      std::string(
          "Usage: quillmere-export [--dem FILE] [--out DIR] FRAME-FILE ...\n"
          "Reads flood frames (Esri ASCII grids of water depth) and a terrain exactly as\n"
          "the Quillmere viewer does, and prints the \"H Range\" and \"Z Range\" lines of\n"
          "its status bar.\n"
          "\n"
          "  --dem FILE  the terrain (DEM) drawn beneath the frames\n"
          "  --out DIR   write one PNG per frame, DIR/frame-0000.png ..., in the viewer's\n"
          "              frame order; with --dem and no frames, DIR/terrain.png.\n"
          "              DIR is created if needed; only those files are overwritten.\n") +
      FloodUsage() +
      "  --help      show this text\n"
      "\n"
      "Exit status: 0 on success, 1 when a file is refused (nothing is written),\n"
      "2 for a wrong command line, or a cell, point or frame the frames do not have.\n";
  return usage.c_str();
}

}  // namespace qm
