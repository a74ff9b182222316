// Views side by side: which frame of each run goes with the leading run's.
#include "core/time/linked_frame.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/time/time_scale.h"

namespace qm {
namespace {

TimeAxis Elapsed(const std::vector<double>& seconds) {
  std::vector<ModelTime> times;
  for (double s : seconds) times.push_back(ModelTime::Elapsed(s));
  return TimeAxis(std::move(times));
}

TimeAxis Untimed(int32_t frames) {
  return TimeAxis(std::vector<ModelTime>(static_cast<std::size_t>(frames)));
}

TEST(LinkedFrame, FrameAtOrBeforeATime) {
  const ModelTime none;
  const struct {
    const char* what;
    TimeAxis axis;
    ModelTime t;
    std::optional<int32_t> frame;
  } cases[] = {
      {"exactly at a frame", Elapsed({0, 600, 1200}), ModelTime::Elapsed(600), 1},
      {"between frames: the earlier", Elapsed({0, 600, 1200}), ModelTime::Elapsed(1199), 1},
      {"after the last", Elapsed({0, 600, 1200}), ModelTime::Elapsed(9e5), 2},
      {"before the first", Elapsed({600, 1200}), ModelTime::Elapsed(599), std::nullopt},
      {"frames out of time order", Elapsed({1200, 0, 600}), ModelTime::Elapsed(700), 2},
      {"equal times: the last of them", Elapsed({0, 600, 600}), ModelTime::Elapsed(600), 2},
      {"another kind of time", Elapsed({0, 600}), ModelTime::Date(1e9), std::nullopt},
      {"an unknown time", Elapsed({0, 600}), none, std::nullopt},
      {"a fill value", Elapsed({0, 600}), ModelTime::Elapsed(1e30), std::nullopt},
      {"frames without times", Untimed(3), ModelTime::Elapsed(600), std::nullopt},
      {"no frames", TimeAxis(), ModelTime::Elapsed(600), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(FrameAtOrBefore(c.axis, c.t), c.frame) << c.what;
}

TEST(LinkedFrame, ByTimeWhenBothHaveTimesElseByNumber) {
  const TimeAxis dates(
      std::vector<ModelTime>{ModelTime::Date(1714521600), ModelTime::Date(1714525200)});
  const struct {
    const char* what;
    TimeAxis lead;
    int32_t leadFrame;
    TimeAxis other;
    std::optional<int32_t> frame;
    std::string missing;
  } cases[] = {
      {"a coarser run holds its frame", Elapsed({0, 300, 600, 900}), 3, Elapsed({0, 600}), 1, ""},
      {"a run that starts later has none yet", Elapsed({0, 300, 600}), 1, Elapsed({600, 1200}),
       std::nullopt, "No frame at or before 5 min"},
      {"dates against dates", dates, 1, dates, 1, ""},
      {"dates against elapsed times: by number", dates, 1, Elapsed({0, 60, 120}), 1, ""},
      {"one run without times: by number", Elapsed({0, 300, 600}), 2, Untimed(5), 2, ""},
      {"a shorter run by number", Untimed(5), 3, Untimed(2), std::nullopt, "No frame 4"},
      {"a lead frame beyond its run", Elapsed({0, 300}), 4, Elapsed({0, 300}), std::nullopt,
       "No frame 5"},
  };
  for (const auto& c : cases) {
    const LinkedFrame link = LinkFrame(c.lead, c.leadFrame, c.other);
    EXPECT_EQ(link.frame, c.frame) << c.what;
    EXPECT_EQ(link.missing, c.missing) << c.what;
  }
}

// The hydrograph's lines of several runs on one axis.
TEST(LinkedFrame, RunsShareOnePlotAxis) {
  const double may1 = 1714521600;
  const TimeAxis dates(std::vector<ModelTime>{ModelTime::Date(may1), ModelTime::Date(may1 + 3600)});
  const TimeAxis later(
      std::vector<ModelTime>{ModelTime::Date(may1 + 3600), ModelTime::Date(may1 + 7200)});
  const struct {
    const char* what;
    std::vector<TimeAxis> runs;
    std::vector<std::vector<double>> x;  // empty: no shared time axis
    std::string title;
  } cases[] = {
      {"the unit suits the longest run",
       {Elapsed({0, 1800, 3600}), Elapsed({0, 7200})},
       {{0, 0.5, 1}, {0, 2}},
       "time (h)"},
      {"dates from the first run's first",
       {dates, later},
       {{0, 1}, {1, 2}},
       "h since 2024-05-01 00:00"},
      {"a run without times", {Elapsed({0, 60}), Untimed(2)}, {}, ""},
      {"elapsed times against dates", {Elapsed({0, 60}), dates}, {}, ""},
      {"a run of no frames", {Elapsed({0, 60}), TimeAxis()}, {}, ""},
  };
  for (const auto& c : cases) {
    const std::optional<std::vector<TimeScale>> scales = SharedTimeScale(c.runs);
    ASSERT_EQ(scales.has_value(), !c.x.empty()) << c.what;
    if (!scales) continue;
    ASSERT_EQ(scales->size(), c.x.size()) << c.what;
    for (std::size_t r = 0; r < c.x.size(); ++r) {
      EXPECT_EQ((*scales)[r].title, c.title) << c.what;
      EXPECT_EQ((*scales)[r].x, c.x[r]) << c.what;
    }
  }
}

}  // namespace
}  // namespace qm
