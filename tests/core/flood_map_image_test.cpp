// The flood maps as the viewer shows them: pictures, list entries, readout.
#include "core/flood/flood_map_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/flood/flood_map_readout.h"
#include "core/render/sequential_ramp.h"
#include "grid_of.h"

namespace qm {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

using testing::GridOf;

// Four frames' maps of 3 x 2 cells over a terrain.
struct Fixture {
  FloodMaps maps{GridOf(3, 2, {kNaN, 0.0f, 0.5f, 2.0f, 1.25f, 0.001f}),
                 GridOf(3, 2, {kNaN, kNaN, 1.0f, 4.0f, 2.0f, kNaN}),
                 GridOf(3, 2, {kNaN, 0.0f, 4.0f, 1.0f, 2.0f, 0.0f}), 4, GridHeader{}};
  Grid dem = GridOf(3, 2, {10.0f, 20.0f, 30.0f, 40.0f, 50.0f, 60.0f});
  RenderParams Params() const {
    RenderParams p;
    p.HMin = 0.0f;
    p.HMax = 2.0f;
    p.Dem = &dem;
    p.ZMin = 10.0f;
    p.ZMax = 60.0f;
    return p;
  }
};

uint32_t Grey(float z) {
  return static_cast<uint32_t>(ColourIndex(z, 10.0f, 60.0f)) * 0x010101u;
}

TEST(FloodMapImage, MaximumDepthTakesTheWaterRampAndCountsTheSequentialOne) {
  const Fixture f;
  const FrameImage max = ColourFloodMap(f.maps, FloodMap::MaxDepth, f.Params());
  FrameImage expected(3, 2);
  RenderFrame(expected, &f.maps.maxDepth, f.Params());
  EXPECT_EQ(std::vector<uint32_t>(max.Words(), max.Words() + 6),
            std::vector<uint32_t>(expected.Words(), expected.Words() + 6));

  // Arrival over frames 1..4, duration over 1..4 frames: written out here.
  const auto seq = [](float v, float lo, float hi) {
    return SequentialColour(static_cast<uint32_t>(ColourIndex(v, lo, hi)));
  };
  const FrameImage arrival = ColourFloodMap(f.maps, FloodMap::Arrival, f.Params());
  EXPECT_EQ(std::vector<uint32_t>(arrival.Words(), arrival.Words() + 6),
            (std::vector<uint32_t>{Grey(10), Grey(20), seq(1, 1, 4), seq(4, 1, 4), seq(2, 1, 4),
                                   Grey(60)}));
  const FrameImage duration = ColourFloodMap(f.maps, FloodMap::Duration, f.Params());
  EXPECT_EQ(std::vector<uint32_t>(duration.Words(), duration.Words() + 6),
            (std::vector<uint32_t>{Grey(10), Grey(20), seq(4, 1, 4), seq(1, 1, 4), seq(2, 1, 4),
                                   Grey(60)}));
}

TEST(FloodMapImage, OneFrameGivesTheRampsFirstColour) {
  FloodMaps maps{GridOf(2, 1, {0.5f, 0.0f}), GridOf(2, 1, {1.0f, kNaN}), GridOf(2, 1, {1.0f, 0.0f}),
                 1, GridHeader{}};
  RenderParams p;  // no terrain: black
  for (FloodMap map : {FloodMap::Arrival, FloodMap::Duration}) {
    const FrameImage image = ColourFloodMap(maps, map, p);
    EXPECT_EQ(image.Words()[0], SequentialColour(0));
    EXPECT_EQ(image.Words()[1], 0u);
  }
}

TEST(SequentialRamp, RunsFromDarkVioletToYellowGettingLighter) {
  EXPECT_EQ(SequentialColour(0), 0x440154u);
  EXPECT_EQ(SequentialColour(255), 0xfde725u);
  EXPECT_EQ(SequentialColour(256), SequentialColour(0));  // the low byte
  const auto light = [](uint32_t w) {
    return 0.299 * (w >> 16) + 0.587 * ((w >> 8) & 0xFF) + 0.114 * (w & 0xFF);
  };
  for (uint32_t i = 16; i < 256; i += 16)
    EXPECT_GT(light(SequentialColour(i)), light(SequentialColour(i - 16))) << i;
}

TEST(FloodMapEntries, FollowTheFramesInTheirOrder) {
  struct Case {
    int32_t entry, frames;
    std::optional<FloodMap> map;
  };
  const Case cases[] = {
      {0, 3, std::nullopt},      {2, 3, std::nullopt},       {3, 3, FloodMap::MaxDepth},
      {4, 3, FloodMap::Arrival}, {5, 3, FloodMap::Duration}, {6, 3, std::nullopt},
      {-1, 3, std::nullopt},     {0, 0, std::nullopt},       {1, 1, FloodMap::MaxDepth}};
  for (const Case& c : cases) {
    EXPECT_EQ(FloodMapAtEntry(c.entry, c.frames), c.map) << c.entry << " of " << c.frames;
    if (c.map) {
      EXPECT_EQ(EntryOfFloodMap(*c.map, c.frames), c.entry);
    }
  }
  EXPECT_STREQ(FloodMapEntryName(FloodMap::MaxDepth), "Maximum depth");
  EXPECT_STREQ(FloodMapEntryName(FloodMap::Arrival), "Arrival (frame)");
  EXPECT_STREQ(FloodMapEntryName(FloodMap::Duration), "Duration (frames)");
}

TEST(FloodMapLegend, CountingMapsShowTheirFramesOnTheSequentialBar) {
  LegendRanges depth;
  depth.HasDepth = true;
  depth.HMax = 2.5f;
  depth.HasTerrain = true;
  const LegendRanges max = FloodMapLegend(FloodMap::MaxDepth, 30, depth);
  EXPECT_EQ(max.Bar, LegendBar::Depth);
  EXPECT_EQ(max.HMax, 2.5f);
  const LegendRanges arrival = FloodMapLegend(FloodMap::Arrival, 30, depth);
  EXPECT_EQ(arrival.Bar, LegendBar::Arrival);
  EXPECT_EQ(arrival.HMin, 1.0f);
  EXPECT_EQ(arrival.HMax, 30.0f);
  EXPECT_TRUE(arrival.HasTerrain);
  const LegendRanges duration = FloodMapLegend(FloodMap::Duration, 30, depth);
  EXPECT_EQ(duration.Bar, LegendBar::Duration);
  EXPECT_EQ(duration.HMin, 1.0f);
  EXPECT_EQ(duration.HMax, 30.0f);
}

TEST(FloodMapReadout, ShowsTheMapsValueAndTheTerrain) {
  const Fixture f;
  ReadoutInput in;
  in.ZoomSixteenths = 32;
  in.CellSize = 5.0f;
  in.GridCols = 3;
  in.GridRows = 2;
  in.H = &f.dem;  // ignored
  in.Dem = &f.dem;
  struct Case {
    FloodMap map;
    int32_t col, row;
    const char* value;
  };
  const Case cases[] = {
      {FloodMap::MaxDepth, 0, 1, "Max H:   2.000  Z:  40.000"},
      {FloodMap::MaxDepth, 0, 0, "Max H: no data  Z:  10.000"},
      {FloodMap::Arrival, 0, 1, "Arrival:    4  Z:  40.000"},
      {FloodMap::Arrival, 1, 0, "Arrival: never  Z:  20.000"},
      {FloodMap::Duration, 2, 0, "Wet for:    4  Z:  30.000"},
      {FloodMap::Duration, 1, 0, "Wet for:    0  Z:  20.000"},
      {FloodMap::Duration, 0, 0, "Wet for: no data  Z:  10.000"},
  };
  for (const Case& c : cases) {
    // Two screen pixels per cell.
    const Readout r = FloodMapReadout(in, f.maps, c.map, c.col * 2 + 1, c.row * 2 + 1);
    EXPECT_EQ(r.Value, c.value) << FloodMapEntryName(c.map) << " at " << c.col << "," << c.row;
    EXPECT_EQ(r.File, PointerReadout(in, c.col * 2 + 1, c.row * 2 + 1).File);
  }
}

// In model time: the arrival is the time of its frame, the duration its
// frames' length; frames without a time, or unevenly spaced for the
// duration, keep the numbers.
TEST(FloodMapReadout, InModelTime) {
  const auto e = ModelTime::Elapsed;
  const TimeAxis even({e(0), e(1800), e(3600), e(5400)});
  const TimeAxis uneven({e(0), e(1800), e(3600), e(7200)});
  const TimeAxis partly({e(0), e(1800), ModelTime{}, e(5400)});
  const TimeAxis dates({ModelTime::Date(1714521600), ModelTime::Date(1714521600 + 1800),
                        ModelTime::Date(1714521600 + 3600), ModelTime::Date(1714521600 + 5400)});
  struct Case {
    FloodMap map;
    float value;
    const TimeAxis& times;
    const char* text;
  };
  const Case cases[] = {
      {FloodMap::Arrival, 4, even, "Arrival: 1 h 30 min"},
      {FloodMap::Arrival, 1, even, "Arrival: 0 s"},
      {FloodMap::Arrival, kNaN, even, "Arrival: never"},
      {FloodMap::Arrival, 4, uneven, "Arrival: 2 h"},
      {FloodMap::Arrival, 2, dates, "Arrival: 2024-05-01 00:30"},
      {FloodMap::Arrival, 4, partly, "Arrival:    4"},
      {FloodMap::Duration, 3, even, "Wet for: 1 h 30 min"},
      {FloodMap::Duration, 0, even, "Wet for: 0 s"},
      {FloodMap::Duration, 2, dates, "Wet for: 1 h"},
      {FloodMap::Duration, kNaN, even, "Wet for: no data"},
      {FloodMap::Duration, 3, uneven, "Wet for:    3"},
      {FloodMap::MaxDepth, 1.5f, even, "Max H:   1.500"},
  };
  for (const Case& c : cases) EXPECT_EQ(FloodMapValueText(c.map, c.value, c.times), c.text);

  LegendRanges depth;
  const LegendRanges arrival = FloodMapLegend(FloodMap::Arrival, 4, depth, even);
  ASSERT_FALSE(arrival.TimeTicks.empty());
  EXPECT_EQ(arrival.TimeTicks.front().Text, "0 s");
  EXPECT_EQ(arrival.TimeTicks.back().Text, "1 h 30 min");
  EXPECT_STREQ(LegendTitle(arrival), "Arrival (time)");
  const LegendRanges numbered = FloodMapLegend(FloodMap::Duration, 4, depth, uneven);
  EXPECT_TRUE(numbered.TimeTicks.empty());
  EXPECT_STREQ(LegendTitle(numbered), "Duration (frames)");
}

}  // namespace
}  // namespace qm
