// Model time: where a frame's time comes from, and the texts made of it.
#include "core/time/model_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/sequence/frame_times.h"
#include "core/time/cf_time.h"
#include "core/time/time_scale.h"

namespace qm {
namespace {

constexpr double k20240501 = 1714521600;  // 2024-05-01 00:00 UTC

FrameRef Ref(const std::string& path, int32_t index, const std::string& label, ModelTime time) {
  FrameRef f;
  f.path = path;
  f.key.index = index;
  f.label = label;
  f.time = time;
  return f;
}

std::vector<FrameRef> Named(const std::vector<std::string>& names) {
  std::vector<FrameRef> frames;
  for (const std::string& n : names) frames.push_back(Ref("/run/" + n, 0, "", {}));
  return frames;
}

std::vector<std::string> Texts(const TimeAxis& axis) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < axis.Count(); ++i) out.push_back(axis.Text(i));
  return out;
}

TEST(ModelTime, EachSourceGivesTheFramesTheirTimes) {
  const auto cf = [](double v, const char* units, const char* calendar = "") {
    return CfTime(v, units, calendar).value_or(ModelTime{});
  };
  const std::vector<std::string> hNames = {"h_0.asc", "h_3600.asc", "h_5400.asc"};
  const std::vector<std::string> counted = {"res-0001.wd", "res-0002.wd", "res-0012.wd"};
  const struct {
    const char* what;
    std::vector<FrameRef> frames;
    TimeSettings settings;
    std::vector<std::string> texts;
  } cases[] = {
      {"CF time with a reference date",
       {Ref("/a.nc", 0, "", cf(6, "hours since 2024-05-01")),
        Ref("/a.nc", 1, "", cf(390, "minutes since 2024-05-01 00:00:00"))},
       {},
       {"2024-05-01 06:00", "2024-05-01 06:30"}},
      {"CF time without one",
       {Ref("/a.nc", 0, "", cf(1.5, "hours")), Ref("/a.nc", 1, "", cf(1, "d"))},
       {},
       {"1 h 30 min", "1 d"}},
      {"CF time on a calendar of 360 days",
       {Ref("/a.nc", 0, "", cf(2, "days since 2000-01-01", "360_day"))},
       {},
       {"2 d"}},
      {"band metadata",
       {Ref("/s.tif", 0, "band 1", *StatedTime("2024-05-01T06:00:00Z")),
        Ref("/s.tif", 1, "band 2", *StatedTime("1.5h"))},
       {},
       {"2024-05-01 06:00", "1 h 30 min"}},
      {"names in seconds", Named(hNames), {1.0, {}}, {"0 s", "1 h", "1 h 30 min"}},
      {"names in minutes", Named({"h_90.asc", "h_120.asc"}), {60.0, {}}, {"1 h 30 min", "2 h"}},
      {"names in hours", Named({"h_0.5.asc", "h_1.asc"}), {3600.0, {}}, {"30 min", "1 h"}},
      {"names in days", Named({"h_1.asc", "h_2.5.asc"}), {86400.0, {}}, {"1 d", "2 d 12 h"}},
      {"names that count steps", Named(counted), {{}, 300.0}, {"5 min", "10 min", "1 h"}},
      {"a step without numbers in the names",
       Named({"a.asc", "b.asc"}),
       {{}, 60.0},
       {"0 s", "1 min"}},
      {"what the file states comes first",
       {Ref("/h_1.asc", 0, "", ModelTime::Elapsed(7)), Ref("/h_2.asc", 0, "", {})},
       {3600.0, {}},
       {"7 s", "2 h"}},
      {"names without a unit", Named(hNames), {}, {"", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TimeAxis axis = TimesOf(c.frames, c.settings);
    EXPECT_EQ(Texts(axis), c.texts);
    EXPECT_EQ(axis.Known(), !c.texts.front().empty());
  }
}

TEST(ModelTime, StatedOnlyInClearForms) {
  const struct {
    const char* text;
    std::optional<ModelTime> time;
  } cases[] = {
      {"2024-05-01", ModelTime::Date(k20240501)},
      {"2024-5-1 6:00", ModelTime::Date(k20240501 + 6 * 3600)},
      {" 2024-05-01T06:00:30.5Z ", ModelTime::Date(k20240501 + 6 * 3600 + 30.5)},
      {"2024-05-01T08:00:00+02:00", ModelTime::Date(k20240501 + 6 * 3600)},
      {"3600 s", ModelTime::Elapsed(3600)},
      {"90 minutes", ModelTime::Elapsed(5400)},
      {"-0.5h", ModelTime::Elapsed(-1800)},
      {"2024-02-30", std::nullopt},
      {"2024-05-01 25:00", std::nullopt},
      {"2024-05-01 06:00 local", std::nullopt},
      {"band 3", std::nullopt},
      {"3600", std::nullopt},
      {"3600 m", std::nullopt},
      {"depth after 2 h", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(StatedTime(c.text), c.time) << c.text;
}

TEST(ModelTime, LabelAndCsvTexts) {
  const struct {
    ModelTime time;
    const char* label;
    const char* csv;
  } cases[] = {
      {ModelTime::Elapsed(5400), "1 h 30 min", "5400"},
      {ModelTime::Elapsed(12.5), "12.5 s", "12.5"},
      {ModelTime::Date(k20240501 + 6 * 3600), "2024-05-01 06:00", "2024-05-01T06:00:00Z"},
      {ModelTime::Date(k20240501 + 30), "2024-05-01 00:00:30", "2024-05-01T00:00:30Z"},
      {ModelTime::Date(-86400), "1969-12-31 00:00", "1969-12-31T00:00:00Z"},
      // Fill values: honest, and an empty cell.
      {ModelTime::Elapsed(std::nan("")), "time unknown", ""},
      {ModelTime::Date(9.96921e36), "time unknown", ""},
      {ModelTime::Date(-1e12), "time unknown", ""},
      {ModelTime{}, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TimeText(c.time), c.label) << c.label;
    EXPECT_EQ(CsvTime(c.time), c.csv) << c.label;
  }
}

TEST(ModelTime, CommandLineUnitsAndSteps) {
  EXPECT_EQ(TimeUnitSeconds("s"), 1.0);
  EXPECT_EQ(TimeUnitSeconds("min"), 60.0);
  EXPECT_EQ(TimeUnitSeconds("h"), 3600.0);
  EXPECT_EQ(TimeUnitSeconds("d"), 86400.0);
  EXPECT_EQ(TimeUnitSeconds("hours"), std::nullopt);
  EXPECT_EQ(TimeStepSeconds("300s"), 300.0);
  EXPECT_EQ(TimeStepSeconds("5 min"), 300.0);
  EXPECT_EQ(TimeStepSeconds("0.5h"), 1800.0);
  for (const char* bad : {"300", "0s", "-5 min", "5 minutes", "s", "nan s", ""})
    EXPECT_EQ(TimeStepSeconds(bad), std::nullopt) << bad;
}

// What a plot's axis and the maps take from an axis: every frame timed, of
// one kind, and for the duration an even step.
TEST(TimeAxis, PlotScaleAndEvenStep) {
  const ModelTime none;
  const auto e = ModelTime::Elapsed;
  const auto d = ModelTime::Date;
  struct Case {
    const char* name;
    std::vector<ModelTime> times;
    std::optional<double> step;
    std::vector<double> x;  // none: the plot counts frames
    const char* title;
  };
  const Case cases[] = {
      {"seconds", {e(0), e(30), e(60)}, 30, {0, 30, 60}, "time (s)"},
      {"minutes", {e(0), e(300), e(600)}, 300, {0, 5, 10}, "time (min)"},
      {"hours, uneven", {e(3600), e(7200), e(18000)}, std::nullopt, {1, 2, 5}, "time (h)"},
      {"days", {e(0), e(86400 * 3)}, 86400 * 3, {0, 3}, "time (d)"},
      {"dates from the first",
       {d(k20240501 + 21600), d(k20240501 + 28800)},
       7200,
       {0, 2},
       "h since 2024-05-01 06:00"},
      {"stored as fractions of hours",
       {e(0), e(0.1 * 3600), e(0.2 * 3600), e(0.3 * 3600)},
       360,
       {0, 6, 12, 18},
       "time (min)"},
      {"one frame", {e(5400)}, std::nullopt, {90}, "time (min)"},
      {"one frame without a time", {e(0), none}, std::nullopt, {}, ""},
      {"two kinds", {e(0), d(k20240501)}, std::nullopt, {}, ""},
      {"a fill value", {e(0), e(1e300)}, std::nullopt, {}, ""},
      {"running backwards", {e(600), e(0)}, std::nullopt, {10, 0}, "time (min)"},
      {"none", {}, std::nullopt, {}, ""},
  };
  for (const Case& c : cases) {
    const TimeAxis axis(c.times);
    EXPECT_EQ(axis.EvenStep().has_value(), c.step.has_value()) << c.name;
    if (c.step && axis.EvenStep()) {
      EXPECT_NEAR(*axis.EvenStep(), *c.step, 1e-9) << c.name;
    }
    const std::optional<TimeScale> scale = PlotTimeScale(axis);
    ASSERT_EQ(scale.has_value(), !c.x.empty()) << c.name;
    if (!scale) continue;
    EXPECT_EQ(scale->title, c.title) << c.name;
    ASSERT_EQ(scale->x.size(), c.x.size()) << c.name;
    for (std::size_t k = 0; k < c.x.size(); ++k) EXPECT_NEAR(scale->x[k], c.x[k], 1e-9) << c.name;
  }
}

TEST(CfTime, UnitsAndElapsedText) {
  EXPECT_EQ(CfUnitSeconds("hours since 2020-01-01 00:00:00"), 3600.0);
  EXPECT_EQ(CfUnitSeconds("Seconds since 1970-01-01"), 1.0);
  EXPECT_EQ(CfUnitSeconds("days"), 86400.0);
  EXPECT_EQ(CfUnitSeconds("min since 2000-1-1"), 60.0);
  EXPECT_EQ(CfUnitSeconds("m"), std::nullopt);
  EXPECT_EQ(CfUnitSeconds(""), std::nullopt);
  const std::pair<double, const char*> texts[] = {
      {0, "0 s"},
      {45, "45 s"},
      {12.5, "12.5 s"},
      {900, "15 min"},
      {9000, "2 h 30 min"},
      {10800, "3 h"},
      {93900, "1 d 2 h 5 min"},
      {-1800, "-30 min"},
      {3661, "1 h 1 min 1 s"},
      // A fill value or a broken axis, not a time.
      {1e300 * 3600, "time unknown"},
      {-1e300, "time unknown"},
      {std::nan(""), "time unknown"},
      {HUGE_VAL, "time unknown"},
  };
  for (const auto& [seconds, text] : texts) EXPECT_EQ(ElapsedText(seconds), text) << seconds;
}

}  // namespace
}  // namespace qm
