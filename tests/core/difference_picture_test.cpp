// The difference view's picture: B laid out on A's grid, B - A where either
// is wet, the terrain where both are dry or either has no data.
#include "core/compare/difference_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "grid_of.h"

namespace qm {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kNoData = -9999.0f;

FramePicture Picture(std::vector<float> cells, float noData = kNaN) {
  auto h =
      std::make_shared<const Grid>(testing::GridOf(static_cast<int32_t>(cells.size()), 1, cells));
  RenderParams params;
  params.HMax = 2.0f;
  params.HNoData = noData;
  return FramePicture(h, nullptr, params);
}

GridGeometry Row(int32_t cols, double west) {
  return GridGeometry{cols, 1, west, 0.0, 1.0, 1.0};
}

TEST(DifferencePicture, BMinusAOnAsGrid) {
  const struct {
    const char* what;
    FramePicture a, b;
    GridGeometry bGrid;
    std::vector<float> difference;  // NaN: the terrain shows
    float limit;
  } cases[] = {
      {"the same grid",
       Picture({0.5f, 0.0f, 1.0f, kNoData, 0.3f}, kNoData),
       Picture({0.6f, 0.0f, 0.5f, 1.0f, 0.305f}),
       Row(5, 0),
       {0.6f - 0.5f, kNaN, -0.5f, kNaN, 0.305f - 0.3f},
       0.5f},
      {"B one cell east",
       Picture({0.5f, 0.0f, 1.0f, 0.2f, 0.0f}),
       Picture({0.6f, 0.0f, 0.5f, 1.0f, 0.0f}),
       Row(5, 1),
       {kNaN, 0.6f, -1.0f, 0.3f, 1.0f},
       1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const DifferencePicture d = DifferenceOf(c.a, Row(5, 0), c.b, c.bGrid, 0.01f);
    ASSERT_EQ(d.picture.Width(), 5);
    for (int32_t col = 0; col < 5; ++col) {
      const float want = c.difference[static_cast<std::size_t>(col)];
      const float got = d.picture.h->At(0, col);
      if (std::isnan(want))
        EXPECT_TRUE(std::isnan(got)) << col;
      else
        EXPECT_FLOAT_EQ(got, want) << col;
    }
    EXPECT_FLOAT_EQ(d.range.Limit, c.limit);
    EXPECT_FLOAT_EQ(d.range.Tolerance, 0.01f);
  }
}

TEST(DifferencePicture, RampWhiteWithinToleranceTerrainWhereDryInBoth) {
  const DifferencePicture d = DifferenceOf(Picture({0.5f, 0.0f, 1.0f, 0.3f}), Row(4, 0),
                                           Picture({0.6f, 0.0f, 0.5f, 0.305f}), Row(4, 0), 0.01f);
  const uint32_t* words = d.picture.words->Row(0);
  EXPECT_EQ(words[0], DivergingColour(0.1f, d.range));
  EXPECT_EQ(words[2], kShallowerEnd);  // the largest change is the bar's end
  EXPECT_EQ(words[3], 0xFFFFFFu);      // within the tolerance
  EXPECT_NE(words[1], 0xFFFFFFu);      // dry in both: the terrain, not "unchanged" white
}

}  // namespace
}  // namespace qm
