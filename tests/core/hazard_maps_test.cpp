// The hazard maps over a run: each cell's largest speed and rating while
// wet, and the worst class in each scheme, which need not come from the
// frame of the largest rating.
#include "core/flood/hazard_maps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "core/flood/frame_cells.h"
#include "core/flood/hazard_map_image.h"
#include "core/hazard/hazard_colours.h"
#include "core/render/sequential_ramp.h"
#include "core/text/legend_text.h"
#include "core/work/thread_pool.h"
#include "grid_of.h"

namespace qm {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

GridHeader Georef(int32_t cols, int32_t rows) {
  GridHeader h;
  h.Cols = cols;
  h.Rows = rows;
  h.CellSize = 1.0;
  return h;
}

struct DepthAndSpeed {
  std::vector<Grid> depth, speed;
  std::vector<std::optional<float>> depthNoData, speedNoData;

  static GridFrames Frames(const std::vector<Grid>& grids,
                           const std::vector<std::optional<float>>& noData) {
    std::vector<const Grid*> pointers;
    for (const Grid& g : grids) pointers.push_back(&g);
    return GridFrames(pointers, noData);
  }
};

TEST(HazardMaps, LargestWhileWetAndWorstClassReached) {
  // Cells: never wet; wet once; deep and slow then shallow and fast (ARR's
  // worst from the fast frame, UK's largest rating from the deep one); fast
  // only while dry; speed NODATA in its fastest frame.
  DepthAndSpeed run;
  for (const std::vector<float>& d : {std::vector<float>{0.0f, 0.0f, 3.0f, 0.0f, 1.0f},
                                      {0.0f, 0.5f, 0.2f, 0.0f, 1.0f},
                                      {0.0f, 0.0f, 0.0f, 1.0f, 1.0f}})
    run.depth.push_back(testing::GridOf(5, 1, d));
  for (const std::vector<float>& s : {std::vector<float>{1.0f, 1.0f, 0.1f, 9.0f, -9999.0f},
                                      {1.0f, 1.5f, 4.5f, 9.0f, 1.0f},
                                      {1.0f, 1.0f, 0.0f, 0.5f, 0.5f}})
    run.speed.push_back(testing::GridOf(5, 1, s));
  run.depthNoData = {std::nullopt, std::nullopt, std::nullopt};
  run.speedNoData = {-9999.0f, -9999.0f, -9999.0f};
  const GridFrames depth = DepthAndSpeed::Frames(run.depth, run.depthNoData);
  const GridFrames speed = DepthAndSpeed::Frames(run.speed, run.speedNoData);
  const HazardMaps maps = ComputeHazardMaps(depth, speed, Georef(5, 1), 0.001f, 1.0);

  const struct {
    float speed, rating, uk, arr;
  } expected[] = {
      {kNaN, kNaN, kNaN, kNaN},
      {1.5f, 2.0f, 3, 4},  // 0.5 x 1.5 = 0.75 is past H2's and H3's product
      {4.5f, 2.8f, 4, 6},  // 3 x 0.6 + 1 (Extreme, H5), then 4.5 m/s (Moderate, H6)
      {0.5f, 2.0f, 3, 3},
      {1.0f, 2.5f, 4, 4},
  };
  for (int32_t c = 0; c < 5; ++c) {
    SCOPED_TRACE(c);
    const auto same = [](float a, float b) { return std::isnan(a) ? std::isnan(b) : a == b; };
    EXPECT_PRED2(same, expected[c].speed, maps.maxSpeed.At(0, c));
    EXPECT_PRED2(same, expected[c].rating, maps.maxRating.At(0, c));
    EXPECT_PRED2(same, expected[c].uk, maps.WorstClass(HazardScheme::Uk).At(0, c));
    EXPECT_PRED2(same, expected[c].arr, maps.WorstClass(HazardScheme::Arr).At(0, c));
  }

  // As pictures: classes in their colours, the largest speed at the top of
  // its ramp, and the cell never wet showing the terrain (none: black).
  const RenderParams params;
  const FrameImage classes =
      ColourHazardMap(maps, HazardMap::WorstClass, HazardScheme::Arr, params);
  const FrameImage speeds = ColourHazardMap(maps, HazardMap::MaxSpeed, HazardScheme::Arr, params);
  EXPECT_EQ(classes.Words()[0], 0u);
  EXPECT_EQ(speeds.Words()[0], 0u);
  EXPECT_EQ(classes.Words()[2], HazardClassColour(HazardScheme::Arr, 6));
  EXPECT_EQ(classes.Words()[3], HazardClassColour(HazardScheme::Arr, 3));
  EXPECT_EQ(speeds.Words()[2], SequentialColour(255));
  EXPECT_EQ(HazardMapRange(maps, HazardMap::MaxSpeed).Max, 4.5f);
}

TEST(HazardMaps, ThePoolGivesTheSameMapsAcrossBlocks) {
  const int32_t cols = 300, rows = 100;  // several blocks of cells
  DepthAndSpeed run;
  for (int k = 0; k < 3; ++k) {
    std::vector<float> d, s;
    for (int32_t i = 0; i < cols * rows; ++i) {
      d.push_back(static_cast<float>((i * 7 + k * 13) % 50) / 10.0f);
      s.push_back(static_cast<float>((i * 3 + k * 5) % 60) / 10.0f);
    }
    run.depth.push_back(testing::GridOf(cols, rows, d));
    run.speed.push_back(testing::GridOf(cols, rows, s));
    run.depthNoData.push_back(std::nullopt);
    run.speedNoData.push_back(std::nullopt);
  }
  const GridFrames depth = DepthAndSpeed::Frames(run.depth, run.depthNoData);
  const GridFrames speed = DepthAndSpeed::Frames(run.speed, run.speedNoData);
  ThreadPool pool(4);
  const HazardMaps one = ComputeHazardMaps(depth, speed, Georef(cols, rows), 0.001f, 0.5);
  const HazardMaps many = ComputeHazardMaps(depth, speed, Georef(cols, rows), 0.001f, 0.5, &pool);
  for (std::size_t i = 0; i < one.maxRating.CellCount(); ++i) {
    ASSERT_EQ(std::isnan(one.maxRating.Data()[i]), std::isnan(many.maxRating.Data()[i])) << i;
    if (std::isnan(one.maxRating.Data()[i])) continue;
    ASSERT_EQ(one.maxRating.Data()[i], many.maxRating.Data()[i]) << i;
    ASSERT_EQ(one.worstArr.Data()[i], many.worstArr.Data()[i]) << i;
  }
  const GridFrames fewer({&run.speed[0]}, {std::nullopt});
  EXPECT_THROW(ComputeHazardMaps(depth, fewer, Georef(cols, rows), 0.001f, 1.0),
               std::invalid_argument);
}

// The window's list, legend and readout of the hazard maps.
TEST(HazardMapEntries, ListLegendAndReadout) {
  EXPECT_EQ(HazardMapAtEntry(4 + 3, 4, 3), HazardMap::MaxSpeed);
  EXPECT_EQ(HazardMapAtEntry(4 + 5, 4, 3), HazardMap::WorstClass);
  for (int32_t entry : {0, 3, 6, 10}) EXPECT_EQ(HazardMapAtEntry(entry, 4, 3), std::nullopt);
  EXPECT_EQ(HazardMapAtEntry(3, 0, 3), std::nullopt);
  EXPECT_EQ(HazardMapEntryName(HazardMap::WorstClass, HazardScheme::Arr),
            "Worst hazard class (ARR)");

  HazardMaps maps;
  maps.maxSpeed = testing::GridOf(2, 1, {0.5f, 2.5f});
  maps.maxRating = testing::GridOf(2, 1, {kNaN, 1.75f});
  LegendRanges terrain;
  terrain.HasTerrain = true;
  terrain.ZMax = 9.0f;
  const LegendRanges speed = HazardMapLegend(maps, HazardMap::MaxSpeed, HazardScheme::Uk, terrain);
  EXPECT_EQ(speed.Bar, LegendBar::MaxSpeed);
  EXPECT_EQ(speed.HMin, 0.0f);
  EXPECT_EQ(speed.HMax, 2.5f);
  EXPECT_TRUE(speed.HasTerrain);
  EXPECT_EQ(HazardMapLegend(maps, HazardMap::MaxRating, HazardScheme::Uk, terrain).HMax, 1.75f);
  for (HazardScheme scheme : {HazardScheme::Uk, HazardScheme::Arr}) {
    const LegendRanges classes = HazardMapLegend(maps, HazardMap::WorstClass, scheme, terrain);
    EXPECT_EQ(classes.Bar, LegendBar::Classes);
    ASSERT_EQ(static_cast<int>(classes.Classes.size()), HazardClassCount(scheme));
    for (int c = 1; c <= HazardClassCount(scheme); ++c) {
      EXPECT_EQ(classes.Classes[static_cast<std::size_t>(c - 1)].Name, HazardClassName(scheme, c));
      EXPECT_EQ(classes.Classes[static_cast<std::size_t>(c - 1)].Colour,
                HazardClassColour(scheme, c));
    }
  }
  const LegendRanges uk = HazardMapLegend(maps, HazardMap::WorstClass, HazardScheme::Uk, terrain);
  EXPECT_TRUE(LegendDescription(uk).starts_with(
      "Worst hazard class: Low, Moderate, Significant, Extreme. Terrain from"))
      << LegendDescription(uk);

  const struct {
    HazardMap map;
    HazardScheme scheme;
    float value;
    const char* text;
  } texts[] = {{HazardMap::MaxSpeed, HazardScheme::Uk, 1.5f, "Max V:   1.500 m/s"},
               {HazardMap::MaxSpeed, HazardScheme::Uk, kNaN, "Max V: no data"},
               {HazardMap::MaxRating, HazardScheme::Uk, 2.0f, "Max HR:   2.000"},
               {HazardMap::WorstClass, HazardScheme::Uk, 3.0f, "Worst: Significant"},
               {HazardMap::WorstClass, HazardScheme::Arr, 6.0f, "Worst: H6"},
               {HazardMap::WorstClass, HazardScheme::Arr, kNaN, "Worst: no data"}};
  for (const auto& t : texts) EXPECT_EQ(HazardMapValueText(t.map, t.scheme, t.value), t.text);
}

}  // namespace
}  // namespace qm
