#include "export/flood_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "export/option_values.h"

namespace qm {
namespace {

// The whole of `text` as one number.
template <typename T>
std::optional<T> Number(std::string_view text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::pair<std::string_view, std::string_view>> Split(std::string_view text, char at) {
  const std::size_t cut = text.find(at);
  if (cut == std::string_view::npos) return std::nullopt;
  return std::pair(text.substr(0, cut), text.substr(cut + 1));
}

std::optional<int32_t> Count(std::string_view text) {
  const std::optional<int32_t> n = Number<int32_t>(text);
  if (!n || *n < 0) return std::nullopt;
  return n;
}

// Frames are numbered from 1, as the viewer's label counts them.
std::optional<int32_t> FrameNumber(std::string_view text) {
  const std::optional<int32_t> n = Count(text);
  if (!n || *n < 1) return std::nullopt;
  return n;
}

std::optional<CellIndex> Cell(std::string_view text) {
  const auto parts = Split(text, ',');
  if (!parts) return std::nullopt;
  const auto col = Count(parts->first);
  const auto row = Count(parts->second);
  if (!col || !row) return std::nullopt;
  return CellIndex{*col, *row};
}

std::optional<MapPoint> Point(std::string_view text) {
  const auto parts = Split(text, ',');
  if (!parts) return std::nullopt;
  const auto x = Number<double>(parts->first);
  const auto y = Number<double>(parts->second);
  if (!x || !y || !std::isfinite(*x) || !std::isfinite(*y)) return std::nullopt;
  return MapPoint{*x, *y};
}

std::optional<std::pair<MapPoint, MapPoint>> Line(std::string_view text) {
  const auto ends = Split(text, ':');
  if (!ends) return std::nullopt;
  const auto from = Point(ends->first);
  const auto to = Point(ends->second);
  if (!from || !to) return std::nullopt;
  return std::pair(*from, *to);
}

std::optional<FloodMap> MapOption(std::string_view arg) {
  if (arg == "--max") return FloodMap::MaxDepth;
  if (arg == "--arrival") return FloodMap::Arrival;
  if (arg == "--duration") return FloodMap::Duration;
  return std::nullopt;
}

// Takes the value of option `name` and converts it with `parse`; `form` says
// what it should look like.
template <typename T, typename Parse>
void TakeParsed(std::string_view name, const char* form, const std::vector<std::string>& args,
                std::size_t& i, std::optional<T>& slot, Parse parse, std::string& problem) {
  std::optional<std::string> text;
  if (!TakeValue(name, args, i, text, problem)) return;
  if (slot) {
    problem = std::string(name) + " is given twice";
  } else if (!(slot = parse(*text))) {
    problem = std::string(name) + " needs " + form + ", not '" + *text + "'";
  }
}

}  // namespace

bool TakeFloodOption(const std::vector<std::string>& args, std::size_t& i, FloodRequest& request,
                     std::string& problem) {
  const std::string_view arg = args[i];
  if (const std::optional<FloodMap> map = MapOption(arg)) {
    if (std::find(request.maps.begin(), request.maps.end(), *map) == request.maps.end())
      request.maps.push_back(*map);
    std::sort(request.maps.begin(), request.maps.end());
  } else if (arg == "--grids") {
    request.grids = true;
  } else if (IsOption(arg, "--series")) {
    TakeParsed("--series", "COL,ROW (two whole numbers)", args, i, request.series, Cell, problem);
  } else if (IsOption(arg, "--profile")) {
    TakeParsed("--profile", "X0,Y0:X1,Y1 (map coordinates)", args, i, request.profile, Line,
               problem);
  } else if (IsOption(arg, "--frame")) {
    TakeParsed("--frame", "a frame number from 1", args, i, request.frame, FrameNumber, problem);
  } else {
    return false;
  }
  return true;
}

std::string FloodRequestProblem(const FloodRequest& r, bool hasOut, bool hasFrames,
                                bool otherMaps) {
  if (!r.maps.empty() && !hasOut) return "--max, --arrival and --duration need --out DIR";
  if (r.grids && r.maps.empty() && !otherMaps)
    return "--grids needs --max, --arrival, --duration, --max-speed, --max-hazard or "
           "--hazard-classes";
  if (r.series && r.profile) return "--series and --profile both print CSV; give one of them";
  if (r.profile && !r.frame) return "--profile needs --frame K";
  if (r.frame && !r.profile) return "--frame goes with --profile";
  if ((!r.maps.empty() || r.PrintsCsv()) && !hasFrames)
    return "the flood maps, --series and --profile need frame files";
  return {};
}

const char* FloodUsage() {
  return "  --max       with --out: write DIR/max.png, the largest depth of every cell over\n"
         "              all frames, in place of the frames\n"
         "  --arrival   with --out: write DIR/arrival.png, the first frame (numbered\n"
         "              from 1) in which each cell is wet (deeper than 0.001)\n"
         "  --duration  with --out: write DIR/duration.png, the number of frames in\n"
         "              which each cell is wet\n"
         "  --grids     also write each of those maps as an Esri ASCII grid (max.asc,\n"
         "              arrival.asc, duration.asc) with the frames' georeference and\n"
         "              NODATA_value -9999\n"
         "  --series COL,ROW\n"
         "              print the hydrograph of the cell as CSV: frame,file,h (no range\n"
         "              lines); h is empty where the frame has no data\n"
         "  --profile X0,Y0:X1,Y1 --frame K\n"
         "              print H of frame K (from 1) and Z along the line between the two\n"
         "              map positions as CSV: distance,col,row,h,z. Samples lie evenly\n"
         "              along the line, both ends included, at most one cell size apart;\n"
         "              each takes the cell that holds it (a cell's west and north edges\n"
         "              are its own).\n";
}

}  // namespace qm
