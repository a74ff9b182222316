#include "core/text/frame_label.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(FrameLabel, CountsFromOneAndNamesTheFile) {
  EXPECT_EQ(FrameLabel(12, 30, "/data/run 1/h-0012.asc"), "Frame 13 of 30 \u00b7 h-0012.asc");
  EXPECT_EQ(FrameLabel(0, 1, "h.asc"), "Frame 1 of 1 \u00b7 h.asc");
}

TEST(FrameLabel, EmptyWithoutAFrame) {
  EXPECT_EQ(FrameLabel(0, 0, ""), "");
  EXPECT_EQ(FrameLabel(-1, 3, "/a/h.asc"), "");
  EXPECT_EQ(FrameLabel(3, 3, "/a/h.asc"), "");
}

}  // namespace
}  // namespace qm
