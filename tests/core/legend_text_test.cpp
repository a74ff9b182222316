#include "core/text/legend_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/text/legend_ticks.h"

namespace qm {
namespace {

std::vector<std::string> Texts(const std::vector<LegendTick>& ticks) {
  std::vector<std::string> texts;
  for (const LegendTick& tick : ticks) texts.push_back(tick.Text);
  return texts;
}

TEST(LegendTicks, RoundNumbersForTypicalRanges) {
  struct Case {
    float lo, hi;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {0.0f, 2.5f, {"0.0", "0.5", "1.0", "1.5", "2.0", "2.5"}},
      {101.25f, 245.5f, {"125", "150", "175", "200", "225"}},
      {-3.2f, 12.0f, {"-2.5", "0.0", "2.5", "5.0", "7.5", "10.0"}},  // 5 would give 3
      {0.001f, 0.3f, {"0.05", "0.10", "0.15", "0.20", "0.25", "0.30"}},
      {828.25f, 896.9f, {"840", "855", "870", "885"}},  // 10 gives 7, 20 and 25 give 3
      {0.0f, 1e6f, {"0", "200000", "400000", "600000", "800000", "1000000"}},
      {7.0f, 7.0f, {"7.00"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Texts(LegendTicks(c.lo, c.hi)), c.texts) << c.lo << " .. " << c.hi;
  }
}

TEST(LegendTicks, NoneForAnEmptyOrNonFiniteRange) {
  EXPECT_TRUE(LegendTicks(1e20f, -1e20f).empty());  // no cell counted
  EXPECT_TRUE(LegendTicks(2.0f, 1.0f).empty());
  EXPECT_TRUE(LegendTicks(0.0f, INFINITY).empty());
  EXPECT_TRUE(LegendTicks(NAN, 1.0f).empty());
}

// Any range: 4 to 6 ticks inside it, one step apart, each text its value.
TEST(LegendTicks, FourToSixEvenlySpacedInsideAnyRange) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> magnitude(-6, 7);
  for (int i = 0; i < 20000; ++i) {
    const double scale = std::pow(10.0, magnitude(random));
    const auto lo = static_cast<float>(unit(random) * scale * 10);
    const auto hi = static_cast<float>(lo + std::fabs(unit(random)) * scale + 1e-30);
    if (!(hi > lo)) continue;
    const std::vector<LegendTick> ticks = LegendTicks(lo, hi);
    ASSERT_GE(ticks.size(), 4u) << lo << " .. " << hi;
    ASSERT_LE(ticks.size(), 6u) << lo << " .. " << hi;
    const double step = ticks[1].Value - ticks[0].Value;
    const double slack = step * 1e-6;
    for (std::size_t k = 0; k < ticks.size(); ++k) {
      EXPECT_GE(ticks[k].Value, lo - slack);
      EXPECT_LE(ticks[k].Value, hi + slack);
      EXPECT_NEAR(ticks[k].Value, ticks[0].Value + static_cast<double>(k) * step, slack);
      EXPECT_NEAR(std::stod(ticks[k].Text), ticks[k].Value, slack) << ticks[k].Text;
    }
  }
}

TEST(LegendDescription, NamesBothRangesOrTheirAbsence) {
  LegendRanges ranges;
  EXPECT_EQ(LegendDescription(ranges), "No depths. No terrain.");
  ranges.HasDepth = true;
  ranges.HMax = 2.5f;
  ranges.HasTerrain = true;
  ranges.ZMin = 101.25f;
  ranges.ZMax = 245.5f;
  EXPECT_EQ(LegendDescription(ranges),
            "Depth from 0.00 (blue) to 2.50 (red). Terrain from 101.25 (black) to 245.50 (white).");
  ranges.Bar = LegendBar::Arrival;
  ranges.HMax = 29.0f;
  EXPECT_EQ(LegendDescription(ranges).substr(0, 52),
            "Arrival from frame 0 (violet) to frame 29 (yellow). ");
  ranges.Bar = LegendBar::Duration;
  ranges.HMin = 1.0f;
  ranges.HMax = 30.0f;
  EXPECT_EQ(LegendDescription(ranges).substr(0, 42), "Wet for 1 (violet) to 30 frames (yellow). ");
  EXPECT_STREQ(LegendBarTitle(LegendBar::Duration), "Duration (frames)");
  ranges.ArrowPixels = 12.0;
  const std::string withArrows = LegendDescription(ranges);
  EXPECT_EQ(withArrows.substr(withArrows.size() - 34), " An arrow 12 pixels long is 1 m/s.");
}

}  // namespace
}  // namespace qm
