// The hydrograph at a cell and the profile along a line, and their CSV.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/flood/frame_cells.h"
#include "core/flood/hydrograph.h"
#include "core/flood/pinned_cells.h"
#include "core/flood/profile.h"
#include "core/raster/grid.h"
#include "grid_of.h"

namespace qm {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

using testing::GridOf;

// 4 x 3 cells of size 10 with their west edge at 100 and south edge at 200.
GridHeader Georef() {
  GridHeader g;
  g.Cols = 4;
  g.Rows = 3;
  g.XllCorner = 100.0f;
  g.YllCorner = 200.0f;
  g.CellSize = 10.0f;
  return g;
}

struct TwoFrames {
  Grid a = GridOf(4, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  Grid b = GridOf(4, 3, {-9999, kNaN, 0.25f, 0.1f, 1, 2, 3, 4, 5, 6, 7, 8});
  GridFrames Cells() const { return GridFrames({&a, &b}, {std::nullopt, -9999.0f}); }
};

TEST(Hydrograph, GivesEveryFramesValueAtTheCellAndNoneForNoData) {
  const TwoFrames f;
  const GridFrames cells = f.Cells();
  for (int32_t row = 0; row < 3; ++row) {
    for (int32_t col = 0; col < 4; ++col) {
      const std::vector<float> h = HydrographAt(cells, 4, {col, row});
      ASSERT_EQ(h.size(), 2u);
      EXPECT_EQ(h[0], f.a.At(row, col));
      const float b = f.b.At(row, col);
      if (b == -9999.0f || std::isnan(b)) {
        EXPECT_TRUE(std::isnan(h[1])) << col << "," << row;
      } else {
        EXPECT_EQ(h[1], b);
      }
    }
  }
}

TEST(Hydrograph, CsvHasOneLinePerFrameAndAColumnPerCell) {
  const std::vector<std::string> files = {"/run/h-0001.asc", "/run/a,b \"x\".asc"};
  EXPECT_EQ(HydrographCsv(files, {{{2, 0}, {0.1f, kNaN}}}),
            "frame,file,h\n1,h-0001.asc,0.1\n2,\"a,b \"\"x\"\".asc\",\n");
  EXPECT_EQ(HydrographCsv(files, {{{2, 0}, {0.1f, 2.5f}}, {{0, 1}, {3.0f, 1e-7f}}}),
            "frame,file,h_2_0,h_0_1\n1,h-0001.asc,0.1,3\n2,\"a,b \"\"x\"\".asc\",2.5,1e-07\n");
  // A time beside the frame: seconds, or ISO 8601 for a date.
  EXPECT_EQ(HydrographCsv(files, {{{2, 0}, {0.1f, 2.5f}}},
                          TimeAxis({ModelTime::Elapsed(0), ModelTime::Elapsed(5400)})),
            "frame,time,file,h\n1,0,h-0001.asc,0.1\n2,5400,\"a,b \"\"x\"\".asc\",2.5\n");
  EXPECT_EQ(
      HydrographCsv(files, {{{2, 0}, {0.1f, 2.5f}}},
                    TimeAxis({ModelTime::Date(1714543200), ModelTime::Elapsed(NAN)})),
      "frame,time,file,h\n1,2024-05-01T06:00:00Z,h-0001.asc,0.1\n2,,\"a,b \"\"x\"\".asc\",2.5\n");
}

TEST(Profile, PointsOnTheGridAndTheCellsThatHoldThem) {
  const GridHeader g = Georef();
  struct Case {
    MapPoint p;
    bool on;
    CellIndex cell;
  };
  const Case cases[] = {
      {{100, 230}, true, {0, 0}},  // the north-west corner
      {{140, 200}, true, {3, 2}},  // the south-east corner: the last cell
      {{110, 220}, true, {1, 1}},  // a cell's north-west corner is its own
      {{119.999, 220.001}, true, {1, 0}}, {{99.999, 210}, false, {}},  {{120, 230.001}, false, {}},
      {{140.001, 210}, false, {}},        {{120, 199.999}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.p.x) + "," + std::to_string(c.p.y));
    EXPECT_EQ(OnGrid(g, c.p), c.on);
    if (!c.on) continue;
    const CellIndex cell = CellAt(g, c.p);
    EXPECT_EQ(cell.col, c.cell.col);
    EXPECT_EQ(cell.row, c.cell.row);
  }
  GridHeader empty;
  EXPECT_FALSE(OnGrid(empty, {0, 0}));
}

TEST(Profile, SamplesAtMostOneCellApartIncludingBothEnds) {
  const GridHeader g = Georef();
  struct Case {
    const char* name;
    MapPoint a, b;
    std::vector<double> distances;
    std::vector<std::pair<int, int>> cells;
  };
  const Case cases[] = {
      {"along row 1, west to east",
       {105, 215},
       {135, 215},
       {0, 10, 20, 30},
       {{0, 1}, {1, 1}, {2, 1}, {3, 1}}},
      {"a short line: both ends", {101, 229}, {104, 229}, {0, 3}, {{0, 0}, {0, 0}}},
      {"one point", {125, 205}, {125, 205}, {0}, {{2, 2}}},
      {"south to north, edge to edge",
       {135, 200},
       {135, 230},
       {0, 10, 20, 30},
       {{3, 2}, {3, 2}, {3, 1}, {3, 0}}},
      {"a diagonal of 50: five steps",
       {100, 230},
       {140, 200},
       {0, 10, 20, 30, 40, 50},
       {{0, 0}, {0, 0}, {1, 1}, {2, 1}, {3, 2}, {3, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<ProfileSample> s = ProfileCells(g, c.a, c.b);
    ASSERT_EQ(s.size(), c.distances.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
      EXPECT_DOUBLE_EQ(s[i].distance, c.distances[i]) << i;
      EXPECT_EQ(s[i].cell.col, c.cells[i].first) << i;
      EXPECT_EQ(s[i].cell.row, c.cells[i].second) << i;
    }
  }
}

TEST(Profile, TakesHOfTheFrameAndZOfTheTerrainCellByCell) {
  const TwoFrames f;
  const GridFrames cells = f.Cells();
  const Grid dem = GridOf(4, 2, {50, 51, 52, 53, kNaN, 55, 56, 57});  // two rows only
  const std::vector<ProfileSample> s =
      ProfileAlong(Georef(), {105, 225}, {105, 205}, cells, 1, &dem, std::nullopt);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_TRUE(std::isnan(s[0].h));  // -9999 in frame 1
  EXPECT_EQ(s[0].z, 50.0f);
  EXPECT_EQ(s[1].h, 1.0f);
  EXPECT_TRUE(std::isnan(s[1].z));  // NaN terrain
  EXPECT_EQ(s[2].h, 5.0f);
  EXPECT_TRUE(std::isnan(s[2].z));  // beyond the terrain
  EXPECT_EQ(ProfileCsv(s), "distance,col,row,h,z\n0,0,0,,50\n10,0,1,1,\n20,0,2,5,\n");
  // The terrain's own NODATA cells have no Z.
  EXPECT_TRUE(
      std::isnan(ProfileAlong(Georef(), {105, 225}, {105, 225}, cells, 1, &dem, 50.0f).front().z));
}

TEST(Profile, ViewPositionsBecomeMapPositions) {
  const GridHeader g = Georef();
  const MapPoint p = ViewToMap(g, 32, 3.0, 5.0);  // two pixels a cell
  EXPECT_DOUBLE_EQ(p.x, 115.0);
  EXPECT_DOUBLE_EQ(p.y, 205.0);
  const MapPoint q = ViewToMap(g, 8, 1.0, 0.0);  // half a pixel a cell
  EXPECT_DOUBLE_EQ(q.x, 120.0);
  EXPECT_DOUBLE_EQ(q.y, 230.0);
}

// Cells 10 across and 5 down: rows, map positions and steps follow the height.
TEST(Profile, CellsThatAreNotSquare) {
  GridHeader g = Georef();
  g.CellHeight = 5.0f;  // the north edge at 215
  const MapPoint p = ViewToMap(g, 16, 3.0, 2.0);
  EXPECT_DOUBLE_EQ(p.x, 130.0);
  EXPECT_DOUBLE_EQ(p.y, 205.0);
  const ViewPoint back = MapToView(g, 16, p);
  EXPECT_DOUBLE_EQ(back.x, 3.0);
  EXPECT_DOUBLE_EQ(back.y, 2.0);
  const MapPoint edge = OntoGrid(g, {90, 230});
  EXPECT_DOUBLE_EQ(edge.x, 100.0);
  EXPECT_DOUBLE_EQ(edge.y, 215.0);
  EXPECT_TRUE(OnGrid(g, {105, 215}));
  EXPECT_FALSE(OnGrid(g, {105, 215.001}));
  EXPECT_EQ(CellAt(g, {105, 212}).row, 0);
  EXPECT_EQ(CellAt(g, {105, 209}).row, 1);
  const std::vector<ProfileSample> s = ProfileCells(g, {105, 200}, {105, 215});
  ASSERT_EQ(s.size(), 4u);
  const int rows[] = {2, 2, 1, 0};
  for (std::size_t i = 0; i < s.size(); ++i) {
    EXPECT_DOUBLE_EQ(s[i].distance, 5.0 * static_cast<double>(i)) << i;
    EXPECT_EQ(s[i].cell.row, rows[i]) << i;
  }

  // Cells 50 million times wider than tall: a line along a row takes one
  // sample a column, not one per cell height (100 million of them).
  g.CellSize = 1e6;
  g.CellHeight = 0.02;
  const std::vector<ProfileSample> across =
      ProfileCells(g, {100 + 0.5e6, 200.03}, {100 + 2.5e6, 200.03});
  ASSERT_EQ(across.size(), 3u);
  for (std::size_t i = 0; i < across.size(); ++i) {
    EXPECT_DOUBLE_EQ(across[i].distance, 1e6 * static_cast<double>(i)) << i;
    EXPECT_EQ(across[i].cell.col, static_cast<int>(i)) << i;
  }
}

TEST(PinnedCells, ToggleKeepsEachPinsColourAndReusesFreedOnes) {
  PinnedCells pins;
  EXPECT_TRUE(pins.Toggle({1, 2}));
  EXPECT_TRUE(pins.Toggle({3, 0}));
  EXPECT_TRUE(pins.Toggle({0, 0}));
  EXPECT_FALSE(pins.Toggle({3, 0}));  // unpinned
  ASSERT_EQ(pins.Pins().size(), 2u);
  EXPECT_EQ(pins.Pins()[0].colour, 0);
  EXPECT_EQ(pins.Pins()[1].colour, 2);
  EXPECT_TRUE(pins.Toggle({2, 2}));
  EXPECT_EQ(pins.Pins()[2].colour, 1);  // the freed colour
  pins.KeepInside(2, 3);
  ASSERT_EQ(pins.Pins().size(), 2u);  // 2,2 is outside two columns
  EXPECT_EQ(pins.Pins()[1].cell.col, 0);
}

TEST(PinnedCells, TitleNamesEveryCellWithItsTerrain) {
  const Grid dem = GridOf(2, 1, {105.25f, -9999.0f});
  const std::vector<Pin> pins = {{{0, 0}, 0}, {{1, 0}, 1}, {{5, 5}, 2}};
  EXPECT_EQ(HydrographTitle(pins, &dem, -9999.0f),
            "Hydrograph: 0,0 (Z 105.250), 1,0 (Z no data), 5,5 (Z no data)");
  EXPECT_EQ(HydrographTitle({pins[0]}, nullptr, std::nullopt), "Hydrograph: 0,0");
}

}  // namespace
}  // namespace qm
