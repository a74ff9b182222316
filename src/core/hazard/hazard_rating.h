// Hazard to people from the depth and speed of the water, cell by cell: the
// UK rating HR = d x (v + 0.5) + DF with its four classes, and Australian
// Rainfall and Runoff's six combined hazard classes H1-H6.
//
// Bounds, as the published tables give them:
// - UK (Defra/EA "Flood Risks to People", FD2320/FD2321, and its 2008
//   supplementary note): "less than 0.75" Low, "0.75 - 1.25" Moderate,
//   "1.25 - 2.0" Significant, "more than 2.0" Extreme. An HR of exactly 0.75
//   is Moderate and 2.0 is Significant, as written; 1.25 lies in two ranges
//   and takes the more severe, Significant. The debris factor counts only
//   where the water is 0.25 m deep or more: the guidance gives 0 below that
//   whatever the land use.
// - ARR (Book 6, Chapter 7, Table 6.7.4): H1 to H5 each hold where depth,
//   speed and their product are all at or under the class's limits; H6 is
//   everything beyond H5. A value on a limit is in the lower class.
//
// Depth and speed are 32-bit cells. A rating (and ARR's depth x speed) is
// worked out in double and rounded once to float, and every comparison with
// a bound is made in float: a depth written 0.3 is then on the 0.3 limit, as
// it was meant, and a class always agrees with the rating the map holds.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qm {

// Which class table a hazard map uses (`--hazard-classes uk|arr`).
enum class HazardScheme : uint8_t { Uk, Arr };

std::string_view HazardSchemeName(HazardScheme scheme);  // "uk", "arr"
std::optional<HazardScheme> HazardSchemeNamed(std::string_view name);

inline constexpr double kDefaultDebrisFactor = 1.0;
// Shallower than this, no debris factor.
inline constexpr double kDebrisDepth = 0.25;

// d x (v + 0.5) + DF; NaN where depth or speed is NaN.
float HazardRatingOf(float depth, float speed, double debrisFactor);

// The class number from 1 (the least hazard) to HazardClassCount; 0 for NaN.
int HazardClassOf(HazardScheme scheme, float depth, float speed, double debrisFactor);
int UkClassOfRating(float rating);
int ArrClassOf(float depth, float speed);

int HazardClassCount(HazardScheme scheme);  // 4 or 6
// "Low", "Moderate", "Significant", "Extreme"; "H1" ... "H6". Class from 1.
std::string_view HazardClassName(HazardScheme scheme, int hazardClass);
// What the class means for people, in the guidance's words.
std::string_view HazardClassMeaning(HazardScheme scheme, int hazardClass);

// Over cells of one size: the rating rounded once to float, and the class
// as a float number (NaN for none), where `wet` is the depth that counts as
// water. A dry cell, or one without depth or speed, has neither.
void HazardRatingCells(std::span<const float> depth, std::span<const float> speed, float wet,
                       double debrisFactor, std::span<float> out);
void HazardClassCells(HazardScheme scheme, std::span<const float> depth,
                      std::span<const float> speed, float wet, double debrisFactor,
                      std::span<float> out);

}  // namespace qm
