#include "export/export_options.h"

#include <charconv>
#include <string>
#include <string_view>

#include "core/text/memory_size.h"
#include "core/time/time_options.h"
#include "core/video/video_format.h"
#include "export/option_values.h"

namespace qm {
namespace {

ParsedCommandLine UsageError(std::string problem) {
  ParsedCommandLine parsed;
  parsed.kind = ParsedCommandLine::Kind::UsageError;
  parsed.problem = std::move(problem);
  return parsed;
}

// A whole number within [low, high] for `--name`.
bool TakeNumber(std::string_view name, const std::vector<std::string>& args, std::size_t& i,
                int32_t low, int32_t high, int32_t& slot, std::string& problem) {
  std::optional<std::string> text;
  if (!TakeValue(name, args, i, text, problem)) return false;
  int32_t value = 0;
  const char* end = text->data() + text->size();
  const auto [at, error] = std::from_chars(text->data(), end, value);
  if (error != std::errc() || at != end || value < low || value > high) {
    problem = std::string(name) + " needs a whole number from " + std::to_string(low) + " to " +
              std::to_string(high) + ", not '" + *text + "'";
    return false;
  }
  slot = value;
  return true;
}

// What the clip options need once the whole line is read.
std::string ClipProblem(const ExportOptions& o, bool clipOptionGiven) {
  if (!o.video) return clipOptionGiven ? "--fps, --scale, --legend and --label need --video" : "";
  if (!VideoFormatOfPath(*o.video)) {
    return "--video needs a name ending in .mp4, .webm or .gif, not '" + *o.video + "'";
  }
  return "";
}

// Runs compared take only the options that say how to read and what to
// make of them.
ParsedCommandLine CheckComparison(ParsedCommandLine& parsed) {
  const ExportOptions& o = parsed.options;
  if (!o.flood.maps.empty() || o.flood.profile || !o.hazard.maps.empty() || o.hazard.arrows ||
      o.video || o.follow.on)
    return UsageError(
        "runs given with --run take --difference, --probability, --percentile, --series, "
        "--grids, --dem, --frame (with --probability) and the reading options only");
  if (o.flood.frame && !o.compare.Ensemble())
    return UsageError("--frame goes with --profile or --probability");
  if (o.dem && o.compare.Ensemble())
    return UsageError("--dem is not drawn under the maps over members; leave it out");
  return parsed;
}

}  // namespace

ParsedCommandLine ParseExportCommandLine(const std::vector<std::string>& args) {
  ParsedCommandLine parsed;
  ExportOptions& o = parsed.options;
  bool optionsEnded = false;
  bool clipOptionGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string problem;
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      (o.compare.runs.empty() ? o.frames : o.compare.runs.back()).push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      parsed.kind = ParsedCommandLine::Kind::Help;
      return parsed;
    } else if (arg == "--version") {
      parsed.kind = ParsedCommandLine::Kind::Version;
      return parsed;
    } else if (IsOption(arg, "--dem")) {
      if (!TakeValue("--dem", args, i, o.dem, problem)) return UsageError(problem);
    } else if (IsOption(arg, "--out")) {
      if (!TakeValue("--out", args, i, o.outDir, problem)) return UsageError(problem);
    } else if (IsOption(arg, "--variable")) {
      if (!TakeValue("--variable", args, i, o.variable, problem)) return UsageError(problem);
    } else if (IsOption(arg, "--quantity")) {
      std::optional<std::string> name;
      if (!TakeValue("--quantity", args, i, name, problem)) return UsageError(problem);
      o.quantity = QuantityNamed(*name);
      if (!o.quantity)
        return UsageError("--quantity needs depth, level, vx, vy or speed, not '" + *name + "'");
    } else if (IsOption(arg, "--time-unit") || IsOption(arg, "--time-step")) {
      const bool unit = IsOption(arg, "--time-unit");
      std::optional<std::string> value;
      if (!TakeValue(unit ? "--time-unit" : "--time-step", args, i, value, problem))
        return UsageError(problem);
      problem = unit ? TakeTimeUnit(*value, o.time) : TakeTimeStep(*value, o.time);
      if (!problem.empty()) return UsageError(problem);
    } else if (IsOption(arg, "--cache-memory")) {
      std::optional<std::string> size;
      if (!TakeValue("--cache-memory", args, i, size, problem)) return UsageError(problem);
      if (o.cacheMemory) return UsageError("--cache-memory is given twice");
      o.cacheMemory = ParseMemorySize(*size);
      if (!o.cacheMemory)
        return UsageError("--cache-memory needs a size such as 250M or 2G, not '" + *size + "'");
    } else if (IsOption(arg, "--video")) {
      if (!TakeValue("--video", args, i, o.video, problem)) return UsageError(problem);
    } else if (IsOption(arg, "--fps")) {
      if (!TakeNumber("--fps", args, i, 1, 120, o.fps, problem)) return UsageError(problem);
      clipOptionGiven = true;
    } else if (IsOption(arg, "--scale")) {
      int32_t scale = 0;
      if (!TakeNumber("--scale", args, i, 1, 64, scale, problem)) return UsageError(problem);
      o.scale = scale;
      clipOptionGiven = true;
    } else if (arg == "--legend") {
      o.legend = clipOptionGiven = true;
    } else if (arg == "--label") {
      o.label = clipOptionGiven = true;
    } else if (IsOption(arg, "--label-format")) {
      if (!TakeValue("--label-format", args, i, o.labelFormat, problem)) {
        return UsageError(problem);
      }
      o.label = clipOptionGiven = true;
    } else if (arg == "--follow") {
      o.follow.on = true;
    } else if (IsOption(arg, "--until")) {
      if (!TakeValue("--until", args, i, o.follow.until, problem)) return UsageError(problem);
    } else if (IsOption(arg, "--idle")) {
      if (!TakeValue("--idle", args, i, o.follow.idle, problem)) return UsageError(problem);
    } else if (IsOption(arg, "--settle")) {
      if (!TakeValue("--settle", args, i, o.follow.settle, problem)) return UsageError(problem);
    } else if (TakeFloodOption(args, i, o.flood, problem) ||
               TakeHazardOption(args, i, o.hazard, problem) ||
               TakeCompareOption(args, i, o.compare, problem)) {
      if (!problem.empty()) return UsageError(problem);
    } else {
      return UsageError("unknown option " + arg);
    }
  }
  if (std::string problem = CompareRequestProblem(o.compare, o.outDir.has_value(),
                                                  !o.frames.empty(), o.flood.series.has_value());
      !problem.empty())
    return UsageError(problem);
  if (o.compare.runs.size() == 1 && !o.compare.Compares()) {  // one run: its frames
    o.frames = std::move(o.compare.runs.front());
    o.compare.runs.clear();
  }
  if (!o.compare.runs.empty()) return CheckComparison(parsed);
  if (!o.dem && o.frames.empty()) return UsageError("no terrain and no frame files given");
  const std::string floodProblem =
      FloodRequestProblem(o.flood, o.outDir.has_value(), !o.frames.empty(), !o.hazard.maps.empty());
  if (!floodProblem.empty()) return UsageError(floodProblem);
  if (!o.hazard.maps.empty() && !o.outDir)
    return UsageError("--max-speed, --max-hazard and --hazard-classes need --out DIR");
  if (o.hazard.NeedsVelocity() && o.frames.empty())
    return UsageError("the hazard maps and --arrows need frame files");
  if (const std::string problem = ClipProblem(o, clipOptionGiven); !problem.empty()) {
    return UsageError(problem);
  }
  if (std::string problem = CheckFollowOptions(o.follow, !o.frames.empty()); !problem.empty())
    return UsageError(problem);
  return parsed;
}

const char* ExportUsage() {
  static const std::string usage =
      std::string(
          "Usage: quillmere-export [--dem FILE] [--out DIR] [--variable NAME] FRAME-FILE ...\n"
          "       quillmere-export [--dem FILE] --video CLIP [--fps N] [--scale N] [--legend]\n"
          "                        [--label | --label-format TEXT] FRAME-FILE ...\n"
          "       quillmere-export --follow (--until N | --idle SECONDS) [--settle SECONDS]\n"
          "                        [--dem FILE] [--out DIR] FRAME-FILE ...\n"
          "       quillmere-export [--dem FILE] --out DIR (--max | --arrival | --duration)\n"
          "                        [--grids] FRAME-FILE ...\n"
          "       quillmere-export [--dem FILE] --out DIR (--max-speed | --max-hazard |\n"
          "                        --hazard-classes uk|arr) [--debris-factor DF] [--grids]\n"
          "                        FRAME-FILE ...\n"
          "       quillmere-export --series COL,ROW FRAME-FILE ...\n"
          "       quillmere-export [--dem FILE] --profile X0,Y0:X1,Y1 --frame K FRAME-FILE ...\n"
          "       quillmere-export --run FILE ... --run FILE ... --out DIR --difference\n"
          "                        [--tolerance T] [--grids] [--dem FILE]\n"
          "       quillmere-export --run FILE ... ... --out DIR --probability\n"
          "                        [--percentile P] [--frame K] [--grids]\n"
          "       quillmere-export --run FILE ... --run FILE ... --series COL,ROW\n"
          "       quillmere-export --help | --version\n"
          "Reads flood frames (grids of water depth: Esri ASCII, gzip'd or not, or any\n"
          "raster GDAL opens, a NetCDF time series or a multi-band file giving one frame\n"
          "per step) and a terrain exactly as the Quillmere viewer does, and prints the\n"
          "\"H Range\" and \"Z Range\" lines of its status bar.\n"
          "\n"
          "  --dem FILE  the terrain (DEM) drawn beneath the frames\n"
          "  --out DIR   write one PNG per frame, DIR/frame-0001.png ..., in the viewer's\n"
          "              frame order; with --dem and no frames, DIR/terrain.png.\n"
          "              DIR is created if needed; only those files are overwritten.\n"
          "  --variable NAME  the variable read from files that hold several (NetCDF)\n"
          "  --quantity NAME  what the PNGs, the clip and the range line show: depth\n"
          "              (the default), level, vx, vy or speed, read from the frames'\n"
          "              siblings by name (res-0001.Vx beside res-0001.wd, vx_3600.asc\n"
          "              beside h_3600.asc) or worked out (speed from vx and vy, depth\n"
          "              as level - terrain)\n"
          "  --time-unit UNIT  the step number in the frames' names is a model time in\n"
          "              UNIT: s, min, h or d (h_3600.asc with s is \"1 h\")\n"
          "  --time-step STEP  the names' numbers count steps of STEP (300s, 5min, 0.5h);\n"
          "              names without a number count the frames from 0. A time that a\n"
          "              file states (NetCDF, band metadata) comes first\n"
          "  --cache-memory SIZE  memory for frames held at once (250M, 2G ...); the\n"
          "              rest wait in the cache folder. Default: half the memory free\n"
          "  --video CLIP  write the frames as one clip through ffmpeg: CLIP ending in\n"
          "              .mp4 (H.264), .webm (VP9) or .gif (its own palette). Sides\n"
          "              that H.264 and VP9 need even get one black row or column.\n"
          "  --fps N     frames a second of the clip (default 10)\n"
          "  --scale N   pixels a cell each way, as the viewer's zoom. By default 2,\n"
          "              which keeps single cells crisp in MP4 and WebM, or the largest\n"
          "              zoom step below it (1, 1/2, 1/4 ...) whose clip fits 3840 x 2160,\n"
          "              the size that plays everywhere. A larger N is kept, with a warning\n"
          "  --legend    the colour bar and the terrain greys beside the frames\n"
          "  --label     burn in \"Frame 13 of 30 \u00B7 h-0012.asc\"\n"
          "  --label-format TEXT  the label from TEXT, with {index}, {count}, {file},\n"
          "              {time}\n"
          "  --follow    wait for a running model first: new files of the frames' name\n"
          "              pattern (h-0031.asc after h-0030.asc) join once they have held\n"
          "              still for the settle time and read completely\n"
          "  --until N   with --follow: export once N frames are there\n"
          "  --idle SECONDS  with --follow: export once nothing has changed for SECONDS\n"
          "  --settle SECONDS  with --follow: how long a file must hold still (0.5)\n") +
      FloodUsage() + HazardUsage() + CompareUsage() +
      "  -h, --help  show this text\n"
      "  --version   show the version\n"
      "\n"
      "Exit status: 0 on success, 1 when a file is refused (nothing is written),\n"
      "2 for a wrong command line, or a cell, point or frame the frames do not have.\n";
  return usage.c_str();
}

const char* ExportVersion() {
  return "quillmere-export " QM_VERSION "\n";
}

}  // namespace qm
