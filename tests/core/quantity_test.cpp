#include "core/raster/quantity.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/raster/cell_rule.h"
#include "core/sources/quantity_names.h"

namespace qm {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(Quantity, NamesRoundTripInAnyCaseAndOthersAreRefused) {
  for (Quantity q : kQuantities) {
    EXPECT_EQ(QuantityNamed(QuantityName(q)), q);
    std::string upper(QuantityName(q));
    for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
    EXPECT_EQ(QuantityNamed(upper), q) << upper;
  }
  for (const char* other : {"", "dept", "depths", "velocity", "hazard"})
    EXPECT_FALSE(QuantityNamed(other)) << other;
  EXPECT_EQ(QuantityUnit(Quantity::Speed), "m/s");
  EXPECT_EQ(QuantityUnit(Quantity::Level), "m");
}

TEST(Quantity, DepthIsShownWhereWetOthersWhereTheyHaveData) {
  struct Case {
    Quantity q;
    float value, noData;
    bool shown;
  };
  const Case cases[] = {
      {Quantity::Depth, 0.001f, kNaN, false},
      {Quantity::Depth, 0.0011f, kNaN, true},
      {Quantity::Depth, 9999.0f, 9999.0f, false},
      {Quantity::Depth, kInf, kNaN, false},
      {Quantity::Speed, 0.0f, kNaN, true},
      {Quantity::VelocityX, -0.5f, kNaN, true},
      {Quantity::VelocityY, -9999.0f, -9999.0f, false},
      {Quantity::Level, -3.0f, kNaN, true},
      {Quantity::Level, kNaN, kNaN, false},
      {Quantity::Level, -FLT_MAX, kNaN, true},
      {Quantity::Speed, -kInf, kNaN, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsShownCell(c.q, c.value, c.noData), c.shown)
        << QuantityName(c.q) << " " << c.value << " nodata " << c.noData;
    // The colouring draws the same cells through its threshold.
    EXPECT_EQ(IsWetCell(c.value, ShownThreshold(c.q), c.noData), c.shown) << QuantityName(c.q);
  }
}

bool SameCell(float a, float b) {
  return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

TEST(Quantity, SpeedIsTheLengthOfTheVelocityAndNoDataWhereAComponentHasNone) {
  struct Case {
    float vx, vy, noDataX, noDataY, speed;
  };
  const Case cases[] = {
      {3.0f, 4.0f, kNaN, kNaN, 5.0f},
      {-3.0f, -4.0f, kNaN, kNaN, 5.0f},
      {0.0f, 0.0f, kNaN, kNaN, 0.0f},
      {0.1f, 0.2f, kNaN, kNaN, static_cast<float>(std::sqrt(0.1 * 0.1f + 0.2 * 0.2f))},
      // Squares beyond the float range are taken in double.
      {2e20f, 0.0f, kNaN, kNaN, 2e20f},
      {-9999.0f, 1.0f, -9999.0f, kNaN, kNaN},
      {1.0f, -9999.0f, kNaN, -9999.0f, kNaN},
      {kNaN, 1.0f, kNaN, kNaN, kNaN},
      {1.0f, kInf, kNaN, kNaN, kNaN},
  };
  for (const Case& c : cases)
    EXPECT_PRED2(SameCell, SpeedOf(c.vx, c.vy, c.noDataX, c.noDataY), c.speed)
        << c.vx << ", " << c.vy;
}

TEST(Quantity, DepthFromLevelIsLevelOverTerrainAndDryAtOrBelowIt) {
  struct Case {
    float level, terrain, noDataLevel, noDataTerrain, depth;
  };
  const Case cases[] = {
      {12.5f, 10.0f, kNaN, kNaN, 2.5f},
      {10.0f, 10.0f, kNaN, kNaN, 0.0f},  // at the ground: dry, and +0
      {9.0f, 10.0f, kNaN, kNaN, 0.0f},   // below it
      {-2.0f, -3.5f, kNaN, kNaN, 1.5f},  // below the datum
      // Rounded once from the exact difference, not from float arithmetic.
      {100.001f, 100.0f, kNaN, kNaN, static_cast<float>(double(100.001f) - 100.0)},
      {-9999.0f, 10.0f, -9999.0f, kNaN, kNaN},
      {12.0f, -9999.0f, kNaN, -9999.0f, kNaN},
      {12.0f, kNaN, kNaN, kNaN, kNaN},  // no terrain under the cell
  };
  for (const Case& c : cases)
    EXPECT_PRED2(SameCell, DepthFromLevel(c.level, c.terrain, c.noDataLevel, c.noDataTerrain),
                 c.depth)
        << c.level << " over " << c.terrain;
}

TEST(Quantity, GridsAreDerivedCellForCell) {
  const std::vector<float> vx = {3.0f, -1.0f, 0.0f};
  const std::vector<float> vy = {4.0f, -1.0f, 0.0f};
  std::vector<float> out(3);
  SpeedCells(vx, vy, -1.0f, kNaN, out);
  EXPECT_EQ(out[0], 5.0f);
  EXPECT_TRUE(std::isnan(out[1]));
  EXPECT_EQ(out[2], 0.0f);
  DepthFromLevelCells(vx, vy, kNaN, 4.0f, out);
  EXPECT_TRUE(std::isnan(out[0]));
  EXPECT_EQ(out[1], 0.0f);
  EXPECT_EQ(out[2], 0.0f);
}

TEST(QuantityNames, FileNamesSayTheirQuantity) {
  struct Case {
    const char* name;
    bool marked;
    Quantity quantity;
    bool bands;
    const char* rest;
  };
  const Case cases[] = {
      {"res-0001.wd", true, Quantity::Depth, false, "res-0001.*"},
      {"res-0001.Vx", true, Quantity::VelocityX, false, "res-0001.*"},
      {"res-0001.VY", true, Quantity::VelocityY, false, "res-0001.*"},
      {"res-0001.elev", true, Quantity::Level, false, "res-0001.*"},
      {"h_3600.asc", true, Quantity::Depth, false, "*_3600.asc"},
      {"H-0000.asc", true, Quantity::Depth, false, "*-0000.asc"},
      {"vx_3600.asc", true, Quantity::VelocityX, false, "*_3600.asc"},
      {"v_3600.asc", true, Quantity::VelocityY, false, "*_3600.asc"},
      {"wse_0001.tif", true, Quantity::Level, false, "*_0001.tif"},
      {"speed_0001.tif", true, Quantity::Speed, false, "*_0001.tif"},
      {"velocity_0001.tif", true, Quantity::Speed, true, "*_0001.tif"},
      {"run1_depth_0001.asc", true, Quantity::Depth, false, "run1_*_0001.asc"},
      {"run1-Velocity-0001.tif", true, Quantity::Speed, true, "run1-*-0001.tif"},
      {"flood.vx.0001.asc", true, Quantity::VelocityX, false, "flood.*.0001.asc"},
      // No mark: a plain name, a mark inside a word, an extension, a lone mark.
      {"flood_0001.asc", false, Quantity::Depth, false, ""},
      {"dem.asc", false, Quantity::Depth, false, ""},
      {"sea_level_0001.asc", false, Quantity::Depth, false, ""},
      {"depthmax.asc", false, Quantity::Depth, false, ""},
      {"flood.speed", false, Quantity::Depth, false, ""},
      {"h_", false, Quantity::Depth, false, ""},
      {"run_h_0001.asc", false, Quantity::Depth, false, ""},
  };
  for (const Case& c : cases) {
    const auto named = QuantityOfName(c.name);
    ASSERT_EQ(named.has_value(), c.marked) << c.name;
    if (!named) continue;
    EXPECT_EQ(named->quantity, c.quantity) << c.name;
    EXPECT_EQ(named->velocityBands, c.bands) << c.name;
    EXPECT_EQ(named->rest, c.rest) << c.name;
  }
}

TEST(QuantityNames, LisfloodFramesFindTheirVelocityBesideThem) {
  const std::vector<std::string> chosen = {"/run/res-0001.wd", "/run/res-0002.wd"};
  const std::vector<std::string> folder = {"/run/res-0001.Vx", "/run/res-0001.Vy",
                                           "/run/res-0002.Vx", "/run/res-0002.Vy",
                                           "/run/res-0003.Vx",  // a step without depth: no frame
                                           "/run/res.max",     "/other/res-0001.elev"};
  const RunQuantityFiles run = FilesOfRun(chosen, folder);
  EXPECT_EQ(run.primary, Quantity::Depth);
  ASSERT_EQ(run.frames.size(), 2u);
  EXPECT_EQ(run.frames[1].Of(Quantity::Depth), "/run/res-0002.wd");
  EXPECT_EQ(run.frames[1].Of(Quantity::VelocityX), "/run/res-0002.Vx");
  EXPECT_EQ(run.frames[1].Of(Quantity::VelocityY), "/run/res-0002.Vy");
  // Another folder's file is another run's.
  EXPECT_FALSE(run.frames[0].Has(Quantity::Level));
  EXPECT_FALSE(run.frames[0].Has(Quantity::Speed));
}

TEST(QuantityNames, EachFamilyOfNamesFindsItsSiblings) {
  struct Case {
    std::string frame;
    std::vector<std::string> folder;
    std::array<const char*, 5> siblings;  // depth, level, vx, vy, speed; "" for none
    bool bands;
  };
  const Case cases[] = {
      {"/r/res-0001.wd",
       {"/r/res-0001.Vx", "/r/res-0001.Vy", "/r/res-0001.elev", "/r/res-0002.Vx", "/r/res.max"},
       {"/r/res-0001.wd", "/r/res-0001.elev", "/r/res-0001.Vx", "/r/res-0001.Vy", ""},
       false},
      {"/r/h_3600.asc",
       {"/r/vx_3600.asc", "/r/vy_3600.asc", "/r/wse_3600.asc", "/r/vx_7200.asc", "/r/h_7200.asc"},
       {"/r/h_3600.asc", "/r/wse_3600.asc", "/r/vx_3600.asc", "/r/vy_3600.asc", ""},
       false},
      {"/r/run1_depth_0001.tif",
       {"/r/run1_velocity_0001.tif", "/r/run2_velocity_0001.tif", "/r/run1_velocity_0002.tif"},
       {"/r/run1_depth_0001.tif", "", "", "", "/r/run1_velocity_0001.tif"},
       true},
  };
  for (const Case& c : cases) {
    const RunQuantityFiles run = FilesOfRun(std::vector<std::string>{c.frame}, c.folder);
    ASSERT_EQ(run.frames.size(), 1u) << c.frame;
    EXPECT_EQ(run.primary, Quantity::Depth) << c.frame;
    for (Quantity q : kQuantities)
      EXPECT_EQ(run.frames[0].Of(q), c.siblings[static_cast<std::size_t>(q)])
          << c.frame << ": " << QuantityName(q);
    EXPECT_EQ(run.frames[0].velocityBands, c.bands) << c.frame;
  }
}

TEST(QuantityNames, ChoosingEveryFileOfARunGivesOneFramePerStep) {
  // Everything chosen, velocity first: the depth files still number the frames.
  const std::vector<std::string> chosen = {"a/vx_60.asc", "a/vy_60.asc", "a/h_60.asc",
                                           "a/h_120.asc", "a/vx_120.asc"};
  const RunQuantityFiles run = FilesOfRun(chosen, {});
  ASSERT_EQ(run.frames.size(), 2u);
  EXPECT_EQ(run.frames[0].Of(Quantity::Depth), "a/h_60.asc");
  EXPECT_EQ(run.frames[0].Of(Quantity::VelocityY), "a/vy_60.asc");
  EXPECT_EQ(run.frames[1].Of(Quantity::VelocityX), "a/vx_120.asc");
  EXPECT_FALSE(run.frames[1].Has(Quantity::VelocityY));
}

TEST(QuantityNames, TheFramesAreOfTheFirstQuantityThereIs) {
  struct Case {
    std::vector<std::string> chosen;
    Quantity primary;
    std::size_t frames;
  };
  const Case cases[] = {
      {{"flood_1.asc", "flood_2.asc"}, Quantity::Depth, 2},  // no mark is depth
      {{"wse_1.tif", "wse_2.tif", "vx_1.tif"}, Quantity::Level, 2},
      {{"speed_1.tif", "vx_1.tif"}, Quantity::Speed, 1},
      {{"velocity_1.tif", "velocity_2.tif"}, Quantity::Speed, 2},
      {{"vx_1.tif", "vy_1.tif"}, Quantity::VelocityX, 1},
  };
  for (const Case& c : cases) {
    const RunQuantityFiles run = FilesOfRun(c.chosen, {});
    EXPECT_EQ(run.primary, c.primary) << c.chosen[0];
    EXPECT_EQ(run.frames.size(), c.frames) << c.chosen[0];
  }
  const RunQuantityFiles level = FilesOfRun(std::vector<std::string>{"wse_1.tif"}, {});
  EXPECT_EQ(level.frames[0].Of(Quantity::Level), "wse_1.tif");
  const RunQuantityFiles pair =
      FilesOfRun(std::vector<std::string>{"h_1.tif", "velocity_1.tif"}, {});
  EXPECT_TRUE(pair.frames[0].velocityBands);
  EXPECT_EQ(pair.frames[0].Of(Quantity::Speed), "velocity_1.tif");
}

TEST(QuantityNames, NetcdfVariablesByStandardNameThenByCommonName) {
  struct Case {
    std::vector<VariableName> variables;
    std::array<const char*, 5> expected;  // depth, level, vx, vy, speed
  };
  const Case cases[] = {
      // D-Flow FM's names and standard names.
      {{{"s1", "sea_surface_height"},
        {"waterdepth", "sea_floor_depth_below_sea_surface"},
        {"ucx", "sea_water_x_velocity"},
        {"ucy", "sea_water_y_velocity"}},
       {"waterdepth", "s1", "ucx", "ucy", ""}},
      // Standard names win over names, whatever the names say.
      {{{"u", ""},
        {"cur_e", "eastward_sea_water_velocity"},
        {"cur_n", "surface_northward_sea_water_velocity"},
        {"v", ""},
        {"spd", "sea_water_speed"}},
       {"", "", "cur_e", "cur_n", "spd"}},
      // Names alone, in any case.
      {{{"Band1", ""}, {"U", ""}, {"V", ""}, {"WSE", ""}}, {"", "WSE", "U", "V", ""}},
      {{{"depth", "depth"}, {"elevation", "height"}}, {"depth", "", "", "", ""}},
      // A velocity of air or of another kind is none of these.
      {{{"wind_e", "eastward_wind"}, {"temp", "sea_water_temperature"}}, {"", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    const auto chosen = QuantityVariables(c.variables);
    for (Quantity q : kQuantities)
      EXPECT_EQ(chosen[static_cast<std::size_t>(q)], c.expected[static_cast<std::size_t>(q)])
          << QuantityName(q) << " of " << c.variables[0].name;
  }
}

}  // namespace
}  // namespace qm
