/*
 * Holds the quick forecast of MayFault against what colouring really does. ScanWetCells and
 * ScanGroundCells reduce the frame and the terrain to extents, MayFault judges from those, and
 * CheckColouring goes through the colouring itself and throws FloatFault if a value cannot be
 * scaled. The second test looks at the extents directly, to see that NODATA cells stay out of
 * their bounds.
 */
#include "core/render/colouring_check.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

#include "core/work/thread_pool.h"
#include "grid_of.h"

namespace qm {
namespace {

using testing::GridOf;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Catches FloatFault alone, so an exception of another kind still fails the test.
bool ColouringFaults(const Grid& h, const RenderParams& p) {
  try {
    CheckColouring(&h, p);
    return false;
  } catch (const FloatFault&) {
    return true;
  }
}

// The extents gathered when a frame is read decide whether it is coloured
// whole before it is shown; on these frames they must say what colouring
// every cell finds. NODATA cells of either grid are no data, whatever their
// value.
TEST(ColouringCheck, ExtentsAgreeWithAFullColouring) {
  struct Case {
    const char* name;
    std::vector<float> h;  // one row
    float hNoData;
    std::vector<float> dem;  // empty: no terrain
    float demNoData;
    // The ranges the colours are spread over, chosen freely and not taken from the cells: a cell
    // far outside them is what makes a fault.
    float hMin, hMax, zMin, zMax;
    bool faults;
  };
  // A fault needs a scaled value beyond int64, about 9.2e18. Ground of 1e31 over 10 .. 20 scales
  // to 1e31 / 10 * 255 = 2.55e32 and faults, unless 1e31 is the NODATA. Ground of 5 over 0 ..
  // 1e-30 gives about 1.3e33, but matters only beneath a dry cell. A NODATA of NaN means none, as
  // no cell compares equal to it.
  const Case cases[] = {
      {"terrain NODATA beyond the grey scale is black",
       {0, 0, 0},
       kNaN,
       {1e31f, 10, 20},
       1e31f,
       0,
       2,
       10,
       20,
       false},
      {"the same terrain value without NODATA is ground",
       {0, 0, 0},
       kNaN,
       {1e31f, 10, 20},
       kNaN,
       0,
       2,
       10,
       20,
       true},
      {"a dry cell over ground beyond the grey scale",
       {0, 0},
       kNaN,
       {-9999, 5},
       -9999,
       0,
       2,
       0,
       1e-30f,
       true},
      {"frame NODATA beyond the water ramp is dry",
       {1e31f, 1, 2},
       1e31f,
       {},
       kNaN,
       0,
       2,
       0,
       0,
       false},
      {"the same depth without NODATA is wet", {1e31f, 1, 2}, kNaN, {}, kNaN, 0, 2, 0, 0, true},
      {"frame NODATA shows ground beyond the grey scale",
       {9999, 1},
       9999,
       {5, 6},
       kNaN,
       0,
       2,
       0,
       1e-30f,
       true},
      {"every dry cell over terrain NODATA",
       {9999, 1},
       9999,
       {-9999, -9999},
       -9999,
       0,
       2,
       0,
       1e-30f,
       false},
  };
  ThreadPool pool(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t cols = static_cast<int32_t>(c.h.size());
    const Grid h = GridOf(cols, 1, c.h);
    // p keeps a pointer to this grid, so dem has to outlive the checks below.
    const std::optional<Grid> dem =
        c.dem.empty() ? std::nullopt
                      : std::optional<Grid>(GridOf(static_cast<int32_t>(c.dem.size()), 1, c.dem));
    RenderParams p{c.hMin, c.hMax, 0.001f, dem ? &*dem : nullptr, c.zMin, c.zMax};
    p.DemNoData = c.demNoData;
    p.HNoData = c.hNoData;
    const GroundExtent ground = dem ? ScanGroundCells(*dem, c.demNoData, &pool) : GroundExtent();
    // The threshold must be the one given to p; otherwise the two sides would disagree about which
    // cells are wet.
    const WetExtent wet = ScanWetCells(h, 0.001f, c.hNoData, &pool);
    EXPECT_EQ(ColouringFaults(h, p), c.faults);
    // Equality is asked in both directions: a forecast that warned too often would fail here as
    // well as one that missed a fault.
    EXPECT_EQ(MayFault(wet, p, ground), c.faults);
  }
}

TEST(ColouringCheck, NoDataCellsAreNeitherWetNorGround) {
  // Of the four cells, 0.5 and 2 are wet. Taking the NODATA 9999 for water would raise the maximum
  // to 9999; the NaN is dry.
  const Grid h = GridOf(4, 1, {9999, 0.5f, 2, kNaN});
  const WetExtent wet = ScanWetCells(h, 0.001f, 9999);
  EXPECT_EQ(wet.Min, 0.5f);
  EXPECT_EQ(wet.Max, 2.0f);
  EXPECT_TRUE(wet.AnyWet);
  EXPECT_TRUE(wet.AnyDry);
  const Grid nodataOnly = GridOf(2, 1, {9999, 9999});
  const WetExtent none = ScanWetCells(nodataOnly, 0.001f, 9999);
  EXPECT_FALSE(none.AnyWet);
  // A NODATA cell counts as dry because it shows the terrain, so the ground beneath it can still
  // fault.
  EXPECT_TRUE(none.AnyDry);

  const Grid dem = GridOf(3, 1, {1e31f, 4, 7});
  const GroundExtent ground = ScanGroundCells(dem, 1e31f);
  EXPECT_TRUE(ground.Any);
  EXPECT_EQ(ground.Min, 4.0f);
  EXPECT_EQ(ground.Max, 7.0f);
  // With no ground cell Any is false, and Min and Max then describe no cell.
  EXPECT_FALSE(ScanGroundCells(GridOf(1, 1, {1e31f}), 1e31f).Any);
}

}  // namespace
}  // namespace qm
