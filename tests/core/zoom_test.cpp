#include <gtest/gtest.h>

#include "core/text/zoom_text.h"
#include "core/view/zoom_anchor.h"

namespace qm {
namespace {

TEST(ZoomPercentText, EveryLevel) {
  const std::pair<int, const char*> levels[] = {{1, "6.25 %"}, {2, "12.5 %"},  {4, "25 %"},
                                                {8, "50 %"},   {16, "100 %"},  {32, "200 %"},
                                                {64, "400 %"}, {128, "800 %"}, {256, "1600 %"}};
  for (auto [zoom, text] : levels) EXPECT_EQ(ZoomPercentText(zoom), text) << zoom;
}

// The cell under the anchor before and after: the same one zooming in, the
// block that holds it zooming out.
TEST(AnchoredScroll, KeepsTheCellUnderTheAnchor) {
  for (int oldZoom = 1; oldZoom <= 256; oldZoom *= 2) {
    for (int newZoom : {oldZoom * 2, oldZoom / 2}) {
      if (newZoom < 1 || newZoom > 256) continue;
      for (int64_t imagePixel : {0, 1, 7, 150, 999}) {
        const int64_t anchor = 37;
        const int64_t scroll = AnchoredScroll(imagePixel, anchor, oldZoom, newZoom);
        const int64_t cellBefore = imagePixel * 16 / oldZoom;
        const int64_t cellAfter = (scroll + anchor) * 16 / newZoom;
        if (newZoom > oldZoom) {
          EXPECT_EQ(cellAfter, cellBefore) << oldZoom << " -> " << newZoom << " at " << imagePixel;
        } else {
          EXPECT_LE(cellAfter, cellBefore);
          EXPECT_GT(cellAfter + 16 / newZoom + (16 % newZoom != 0), cellBefore);
        }
      }
    }
  }
}

TEST(SteppedZoom, PowersOfTwoWithinTheLimits) {
  EXPECT_EQ(SteppedZoom(16, 1), 32);
  EXPECT_EQ(SteppedZoom(16, -1), 8);
  EXPECT_EQ(SteppedZoom(16, 3), 128);
  EXPECT_EQ(SteppedZoom(128, 5), 256);
  EXPECT_EQ(SteppedZoom(2, -4), 1);
  EXPECT_EQ(SteppedZoom(256, 1), 256);
  EXPECT_EQ(SteppedZoom(1, -1), 1);
  EXPECT_EQ(SteppedZoom(64, 0), 64);
}

TEST(AnchoredScroll, MayLeaveTheScrollRange) {
  EXPECT_EQ(AnchoredScroll(0, 0, 16, 32), 0);
  EXPECT_EQ(AnchoredScroll(10, 10, 16, 8), -5);  // clamped by the caller
}

}  // namespace
}  // namespace qm
