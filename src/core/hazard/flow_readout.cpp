#include "core/hazard/flow_readout.h"

#include <array>
#include <cmath>
#include <limits>

#include "core/text/number_format.h"

namespace qm {
namespace {

constexpr std::array<std::string_view, 16> kPoints = {"N",  "NNE", "NE", "ENE", "E",  "ESE",
                                                      "SE", "SSE", "S",  "SSW", "SW", "WSW",
                                                      "W",  "WNW", "NW", "NNW"};

}  // namespace

double FlowBearing(float vx, float vy) {
  if (!std::isfinite(vx) || !std::isfinite(vy) || (vx == 0.0f && vy == 0.0f))
    return std::numeric_limits<double>::quiet_NaN();
  constexpr double kDegrees = 180.0 / 3.14159265358979323846;
  const double bearing = std::atan2(static_cast<double>(vx), static_cast<double>(vy)) * kDegrees;
  return bearing < 0.0 ? bearing + 360.0 : bearing;
}

std::string_view CompassPoint(double bearing) {
  if (!std::isfinite(bearing)) return {};
  const auto sector = static_cast<std::size_t>(std::floor(bearing / 22.5 + 0.5)) % kPoints.size();
  return kPoints[sector];
}

std::string FlowText(float vx, float vy) {
  if (!std::isfinite(vx) || !std::isfinite(vy)) return {};
  const double speed = std::hypot(static_cast<double>(vx), static_cast<double>(vy));
  std::string text = "V: " + FormatFixed(speed, 0, 3) + " m/s";
  const double bearing = FlowBearing(vx, vy);
  if (std::isnan(bearing)) return text;
  // Whole degrees as a bearing is written: 000 to 359.
  const int whole = static_cast<int>(std::lround(bearing)) % 360;
  std::string degrees = std::to_string(whole);
  degrees.insert(0, 3 - degrees.size(), '0');
  return text + " to " + degrees + "\u00b0 " + std::string(CompassPoint(bearing));
}

std::string HazardText(float depth, float speed, float wet, double debrisFactor,
                       HazardScheme scheme) {
  if (!(depth > wet) || !std::isfinite(depth) || !std::isfinite(speed) || speed < 0.0f) return {};
  const float rating = HazardRatingOf(depth, speed, debrisFactor);
  return "HR: " + FormatFixed(rating, 0, 3) + " " +
         std::string(HazardClassName(scheme, HazardClassOf(scheme, depth, speed, debrisFactor)));
}

}  // namespace qm
