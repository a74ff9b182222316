#include <gtest/gtest.h>

#include "core/text/zoom_text.h"
#include "core/view/zoom_anchor.h"
#include "core/view/zoom_fit.h"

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

TEST(FitZoom, TheLargestLevelThatShowsTheWholePicture) {
  struct Case {
    int64_t cols, rows, width, height;
    int32_t zoom;
  };
  const Case cases[] = {
      {300, 200, 600, 400, 32},       // exactly 200 %
      {300, 200, 599, 400, 16},       // one pixel short
      {300, 200, 1000, 401, 32},      // the height decides
      {300, 200, 10000, 10000, 256},  // never beyond 1600 %
      {4000, 4000, 900, 700, 2},      // 1/8: 500 x 500; 1/4 would be 1000
      {40000, 10, 100, 100, 1},       // nothing fits: the smallest
      {31, 31, 1, 1, 1},              // 31 / 16 truncates to 1 pixel
      {0, 0, 0, 0, 256},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitZoom(c.cols, c.rows, c.width, c.height), c.zoom)
        << c.cols << "x" << c.rows << " in " << c.width << "x" << c.height;
  }
}

TEST(IsZoomLevel, PowersOfTwoFromOneToTwoFiftySix) {
  for (int64_t z : {1, 2, 4, 8, 16, 32, 64, 128, 256}) EXPECT_TRUE(IsZoomLevel(z)) << z;
  for (int64_t z : {0, -16, 3, 24, 100, 512, 1 << 20}) EXPECT_FALSE(IsZoomLevel(z)) << z;
}

TEST(AnchoredScroll, MayLeaveTheScrollRange) {
  EXPECT_EQ(AnchoredScroll(0, 0, 16, 32), 0);
  EXPECT_EQ(AnchoredScroll(10, 10, 16, 8), -5);  // clamped by the caller
}

}  // namespace
}  // namespace qm
