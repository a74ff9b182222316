// Smooth pseudo-random noise from an integer hash, so that the sample is the
// same on every machine and standard library (no <random> distributions).
#pragma once

#include <cstdint>

namespace sample {

// A value in [0, 1) for a lattice point and a seed.
double LatticeValue(int64_t x, int64_t y, uint32_t seed);
// Bilinear, smoothstepped value noise in [0, 1); one lattice cell per unit.
double ValueNoise(double x, double y, uint32_t seed);
// Octaves of value noise, each twice as fine and half as strong; in [0, 1).
double FractalNoise(double x, double y, int octaves, uint32_t seed);

}  // namespace sample
