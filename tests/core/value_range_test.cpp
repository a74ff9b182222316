#include "core/value_range.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace qm {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

Grid Row(const std::vector<float>& cells) {
  Grid g(static_cast<int32_t>(cells.size()), 1);
  for (std::size_t i = 0; i < cells.size(); ++i) g.Data()[i] = cells[i];
  return g;
}

GridHeader WithNoData(double noData) {
  GridHeader h;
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
      {"nodata skipped", {-9999.0f, 1.0f, 4.0f}, WithNoData(-9999.0), 1.0f, 4.0f},
      {"no nodata entry counts -9999", {-9999.0f, 1.0f}, {}, -9999.0f, 1.0f},
      {"fractional nodata kept exactly",
       {-9999.5f, -9999.0f},
       WithNoData(-9999.5),
       -9999.0f,
       -9999.0f},
      // 16777217 is not a float: the cell reads as 16777216 and is counted.
      {"nodata no float can hold", {16777216.0f, 1.0f}, WithNoData(16777217.0), 1.0f, 16777216.0f},
      {"non-finite cells skipped", {kNaN, kInf, -kInf, 0.5f}, {}, 0.5f, 0.5f},
      {"nan nodata matches nothing, nan still skipped",
       {kNaN, 2.0f},
       WithNoData(std::nan("")),
       2.0f,
       2.0f},
      {"all nodata keeps the start", {-9999.0f, -9999.0f}, WithNoData(-9999.0), 1e20f, -1e20f},
      {"all above 1e20 leave min", {3e20f, 2e20f}, {}, 1e20f, 3e20f},
      {"all below -1e20 leave max", {-3e20f}, {}, -3e20f, -1e20f},
  };
  for (const Case& c : cases) {
    ValueRange range;
    ScanGridRange(Row(c.cells), c.header, range);
    EXPECT_EQ(range.Min, c.min) << c.name;
    EXPECT_EQ(range.Max, c.max) << c.name;
  }
}

TEST(ScanGridRange, WidensOneRangeOverSeveralGridsAndEmptyGrids) {
  ValueRange range;
  ScanGridRange(Row({1.0f, 2.0f}), {}, range);
  ScanGridRange(Grid(0, 5), {}, range);
  ScanGridRange(Row({0.5f}), {}, range);
  EXPECT_EQ(range.Min, 0.5f);
  EXPECT_EQ(range.Max, 2.0f);
}

TEST(ScanGridRange, EqualValuesDoNotReplaceTheBoundStrictly) {
  // -0.0 == 0.0: the strict comparison keeps the first one seen.
  ValueRange range{0.0f, 0.0f};
  ScanGridRange(Row({-0.0f}), {}, range);
  EXPECT_FALSE(std::signbit(range.Min));
  EXPECT_FALSE(std::signbit(range.Max));
}

}  // namespace
}  // namespace qm
