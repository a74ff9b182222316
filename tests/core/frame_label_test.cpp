#include "core/text/frame_label.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(FrameLabel, CountsFromOneAndNamesTheFile) {
  EXPECT_EQ(FrameLabel(12, 30, "/data/run 1/h-0012.asc"), "Frame 13 of 30 \u00b7 h-0012.asc");
  EXPECT_EQ(FrameLabel(0, 1, "h.asc"), "Frame 1 of 1 \u00b7 h.asc");
}

TEST(FrameLabel, AFrameOfAFileOfManySaysWhichItIs) {
  EXPECT_EQ(FrameLabel(1, 6, "/runs/flood.nc", "2 h 30 min"),
            "Frame 2 of 6 \u00b7 flood.nc \u00b7 2 h 30 min");
  EXPECT_EQ(FrameLabel(2, 24, "stack.tif", "band 3"),
            "Frame 3 of 24 \u00b7 stack.tif \u00b7 band 3");
  EXPECT_EQ(FrameLabel("{file} at {index}", 0, 3, "a/f.nc", "0 s"), "f.nc \u00b7 0 s at 1");
  EXPECT_EQ(FrameLabel(0, 1, "h.asc", ""), "Frame 1 of 1 \u00b7 h.asc");
}

TEST(FrameLabel, NamesTheModelTimeOnce) {
  EXPECT_EQ(FrameLabel(12, 30, "/run/h-0012.asc", "", "1 h"),
            "Frame 13 of 30 \u00b7 h-0012.asc \u00b7 1 h");
  EXPECT_EQ(FrameLabel(2, 24, "stack.tif", "band 3", "2024-05-01 06:00"),
            "Frame 3 of 24 \u00b7 stack.tif \u00b7 band 3 \u00b7 2024-05-01 06:00");
  // A NetCDF step's label is its time already.
  EXPECT_EQ(FrameLabel(1, 6, "flood.nc", "2 h 30 min", "2 h 30 min"),
            "Frame 2 of 6 \u00b7 flood.nc \u00b7 2 h 30 min");
  // A format of the user's own has the time where {time} says, and only there.
  EXPECT_EQ(FrameLabel("{time} ({index})", 12, 30, "h-0012.asc", "", "1 h"), "1 h (13)");
  EXPECT_EQ(FrameLabel("{file}", 12, 30, "h-0012.asc", "", "1 h"), "h-0012.asc");
  EXPECT_EQ(FrameLabel("t={time}", 0, 3, "h-0.asc"), "t=");
}

TEST(FrameLabel, EmptyWithoutAFrame) {
  EXPECT_EQ(FrameLabel(0, 0, ""), "");
  EXPECT_EQ(FrameLabel(-1, 3, "/a/h.asc"), "");
  EXPECT_EQ(FrameLabel(3, 3, "/a/h.asc"), "");
}

TEST(FrameLabel, FollowsTheUsersPattern) {
  const struct {
    const char* format;
    const char* label;
  } cases[] = {
      {"Step {index}/{count}: {file}", "Step 13/30: h-0012.asc"},
      {"{file} {file}", "h-0012.asc h-0012.asc"},
      {"no fields", "no fields"},
      {"{index", "{index"},                  // not a field: kept as typed
      {"{{index}}", "{13}"},                 // braces around a field stay
      {"{Index} {FILE}", "{Index} {FILE}"},  // fields are lower case
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FrameLabel(c.format, 12, 30, "/data/run 1/h-0012.asc"), c.label) << c.format;
  }
  EXPECT_EQ(FrameLabel(kDefaultFrameLabelFormat, 12, 30, "h-0012.asc"),
            FrameLabel(12, 30, "h-0012.asc"));
}

}  // namespace
}  // namespace qm
