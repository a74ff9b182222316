/*
 * Checks how ScanGridRange widens a ValueRange that the caller owns, so that several grids can be
 * scanned into one range. Small one-row grids cover which cells count: NODATA, NaN and infinities
 * are left out. A grid of three million cells is then scanned with and without a ThreadPool, and
 * both results must agree down to the sign of zero.
 */
#include "core/raster/value_range.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/work/thread_pool.h"

namespace qm {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

Grid Row(const std::vector<float>& cells) {
  Grid g(static_cast<int32_t>(cells.size()), 1);
  for (std::size_t i = 0; i < cells.size(); ++i) g.Data()[i] = cells[i];
  return g;
}

GridHeader WithNoData(float noData) {
  GridHeader h;
  // The flag is what makes NoData count; a default header leaves -9999 an ordinary value.
  h.HasNoData = true;
  h.NoData = noData;
  return h;
}

TEST(ScanGridRange, LeavesOutNoDataAndNonFiniteCells) {
  struct Case {
    const char* name;
    std::vector<float> cells;
    GridHeader header;
    float min, max;
  };
  const Case cases[] = {
      {"plain", {3.0f, -1.5f, 2.0f}, {}, -1.5f, 3.0f},
      {"nodata skipped", {-9999.0f, 1.0f, 4.0f}, WithNoData(-9999.0f), 1.0f, 4.0f},
      {"no nodata entry counts -9999", {-9999.0f, 1.0f}, {}, -9999.0f, 1.0f},
      {"fractional nodata kept exactly",
       {-9999.5f, -9999.0f},
       WithNoData(-9999.5f),
       -9999.0f,
       -9999.0f},
      // 16777217 is not a float: cell and NODATA both read as 16777216, as GDAL compares them.
      {"nodata no float can hold", {16777216.0f, 1.0f}, WithNoData(16777216.0f), 1.0f, 1.0f},
      {"non-finite cells skipped", {kNaN, kInf, -kInf, 0.5f}, {}, 0.5f, 0.5f},
      {"nan nodata matches nothing, nan still skipped", {kNaN, 2.0f}, WithNoData(kNaN), 2.0f, 2.0f},
      {"all nodata keeps the start", {-9999.0f, -9999.0f}, WithNoData(-9999.0f), 1e20f, -1e20f},
      {"all above 1e20 leave min", {3e20f, 2e20f}, {}, 1e20f, 3e20f},
      {"all below -1e20 leave max", {-3e20f}, {}, -3e20f, -1e20f},
  };
  for (const Case& c : cases) {
    // A fresh range is inverted, Min 1e20 and Max -1e20, so an ordinary first cell replaces both.
    // Cells beyond those starts move one bound only: 3e20 and 2e20 raise Max to 3e20 but leave Min
    // at 1e20.
    ValueRange range;
    ScanGridRange(Row(c.cells), c.header, range);
    EXPECT_EQ(range.Min, c.min) << c.name;
    EXPECT_EQ(range.Max, c.max) << c.name;
  }
}

TEST(ScanGridRange, WidensOneRangeOverSeveralGridsAndEmptyGrids) {
  ValueRange range;
  ScanGridRange(Row({1.0f, 2.0f}), {}, range);
  // A grid without columns has no cells and must leave the range as it was.
  ScanGridRange(Grid(0, 5), {}, range);
  ScanGridRange(Row({0.5f}), {}, range);
  EXPECT_EQ(range.Min, 0.5f);
  EXPECT_EQ(range.Max, 2.0f);
}

TEST(ScanGridRange, EqualValuesDoNotReplaceTheBoundStrictly) {
  // -0.0 == 0.0: the strict comparison keeps the first one seen.
  ValueRange range{0.0f, 0.0f};
  ScanGridRange(Row({-0.0f}), {}, range);
  // EXPECT_EQ takes -0 and +0 as equal, so only the sign bit tells whether the bound was replaced.
  EXPECT_FALSE(std::signbit(range.Min));
  EXPECT_FALSE(std::signbit(range.Max));
}

// Blocks scanned in parallel must give the one-pass result, ties of -0 and +0
// included, whichever block holds the extreme first.
TEST(ScanGridRange, APoolGivesTheOnePassResult) {
  ThreadPool pool(4);
  const int32_t cols = 1500, rows = 2000;  // about three blocks
  const struct {
    const char* name;
    std::size_t first, second;  // where -0 and +0 stand
  } cases[] = {{"-0 first", 10, 2'900'000}, {"+0 first", 2'900'000, 10}, {"same block", 5, 6}};
  for (const auto& c : cases) {
    Grid g(cols, rows);
    // The background runs from 1 to 97, which leaves the two planted zeros as the only candidates
    // for the minimum.
    for (std::size_t i = 0; i < g.CellCount(); ++i) g.Data()[i] = 1.0f + static_cast<float>(i % 97);
    g.Data()[c.first] = -0.0f;
    g.Data()[c.second] = 0.0f;
    // The skipped cells lie well inside the grid, away from the first block, so later blocks have
    // to apply the same rules.
    g.Data()[1'200'000] = kNaN;
    g.Data()[2'100'000] = -9999.0f;
    ValueRange one, pooled;
    ScanGridRange(g, WithNoData(-9999.0f), one);
    ScanGridRange(g, WithNoData(-9999.0f), pooled, &pool);
    // When block results are merged, the zero with the lower index must win: with +0 at 10 and -0
    // at 2,900,000 the sign bit has to be clear.
    EXPECT_EQ(std::signbit(pooled.Min), std::signbit(one.Min)) << c.name;
    EXPECT_EQ(pooled.Min, one.Min) << c.name;
    EXPECT_EQ(pooled.Max, one.Max) << c.name;
  }
}

}  // namespace
}  // namespace qm
