/*
 * Holds the four-cell SSE2 estimate of colour indices against ColourIndex, the one-cell formula.
 * For each range, Probes makes the values, and Estimate returns four indices with a mask of the
 * lanes it is certain of. A certain lane must match the formula exactly and must not be a value
 * for which the formula throws FloatFault; an uncertain one claims nothing and is passed over.
 * Without SSE2 the test is skipped.
 */
#include "core/render/colour_scale.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "core/render/colouring.h"

namespace qm {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// lo may lie above hi, equal it, or be infinite; the ranges below include all three.
struct Range {
  float lo, hi;
};

// Values that probe the estimate: uniform ones around the range, decimals as
// files write them, values landing on and next to every integer scaled value
// (boundaries and wraps), NODATA markers, and arbitrary bit patterns (NaN,
// infinities, subnormals).
[[maybe_unused]] std::vector<float> Probes(const Range& r, std::mt19937& rng) {
  std::vector<float> v;
  // The subtraction is done in double because -FLT_MAX .. FLT_MAX would overflow to infinity in
  // float.
  const double lo = r.lo, span = static_cast<double>(r.hi) - r.lo;
  const bool finite = std::isfinite(span);
  // Half a span beyond either end, so scaled values run from about -127 to 382 and wrap on both
  // sides.
  std::uniform_real_distribution<double> around(-0.5, 1.5);
  std::uniform_int_distribution<uint32_t> bits;
  for (int i = 0; i < 250'000; ++i) {
    if (finite) v.push_back(static_cast<float>(lo + around(rng) * span));
    v.push_back(std::bit_cast<float>(bits(rng)));
  }
  // k is the scaled value aimed at: 0 lands on lo, 255 on hi, and 256 is the first to wrap back to
  // index 0.
  for (int k = -600; k <= 900; ++k) {
    if (finite) {
      const auto x = static_cast<float>(lo + k * span / 255.0);
      float below = x, above = x;
      v.push_back(x);
      // Rounding to float can put x on either side of the boundary, so four neighbours each way
      // are taken along.
      for (int step = 0; step < 4; ++step) {
        v.push_back(below = std::nextafter(below, -kInf));
        v.push_back(above = std::nextafter(above, kInf));
      }
    }
    for (int d = 0; d < 40; ++d) {
      // k * 40 + d runs without gaps from -24000 to 36039, giving -24.000 to 36.039 here and
      // -240.00 to 360.39 below.
      v.push_back(static_cast<float>(k * 40 + d) / 1000.0f);
      v.push_back(static_cast<float>(k * 40 + d) / 100.0f);
    }
  }
  for (float marker : {-9999.0f, -9999.5f, 0.0f, -0.0f, -FLT_MAX, FLT_MAX, 1e20f, -1e20f, r.lo,
                       r.hi, std::nextafter(r.lo, kInf), std::nextafter(r.hi, -kInf)}) {
    v.push_back(marker);
  }
  while (v.size() % 4) v.push_back(0.0f);
  return v;
}

TEST(ColourScale, EstimateAgreesWithTheExtendedFormula) {
#if !QM_HAVE_SSE2
  GTEST_SKIP() << "the four-cell estimate is built only with SSE2";
#else
  const Range ranges[] = {
      {0.0f, 2.0f},        {12.5f, 87.25f},
      {1e20f, -1e20f},     {100.0f, 200.0f},
      {0.0f, 255.0f},      {95.0f, 185.0f},
      {-3.2f, 12.0f},      {0.0f, 0.001f},
      {200.0f, 100.0f},    {1.0f, std::nextafter(1.0f, 2.0f)},
      {0.0f, 1e-30f},      {0.0f, 1e-44f},
      {-FLT_MAX, FLT_MAX}, {-1e38f, 3e38f},
      {5.0f, 5.0f},        {0.0f, kInf},
      {-kInf, 0.0f},
  };
  // The fixed seed makes a failure repeat with the same values.
  std::mt19937 rng(20240611);
  std::size_t probed = 0, estimated = 0;
  for (const Range& r : ranges) {
    const std::vector<float> values = Probes(r, rng);
    const ColourScale scale(r.lo, r.hi);
    // Steps of four stay inside the vector because Probes pads its count to a multiple of four.
    for (std::size_t i = 0; i < values.size(); i += 4) {
      __m128i index, certain;
      scale.Estimate(_mm_loadu_ps(&values[i]), index, certain);
      alignas(16) uint32_t got[4], sure[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(got), index);
      _mm_store_si128(reinterpret_cast<__m128i*>(sure), certain);
      for (int lane = 0; lane < 4; ++lane) {
        if (!sure[lane]) continue;
        const float x = values[i + static_cast<std::size_t>(lane)];
        ++estimated;
        try {
          const auto exact = static_cast<uint32_t>(ColourIndex(x, r.lo, r.hi));
          // FAIL leaves the test at the first mismatch; going on could print millions of them.
          if (got[lane] != exact) {
            FAIL() << x << " over " << r.lo << " .. " << r.hi << ": estimate " << got[lane]
                   << ", exact " << exact;
          }
        } catch (const FloatFault&) {
          FAIL() << x << " over " << r.lo << " .. " << r.hi << " faults but was estimated";
        }
      }
    }
    probed += values.size();
  }
  // A finite range yields 633604 values and an infinite one 370092; 15 and 2 of them make
  // 10244244.
  EXPECT_GE(probed, 10'000'000u);
  // Most values take the fast way; the check above means something.
  EXPECT_GT(estimated, probed / 2);
#endif
}

}  // namespace
}  // namespace qm
