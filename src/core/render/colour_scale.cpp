#include "core/render/colour_scale.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include "core/render/colouring.h"

namespace qm {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

float EstimateScale(float lo, float hi) {
  // A flat range scales every finite value to 0, as the exact formula does.
  if (hi == lo) return 0.0f;
  const double scale = 255.0 / (static_cast<double>(hi) - static_cast<double>(lo));
  // A tiny range overflows; an infinite scale is never trusted.
  if (std::fabs(scale) > FLT_MAX) return scale > 0 ? kInfinity : -kInfinity;
  return static_cast<float>(scale);
}

}  // namespace

ColourScale::ColourScale(float lo, float hi) : lo_(lo), hi_(hi), scale_(EstimateScale(lo, hi)) {}

uint32_t ColourScale::Index(float x) const {
  return static_cast<uint32_t>(ColourIndex(x, lo_, hi_));
}

}  // namespace qm
