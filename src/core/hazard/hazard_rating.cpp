#include "core/hazard/hazard_rating.h"

#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/text/ascii_case.h"

namespace qm {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// ARR's limits of H1 to H5: depth (m), speed (m/s), depth x speed (m2/s).
struct ArrLimit {
  float depth, speed, product;
};
constexpr std::array<ArrLimit, 5> kArrLimits = {{
    {0.3f, 2.0f, 0.3f},
    {0.5f, 2.0f, 0.6f},
    {1.2f, 2.0f, 0.6f},
    {2.0f, 2.0f, 1.0f},
    {4.0f, 4.0f, 4.0f},
}};

constexpr std::array<std::string_view, 4> kUkNames = {"Low", "Moderate", "Significant", "Extreme"};
constexpr std::array<std::string_view, 4> kUkMeanings = {"Caution", "Danger for some",
                                                         "Danger for most", "Danger for all"};
constexpr std::array<std::string_view, 6> kArrNames = {"H1", "H2", "H3", "H4", "H5", "H6"};
constexpr std::array<std::string_view, 6> kArrMeanings = {
    "Generally safe for vehicles, people and buildings",
    "Unsafe for small vehicles",
    "Unsafe for vehicles, children and the elderly",
    "Unsafe for vehicles and people",
    "Unsafe for vehicles and people; all buildings vulnerable to structural damage",
    "Unsafe for vehicles and people; all building types vulnerable to failure"};

// Depth and speed of a cell that has a hazard: wet, with data in both.
bool Rated(float depth, float speed, float wet) {
  return depth > wet && std::isfinite(depth) && std::isfinite(speed) && speed >= 0.0f;
}

void CheckSizes(std::span<const float> depth, std::span<const float> speed, std::span<float> out) {
  if (depth.size() != speed.size() || depth.size() != out.size())
    throw std::invalid_argument("hazard cells of different sizes");
}

template <std::size_t N>
std::string_view Pick(const std::array<std::string_view, N>& names, int hazardClass) {
  if (hazardClass < 1 || hazardClass > static_cast<int>(N)) return {};
  return names[static_cast<std::size_t>(hazardClass - 1)];
}

}  // namespace

std::string_view HazardSchemeName(HazardScheme scheme) {
  return scheme == HazardScheme::Uk ? "uk" : "arr";
}

std::optional<HazardScheme> HazardSchemeNamed(std::string_view name) {
  for (HazardScheme s : {HazardScheme::Uk, HazardScheme::Arr})
    if (AsciiLower(name) == HazardSchemeName(s)) return s;
  return std::nullopt;
}

float HazardRatingOf(float depth, float speed, double debrisFactor) {
  if (std::isnan(depth) || std::isnan(speed)) return kNaN;
  const double debris = depth >= static_cast<float>(kDebrisDepth) ? debrisFactor : 0.0;
  return static_cast<float>(static_cast<double>(depth) * (static_cast<double>(speed) + 0.5) +
                            debris);
}

int UkClassOfRating(float rating) {
  if (std::isnan(rating)) return 0;
  if (rating < 0.75f) return 1;
  if (rating < 1.25f) return 2;
  if (rating <= 2.0f) return 3;
  return 4;
}

int ArrClassOf(float depth, float speed) {
  if (std::isnan(depth) || std::isnan(speed)) return 0;
  const auto product = static_cast<float>(static_cast<double>(depth) * speed);
  for (std::size_t i = 0; i < kArrLimits.size(); ++i) {
    const ArrLimit& l = kArrLimits[i];
    if (depth <= l.depth && speed <= l.speed && product <= l.product)
      return static_cast<int>(i) + 1;
  }
  return 6;
}

int HazardClassOf(HazardScheme scheme, float depth, float speed, double debrisFactor) {
  if (scheme == HazardScheme::Arr) return ArrClassOf(depth, speed);
  return UkClassOfRating(HazardRatingOf(depth, speed, debrisFactor));
}

int HazardClassCount(HazardScheme scheme) {
  return scheme == HazardScheme::Uk ? static_cast<int>(kUkNames.size())
                                    : static_cast<int>(kArrNames.size());
}

std::string_view HazardClassName(HazardScheme scheme, int hazardClass) {
  return scheme == HazardScheme::Uk ? Pick(kUkNames, hazardClass) : Pick(kArrNames, hazardClass);
}

std::string_view HazardClassMeaning(HazardScheme scheme, int hazardClass) {
  return scheme == HazardScheme::Uk ? Pick(kUkMeanings, hazardClass)
                                    : Pick(kArrMeanings, hazardClass);
}

void HazardRatingCells(std::span<const float> depth, std::span<const float> speed, float wet,
                       double debrisFactor, std::span<float> out) {
  CheckSizes(depth, speed, out);
  for (std::size_t i = 0; i < depth.size(); ++i)
    out[i] = Rated(depth[i], speed[i], wet) ? HazardRatingOf(depth[i], speed[i], debrisFactor)
                                            : std::numeric_limits<float>::quiet_NaN();
}

void HazardClassCells(HazardScheme scheme, std::span<const float> depth,
                      std::span<const float> speed, float wet, double debrisFactor,
                      std::span<float> out) {
  CheckSizes(depth, speed, out);
  for (std::size_t i = 0; i < depth.size(); ++i)
    out[i] = Rated(depth[i], speed[i], wet)
                 ? static_cast<float>(HazardClassOf(scheme, depth[i], speed[i], debrisFactor))
                 : std::numeric_limits<float>::quiet_NaN();
}

}  // namespace qm
