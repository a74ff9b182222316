#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/platform/platform.h"
#include "core/render/colouring.h"

namespace qm {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(ColourIndex, ScalesTruncatesAndWraps) {
  struct Case {
    float x, lo, hi;
    int index;
  };
  const Case cases[] = {
      // The water ramp over 0 .. 2.
      {0.002f, 0.0f, 2.0f, 0},
      {0.25f, 0.0f, 2.0f, 31},
      {0.5f, 0.0f, 2.0f, 63},
      {1.0f, 0.0f, 2.0f, 127},
      {1.5f, 0.0f, 2.0f, 191},
      {1.999f, 0.0f, 2.0f, 254},
      {2.0f, 0.0f, 2.0f, 255},
      {2.5f, 0.0f, 2.0f, 62},
      // The terrain greys over 12.5 .. 87.25, and NODATA cells wrapping.
      {12.5f, 12.5f, 87.25f, 0},
      {50.0f, 12.5f, 87.25f, 127},
      {87.25f, 12.5f, 87.25f, 255},
      {-9999.0f, 12.5f, 87.25f, 152},
      {-9999.0f, 100.0f, 200.0f, 104},
      {-9999.0f, 1e20f, -1e20f, 127},
      // Scaled values -1, -42.6, 256 and 318.75.
      {-1.0f, 0.0f, 255.0f, 255},
      {-42.6f, 0.0f, 255.0f, 214},
      {256.0f, 0.0f, 255.0f, 0},
      {318.75f, 0.0f, 255.0f, 62},
      // A flat range is valid: everything takes index 0.
      {5.0f, 5.0f, 5.0f, 0},
      {-9999.0f, 5.0f, 5.0f, 0},
      {kInf, 5.0f, 5.0f, 0},
      // An infinite top: every finite value scales to 0.
      {1.0e30f, 0.0f, kInf, 0},
      // Just inside the int64 range: 255 * 2^55 and its negative.
      {0x1p55f, 0.0f, 1.0f, 0},
      {-0x1p55f, 0.0f, 1.0f, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColourIndex(c.x, c.lo, c.hi), c.index) << c.x << " over " << c.lo << " .. " << c.hi;
  }
}

TEST(ColourIndex, ScaledValuesOutsideInt64AreInvalidOperations) {
  struct Case {
    float x, lo, hi;
  };
  const Case cases[] = {
      {0x1p56f, 0.0f, 1.0f},   // 255 * 2^56 >= 2^63
      {-0x1p56f, 0.0f, 1.0f},  // below -2^63 - 1
      {1e30f, 0.0f, 1e-30f},  {kNaN, 0.0f, 1.0f}, {kInf, 0.0f, 1.0f},
      {-kInf, 0.0f, 1.0f},    {kInf, 0.0f, kInf},  // inf / inf
      {1.0f, -kInf, 2.0f},                         // inf / inf
  };
  for (const Case& c : cases) {
    try {
      ColourIndex(c.x, c.lo, c.hi);
      ADD_FAILURE() << c.x << " over " << c.lo << " .. " << c.hi << " did not fault";
    } catch (const FloatFault& e) {
      EXPECT_STREQ(e.what(), "Invalid floating point operation");
    }
  }
}

TEST(ColourIndex, KeepsTheLowByteOfHugeScaledValuesWithA64BitSignificand) {
  if (!kX87LongDouble) GTEST_SKIP() << "needs long double in the x87 extended format";
  // 2^55 / 7 * 255 is about 2^60.2: a double keeps only multiples of 256
  // there and would give 0.
  EXPECT_EQ(182, ColourIndex(0x1p55f, 0.0f, 7.0f));
}

}  // namespace
}  // namespace qm
