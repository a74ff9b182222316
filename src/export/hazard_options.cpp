#include "export/hazard_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "export/option_values.h"

namespace qm {
namespace {

void AddMap(HazardRequest& request, HazardMap map) {
  if (std::find(request.maps.begin(), request.maps.end(), map) == request.maps.end())
    request.maps.push_back(map);
  std::sort(request.maps.begin(), request.maps.end());
}

template <typename T>
std::optional<T> Number(std::string_view text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

bool TakeHazardOption(const std::vector<std::string>& args, std::size_t& i, HazardRequest& request,
                      std::string& problem) {
  const std::string_view arg = args[i];
  std::optional<std::string> text;
  if (arg == "--max-speed") {
    AddMap(request, HazardMap::MaxSpeed);
  } else if (arg == "--max-hazard") {
    AddMap(request, HazardMap::MaxRating);
  } else if (arg == "--arrows") {
    request.arrows = true;
  } else if (IsOption(arg, "--hazard-classes")) {
    if (!TakeValue("--hazard-classes", args, i, text, problem)) return true;
    const std::optional<HazardScheme> scheme = HazardSchemeNamed(*text);
    if (!scheme) {
      problem = "--hazard-classes needs uk or arr, not '" + *text + "'";
      return true;
    }
    request.scheme = *scheme;
    AddMap(request, HazardMap::WorstClass);
  } else if (IsOption(arg, "--debris-factor")) {
    if (!TakeValue("--debris-factor", args, i, text, problem)) return true;
    const std::optional<double> df = Number<double>(*text);
    if (!df || !std::isfinite(*df) || *df < 0.0) {
      problem = "--debris-factor needs a number of 0 or more, not '" + *text + "'";
      return true;
    }
    request.debrisFactor = *df;
  } else if (IsOption(arg, "--arrow-spacing")) {
    if (!TakeValue("--arrow-spacing", args, i, text, problem)) return true;
    const std::optional<int32_t> n = Number<int32_t>(*text);
    if (!n || *n < 8 || *n > 512) {
      problem = "--arrow-spacing needs a whole number of pixels from 8 to 512, not '" + *text + "'";
      return true;
    }
    request.arrowSpacing = *n;
  } else {
    return false;
  }
  return true;
}

const char* HazardUsage() {
  return "  --max-speed with --out: write DIR/max-speed.png, the largest speed (m/s) of\n"
         "              every cell while it is wet; needs the run's velocity (.Vx and\n"
         "              .Vy, vx_ and vy_ files, two-band files or NetCDF variables)\n"
         "  --max-hazard\n"
         "              with --out: write DIR/max-hazard.png, the largest hazard rating\n"
         "              HR = d x (v + 0.5) + DF of every cell (UK, Defra/EA FD2320)\n"
         "  --hazard-classes uk|arr\n"
         "              with --out: write DIR/hazard-classes.png, the worst class each\n"
         "              cell reaches: uk Low, Moderate, Significant, Extreme (1-4);\n"
         "              arr H1 to H6, Australian Rainfall and Runoff's combined hazard\n"
         "  --debris-factor DF\n"
         "              the debris factor of the rating, 1.0 by default; it counts where\n"
         "              the water is 0.25 m deep or more\n"
         "  --arrows    draw velocity arrows over the frames' PNGs and the clip's frames,\n"
         "              one every 24 pixels\n"
         "  --arrow-spacing N\n"
         "              pixels between arrows (8 to 512)\n"
         "  --grids also writes max-speed.asc, max-hazard.asc, hazard-classes.asc.\n";
}

}  // namespace qm
