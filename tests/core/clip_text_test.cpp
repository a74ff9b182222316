#include "core/text/clip_text.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(ClipText, NamesTheClipItsSizeOrWhyNot) {
  EXPECT_EQ(ClipWritingText("flood.mp4"), "Writing flood.mp4");
  EXPECT_EQ(ClipWrittenText("flood.mp4", 12897485), "Wrote flood.mp4, 12.3 MB");
  EXPECT_EQ(ClipWrittenText("a b.gif", 900), "Wrote a b.gif, 900 bytes");
  // The reason's own full stop goes: the sentence carries on after it.
  EXPECT_EQ(ClipFailedText("flood.webm", "ffmpeg stopped: no space left on device.\n"),
            "flood.webm was not written: ffmpeg stopped: no space left on device");
  EXPECT_EQ(ClipCancelledText("flood.mp4"), "Export cancelled: flood.mp4 was not written");
}

}  // namespace
}  // namespace qm
