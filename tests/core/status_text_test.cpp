#include "core/text/status_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/text/number_format.h"
#include "core/text/run_readout.h"

namespace qm {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(FormatFixed, PrintsLikePrintfWithNineteenSignificantDigits) {
  struct Case {
    double value;
    int width, precision;
    const char* text;
  };
  const Case cases[] = {
      {0.0, 5, 2, " 0.00"},
      {2.5, 5, 2, " 2.50"},
      {-3.2f, 5, 2, "-3.20"},
      {101.25, 5, 2, "101.25"},  // wider than its field: printed whole
      {0.005, 5, 2, " 0.01"},    // 0.005 is a little above one half
      {0.125, 5, 2, " 0.12"},    // an exact tie rounds to even
      {-0.001, 5, 2, "-0.00"},
      {1e20f, 5, 2, "100000002004087734300.00"},
      {-1e20f, 5, 2, "-100000002004087734300.00"},
      {9999999999999999999.0, 5, 2, "10000000000000000000.00"},
      {123456789012345678.0, 5, 2, "123456789012345680.00"},
      {1.2345678901234567e-5, 0, 25, "0.0000123456789012345678100"},
      {501250.0, 10, 1, "  501250.0"},
      {4100099.75, 10, 1, " 4100099.8"},
      {0.5, 7, 3, "  0.500"},
      {1234.5678f, 7, 3, "1234.568"},
      {-9999.0, 7, 3, "-9999.000"},
      {kInf, 7, 3, "   +INF"},
      {-kInf, 5, 2, " -INF"},
      {kNaN, 7, 3, "   +NAN"},
      {-kNaN, 7, 3, "   -NAN"},
      {kInf, 2, 2, "+INF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatFixed(c.value, c.width, c.precision), c.text) << c.value;
  }
}

TEST(FormatInt, PadsToTheWidthAndNeverCuts) {
  EXPECT_EQ(FormatInt(50, 4), "  50");
  EXPECT_EQ(FormatInt(-2, 4), "  -2");
  EXPECT_EQ(FormatInt(123456, 4), "123456");
  EXPECT_EQ(FormatInt(-9223372036854775807 - 1, 4), "-9223372036854775808");
}

TEST(RangeText, PrefixThenBothBounds) {
  EXPECT_EQ(RangeText("H Range: ", 0.0f, 2.5f), "H Range:  0.00    2.50");
  EXPECT_EQ(RangeText("Z Range: ", 101.25f, 245.5f), "Z Range: 101.25   245.50");
  EXPECT_EQ(RangeText("H Range: ", -3.2f, 12.0f), "H Range: -3.20   12.00");
  EXPECT_EQ(RangeText("H Range: ", 1e20f, -1e20f),
            "H Range: 100000002004087734300.00   -100000002004087734300.00");
}

Grid Filled(int32_t cols, int32_t rows, float value) {
  Grid g(cols, rows);
  std::fill_n(g.Data(), g.CellCount(), value);
  return g;
}

TEST(PointerReadout, CellMapAndValues) {
  const Grid h = Filled(300, 400, 0.5f);
  const Grid dem = Filled(300, 400, 123.25f);
  const Grid smallDem = Filled(10, 10, 7.0f);
  const Grid big = Filled(300, 400, 1234.5678f);
  const Grid noData = Filled(300, 400, -9999.0f);
  const Grid infinite = Filled(300, 400, std::numeric_limits<float>::infinity());
  const ReadoutInput base{32, 25.0f, 500000.0f, 4100000.0f, 300, 400, &h, &dem};
  struct Case {
    const char* name;
    ReadoutInput in;
    int32_t x, y;
    Readout out;
  };
  auto with = [&](auto change) {
    ReadoutInput in = base;
    change(in);
    return in;
  };
  const Case cases[] = {
      {"inside",
       base,
       101,
       45,
       {"File:   50   22", "Map:   501250.0  4109450.0", "H:   0.500  Z: 123.250"}},
      {"no terrain",
       with([](auto& in) { in.Dem = nullptr; }),
       101,
       45,
       {"File:   50   22", "Map:   501250.0  4109450.0", "H:   0.500"}},
      {"zoomed out",
       with([](auto& in) { in.ZoomSixteenths = 8; }),
       10,
       0,
       {"File:   20    0", "Map:   500500.0  4110000.0", "H:   0.500  Z: 123.250"}},
      // No cell under the pointer: nothing is named, not a clamped edge cell.
      {"half a cell left of the grid", base, -1, 0, {}},
      {"left of the grid", base, -40, 0, {}},
      {"above the grid", base, 10, -1, {}},
      {"beyond the bottom right", base, 20000, 30000, {}},
      {"just past the last column", base, 600, 0, {}},
      {"just past the last row", base, 0, 800, {}},
      {"the last cell",
       base,
       599,
       799,
       {"File:  299  399", "Map:   507475.0  4100025.0", "H:   0.500  Z: 123.250"}},
      {"terrain smaller than the frame",
       with([&](auto& in) { in.Dem = &smallDem; }),
       101,
       45,
       {"File:   50   22", "Map:   501250.0  4109450.0", "H:   0.500"}},
      {"terrain only where it covers",
       with([&](auto& in) { in.Dem = &smallDem; }),
       0,
       0,
       {"File:    0    0", "Map:   500000.0  4110000.0", "H:   0.500  Z:   7.000"}},
      {"no frame grid",
       with([](auto& in) { in.H = nullptr; }),
       101,
       45,
       {"File:   50   22", "Map:   501250.0  4109450.0", "  Z: 123.250"}},
      {"wide values",
       with([&](auto& in) { in.H = &noData, in.Dem = &big; }),
       0,
       0,
       {"File:    0    0", "Map:   500000.0  4110000.0", "H: -9999.000  Z: 1234.568"}},
      {"cells equal to their files' NODATA",
       with([&](auto& in) {
         in.H = &noData, in.Dem = &noData, in.HNoData = in.DemNoData = -9999.0f;
       }),
       0,
       0,
       {"File:    0    0", "Map:   500000.0  4110000.0", "H: no data  Z: no data"}},
      {"only the terrain's NODATA",
       with([&](auto& in) { in.Dem = &noData, in.DemNoData = -9999.0f; }),
       0,
       0,
       {"File:    0    0", "Map:   500000.0  4110000.0", "H:   0.500  Z: no data"}},
      {"a non-finite cell keeps its text beside a NODATA",
       with([&](auto& in) { in.Dem = &infinite, in.DemNoData = -9999.0f; }),
       0,
       0,
       {"File:    0    0", "Map:   500000.0  4110000.0", "H:   0.500  Z:    +INF"}},
      {"infinite terrain",
       with([&](auto& in) { in.Dem = &infinite; }),
       0,
       0,
       {"File:    0    0", "Map:   500000.0  4110000.0", "H:   0.500  Z:    +INF"}},
      // In double the north edge of row 3 is 4100099.7 exactly as printed,
      // with a second decimal so that rows 0.1 apart never print alike.
      {"map y in double, decimals to the cell size",
       with([](auto& in) { in.ZoomSixteenths = 16, in.CellSize = 0.1, in.GridRows = 1000; }),
       0,
       3,
       {"File:    0    3", "Map:  500000.00 4100099.70", "H:   0.500  Z: 123.250"}},
      {"0.25 m cells at a northing of 4.6 million",
       with([](auto& in) { in.ZoomSixteenths = 16, in.CellSize = 0.25, in.YllCorner = 4600000.0; }),
       1,
       399,
       {"File:    1  399", "Map:  500000.25 4600000.25", "H:   0.500  Z: 123.250"}},
      {"1 arc-second cells in degrees",
       with([](auto& in) {
         in.ZoomSixteenths = 16, in.CellSize = 1.0 / 3600, in.XllCorner = 12.0, in.YllCorner = 42.0,
         in.GridRows = 400;
       }),
       1,
       399,
       {"File:    1  399", "Map:   12.00028   42.00028", "H:   0.500  Z: 123.250"}},
      {"nothing loaded", ReadoutInput{16, 0.0f, 0.0f, 0.0f, -1, -1, nullptr, nullptr}, 5, 5, {}},
  };
  for (const Case& c : cases) {
    const Readout r = PointerReadout(c.in, c.x, c.y);
    EXPECT_EQ(r.File, c.out.File) << c.name;
    EXPECT_EQ(r.Map, c.out.Map) << c.name;
    EXPECT_EQ(r.Value, c.out.Value) << c.name;
  }
}

// Several runs: every run named, in view order, whatever each one lacks.
TEST(RunsReadout, EachRunNamedWithItsDepthOrWhyItHasNone) {
  using S = RunDepth::State;
  const std::vector<RunDepth> runs = {{"base", S::Value, 0.5f},
                                      {"scheme", S::NoData},
                                      {"late", S::NoFrame},
                                      {"west", S::Outside},
                                      {"deep", S::Value, 1234.5678f}};
  EXPECT_EQ(RunsReadoutText(runs, " | ", "  Z: 123.250"),
            "base H:   0.500 | scheme H: no data | late: no frame | west: outside its grid | "
            "deep H: 1234.568  Z: 123.250");
  EXPECT_EQ(RunsReadoutText(std::span(runs).first(1), "\n", ""), "base H:   0.500");
  EXPECT_EQ(DifferenceReadoutText(-0.25f), "  B-A:  -0.250");
  EXPECT_EQ(DifferenceReadoutText(std::numeric_limits<float>::quiet_NaN()), "  B-A: none");
}

}  // namespace
}  // namespace qm
