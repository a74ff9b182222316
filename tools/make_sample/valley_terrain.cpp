#include "valley_terrain.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "value_noise.h"

namespace sample {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

double SmoothStep(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

// The valley's shape at one column, in cells.
struct Section {
  double axis;       // centre line of the valley
  double river;      // centre line of the channel
  double halfFloor;  // half width of the flat floor
};

Section SectionAt(double x, double cols, double rows, uint32_t seed) {
  const double u = x / cols;
  Section s{};
  s.axis = rows * (0.5 + 0.09 * std::sin(kTwoPi * 1.1 * u + 0.6) +
                   0.03 * std::sin(kTwoPi * 3.1 * u + 1.3));
  // Meanders of uneven length and swing.
  const double wander = FractalNoise(x / 45, 0.5, 2, seed + 40) - 0.5;
  s.river = s.axis + rows * (0.045 * std::sin(kTwoPi * x / 75.0 + 6.0 * wander) + 0.08 * wander);
  s.halfFloor = rows * (0.2 + 0.05 * std::sin(x / 40.0));
  return s;
}

double Elevation(const Section& s, double x, double y, double rows, uint32_t seed) {
  const double fromAxis = std::abs(y - s.axis);
  const double fromRiver = std::abs(y - s.river);
  // Floor: down to the east, rising gently away from the river, a little relief.
  double z =
      150.0 - 0.085 * x + 0.025 * fromRiver + 1.6 * (FractalNoise(x / 18, y / 18, 3, seed) - 0.5);
  // Sides: a steep rise, then hills that grow with the distance from the floor.
  const double side = (fromAxis - s.halfFloor) / (0.25 * rows);
  z += 12.0 * SmoothStep(side) + 4.0 * std::max(side, 0.0);
  z += 10.0 * SmoothStep(side + 0.3) * FractalNoise(x / 28, y / 28, 3, seed + 10);
  // The channel: a metre and a half below its banks.
  constexpr double kHalfChannel = 2.5;
  if (fromRiver < kHalfChannel) {
    const double t = fromRiver / kHalfChannel;
    z -= 1.6 * (1.0 - t * t);
  }
  return z;
}

// Beyond this distance from the axis the survey has no data; ragged, and
// different on the two sides.
double DataEdge(const Section& s, double x, bool north, double rows, uint32_t seed) {
  const uint32_t sideSeed = seed + (north ? 20u : 30u);
  return s.halfFloor + rows * (0.11 + 0.1 * FractalNoise(x / 14, north ? 3.5 : 7.5, 3, sideSeed));
}

}  // namespace

Valley MakeValleyTerrain(std::size_t cols, std::size_t rows, uint32_t seed) {
  Valley v{Raster(cols, rows), std::vector<double>(cols)};
  const auto c = static_cast<double>(cols);
  const auto r = static_cast<double>(rows);
  for (std::size_t col = 0; col < cols; ++col) {
    const double x = static_cast<double>(col);
    const Section s = SectionAt(x, c, r, seed);
    v.riverRow[col] = s.river;
    for (std::size_t row = 0; row < rows; ++row) {
      const double y = static_cast<double>(row);
      const bool north = y < s.axis;
      const bool outside = std::abs(y - s.axis) > DataEdge(s, x, north, r, seed);
      v.terrain.At(row, col) = outside ? kNoData : Elevation(s, x, y, r, seed);
    }
  }
  return v;
}

}  // namespace sample
