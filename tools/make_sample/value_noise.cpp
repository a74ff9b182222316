/*
 * Hashes integer lattice points to fixed values, blends the four around a point, and sums such
 * layers at doubling frequency. No state is kept, so equal arguments give equal results.
 */
#include "value_noise.h"

#include <cmath>

namespace sample {
namespace {

uint64_t Mix(uint64_t v) {
  // splitmix64's finaliser.
  v += 0x9E3779B97F4A7C15ull;
  v = (v ^ (v >> 30)) * 0xBF58476D1CE4E5B9ull;
  v = (v ^ (v >> 27)) * 0x94D049BB133111EBull;
  return v ^ (v >> 31);
}

double Smooth(double t) {
  return t * t * (3.0 - 2.0 * t);
}

}  // namespace

double LatticeValue(int64_t x, int64_t y, uint32_t seed) {
  const uint64_t h = Mix(static_cast<uint64_t>(x) ^ Mix(static_cast<uint64_t>(y) ^ Mix(seed)));
  // The top 53 bits fit a double exactly, so the result can't round up to 1.
  return static_cast<double>(h >> 11) / 9007199254740992.0;  // 2^53
}

double ValueNoise(double x, double y, uint32_t seed) {
  // floor, unlike a bare cast, suits negatives: -0.25 lies in cell -1 at fraction 0.75.
  const double fx = std::floor(x);
  const double fy = std::floor(y);
  const auto ix = static_cast<int64_t>(fx);
  const auto iy = static_cast<int64_t>(fy);
  const double tx = Smooth(x - fx);
  const double ty = Smooth(y - fy);
  const double top = LatticeValue(ix, iy, seed) * (1.0 - tx) + LatticeValue(ix + 1, iy, seed) * tx;
  const double bottom =
      LatticeValue(ix, iy + 1, seed) * (1.0 - tx) + LatticeValue(ix + 1, iy + 1, seed) * tx;
  return top * (1.0 - ty) + bottom * ty;
}

double FractalNoise(double x, double y, int octaves, uint32_t seed) {
  double sum = 0.0;
  double weight = 0.5;
  double total = 0.0;
  for (int i = 0; i < octaves; ++i) {
    const double scale = std::ldexp(1.0, i);
    sum += weight * ValueNoise(x * scale, y * scale, seed + static_cast<uint32_t>(i));
    total += weight;
    weight *= 0.5;
  }
  // Three octaves weigh 0.5 + 0.25 + 0.125 = 0.875, which this divides out. With no octaves it
  // would be 0/0.
  return sum / total;
}

}  // namespace sample
