// Velocity on screen: where arrows go, which way they point (north is up),
// how long they are, that their count on screen does not change with the
// zoom; and traces that move by v x dt in view pixels at any zoom, keep to
// water, carry on across frames and are reseeded where water appears.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include "core/view/arrow_layout.h"
#include "core/view/flow_drawing.h"
#include "core/view/flow_traces.h"

namespace qm {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct Field {
  int32_t cols, rows;
  std::vector<float> depth, vx, vy;

  Field(int32_t c, int32_t r, float x, float y)
      : cols(c), rows(r), depth(Size(), 1.0f), vx(Size(), x), vy(Size(), y) {}
  std::size_t Size() const { return static_cast<std::size_t>(cols * rows); }
  FlowCells Cells() const { return {cols, rows, depth, vx, vy}; }
  void DryColumnsFrom(int32_t col) {
    for (int32_t r = 0; r < rows; ++r)
      for (int32_t c = col; c < cols; ++c) depth[static_cast<std::size_t>(r * cols + c)] = 0.0f;
  }
};

TEST(ArrowLayout, ArrowsPointWithTheFlowNorthUp) {
  struct Case {
    float vx, vy;
    int sx, sy;  // signs of the arrow's step on screen
  } cases[] = {{1, 0, 1, 0}, {0, 1, 0, -1}, {-2, 0, -1, 0}, {0, -0.5f, 0, 1}, {1, 1, 1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.vx << ", " << c.vy);
    const Field f(50, 40, c.vx, c.vy);
    const auto arrows = LayOutArrows(f.Cells(), {16, 0, 0, 200, 160}, ArrowStyle{});
    ASSERT_FALSE(arrows.empty());
    for (const Arrow& a : arrows) {
      EXPECT_EQ(a.dx > 0 ? 1 : a.dx < 0 ? -1 : 0, c.sx);
      EXPECT_EQ(a.dy > 0 ? 1 : a.dy < 0 ? -1 : 0, c.sy);
    }
  }
}

TEST(ArrowLayout, LengthGrowsWithSpeedUpToTheCap) {
  const ArrowStyle style = ArrowStyleFor(24);
  const struct {
    float speed;
    double length;
  } cases[] = {{0.25f, 3}, {1, 12}, {2, 24}, {10, 24}};
  for (const auto& c : cases) {
    const Field f(24, 24, c.speed, 0);
    const auto arrows = LayOutArrows(f.Cells(), {16, 0, 0, 24, 24}, style);
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_DOUBLE_EQ(std::hypot(arrows[0].dx, arrows[0].dy), c.length) << c.speed;
  }
}

TEST(ArrowLayout, NoneWhereDryStillOrWithoutVelocity) {
  // At 4 pixels a cell an arrow every 6 cells from cell 3: columns 3, 9, 15,
  // 21 ... and rows 3 and 9.
  Field f(40, 10, 1, 0);
  f.DryColumnsFrom(20);
  f.vx[3 * 40 + 9] = kNaN;                  // no velocity
  f.vx[9 * 40 + 3] = f.vy[9 * 40 + 3] = 0;  // still water
  f.depth[3 * 40 + 15] = -9999;             // NODATA depth
  FlowCells cells = f.Cells();
  cells.depthNoData = -9999;
  const auto arrows = LayOutArrows(cells, {64, 0, 0, 160, 40}, ArrowStyleFor(24));
  std::set<std::pair<int, int>> where;
  for (const Arrow& a : arrows)
    where.insert({static_cast<int>(a.x / 4), static_cast<int>(a.y / 4)});
  const std::set<std::pair<int, int>> expected = {{3, 3}, {9, 9}, {15, 9}};
  EXPECT_EQ(where, expected);
}

TEST(ArrowLayout, SameCountOnScreenAtEveryZoomAndFixedToThePicture) {
  const Field f(1300, 900, 0.7f, -0.2f);  // covers the view at 1/4 pixel a cell
  const ViewWindow views[] = {{16, 0, 0, 301, 203},
                              {64, 517, 333, 301, 203},
                              {4, 0, 0, 301, 203},
                              {256, 1000, 999, 301, 203}};
  for (const ViewWindow& v : views) {
    const auto arrows = LayOutArrows(f.Cells(), v, ArrowStyle{});
    std::set<double> xs, ys;
    for (const Arrow& a : arrows) {
      xs.insert(a.x);
      ys.insert(a.y);
    }
    SCOPED_TRACE(v.zoom);
    EXPECT_NEAR(static_cast<double>(xs.size()), 301.0 / 24, 1.0);
    EXPECT_NEAR(static_cast<double>(ys.size()), 203.0 / 24, 1.0);
    EXPECT_EQ(arrows.size(), xs.size() * ys.size());
  }
  // Scrolled by 5 pixels, every arrow moves 5 pixels back.
  const auto a = LayOutArrows(f.Cells(), {16, 24, 24, 200, 200}, ArrowStyle{});
  const auto b = LayOutArrows(f.Cells(), {16, 29, 24, 200, 200}, ArrowStyle{});
  ASSERT_FALSE(a.empty());
  EXPECT_DOUBLE_EQ(b[1].x, a[1].x - 5);
}

// A clip's or PNG's whole picture: as many arrows, as far apart and as long
// in its pixels at every scale and shrink, each over the cell it stands for.
TEST(ArrowLayout, WholePictureAtAnyScaleOrShrink) {
  const Field f(480, 240, 1, 0);
  const ArrowStyle style = ArrowStyleFor(24);
  const struct {
    int32_t scale, shrink;
  } cases[] = {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {1, 4}, {1, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.scale << " / " << c.shrink);
    const auto arrows = LayOutPictureArrows(f.Cells(), c.scale, c.shrink, style);
    const int32_t width = 480 * c.scale / c.shrink, height = 240 * c.scale / c.shrink;
    EXPECT_EQ(arrows.size(), static_cast<std::size_t>((width / 24) * (height / 24)));
    for (const Arrow& a : arrows) {
      EXPECT_DOUBLE_EQ(std::fmod(a.x, 24.0), 12.0);
      EXPECT_DOUBLE_EQ(std::fmod(a.y, 24.0), 12.0);
      EXPECT_DOUBLE_EQ(a.dx, 12.0);
      EXPECT_LT(a.x, width);
      EXPECT_LT(a.y, height);
    }
  }
  Field half(480, 240, 1, 0);
  half.DryColumnsFrom(240);
  for (const Arrow& a : LayOutPictureArrows(half.Cells(), 1, 4, style)) EXPECT_LT(a.x * 4, 240);
}

// Heads by trace id.
std::map<uint64_t, ScreenPoint> Heads(const FlowTraces& t, const ViewWindow& v) {
  std::map<uint64_t, ScreenPoint> heads;
  for (const Trace& trace : t.Traces()) heads[trace.id] = OnView(trace.tail.back(), v);
  return heads;
}

TEST(FlowTraces, AdvanceByVelocityTimesTimeInViewPixelsAtAnyZoom) {
  const Field f(200, 200, 1.0f, 0.5f);
  TraceStyle style;
  style.pixelsPerMetrePerSecond = 20;
  for (const int32_t zoom : {8, 16, 64}) {
    SCOPED_TRACE(zoom);
    const ViewWindow view{zoom, 10, 10, 150, 100};
    FlowTraces traces(7);
    traces.Advance(f.Cells(), view, style, 0.0);
    const auto before = Heads(traces, view);
    ASSERT_GT(before.size(), 10u);
    traces.Advance(f.Cells(), view, style, 0.1);
    const auto after = Heads(traces, view);
    int moved = 0;
    for (const auto& [id, p] : after) {
      const auto was = before.find(id);
      if (was == before.end()) continue;
      ++moved;
      // 1 m/s east and 0.5 north, 0.1 s, 20 px per m/s: 2 right, 1 up.
      EXPECT_NEAR(p.x - was->second.x, 2.0, 1.0);
      EXPECT_NEAR(p.y - was->second.y, -1.0, 1.0);
    }
    EXPECT_GT(moved, 5);
  }
}

TEST(FlowTraces, KeepToWaterCarryOnAcrossFramesAndSeedNewWater) {
  Field first(100, 100, 0.1f, 0.0f);
  first.DryColumnsFrom(50);
  const ViewWindow view{16, 0, 0, 100, 100};
  const TraceStyle style;
  FlowTraces traces(3);
  for (int k = 0; k < 5; ++k) traces.Advance(first.Cells(), view, style, 0.05);
  for (const Trace& t : traces.Traces()) EXPECT_LT(t.tail.back().col, 51.0);
  const auto early = Heads(traces, view);

  const Field second(100, 100, 0.1f, 0.0f);  // the next frame: all wet
  for (int k = 0; k < 40; ++k) traces.Advance(second.Cells(), view, style, 0.05);
  const auto later = Heads(traces, view);
  bool carried = false, eastern = false;
  for (const auto& [id, p] : later) {
    carried = carried || early.count(id);
    eastern = eastern || p.x > 60;
  }
  EXPECT_TRUE(carried);
  EXPECT_TRUE(eastern);
  for (const Trace& t : traces.Traces()) EXPECT_LE(t.tail.size(), style.tailPoints);
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// Words of a w x h picture of one colour.
std::vector<uint32_t> Filled(int32_t w, int32_t h, uint32_t colour) {
  return std::vector<uint32_t>(static_cast<std::size_t>(w * h), colour);
}

TEST(FlowDrawing, ArrowsAreDarkLinesInALightRimClippedToThePicture) {
  const int32_t w = 40, h = 20;
  std::vector<uint32_t> words = Filled(w, h, 0xff0000ff);
  const FlowColours colours;
  // One eastward arrow from x 10 to 30 on row 10, and one running off the right edge.
  DrawArrows({words.data(), w, h, w}, {{20, 10, 20, 0}, {38, 3, 12, 0}}, colours);
  const auto at = [&](int x, int y) { return words[static_cast<std::size_t>(y * w + x)]; };
  for (int x = 10; x <= 30; ++x) EXPECT_EQ(at(x, 10), 0xff000000u | colours.line) << x;
  EXPECT_EQ(at(15, 9), 0xff000000u | colours.rim);
  EXPECT_EQ(at(15, 11), 0xff000000u | colours.rim);
  EXPECT_EQ(at(15, 14), 0xff0000ffu);                // away from it: untouched
  EXPECT_EQ(at(27, 8), 0xff000000u | colours.line);  // a barb, behind the head
  EXPECT_EQ(at(9, 7), 0xff0000ffu);                  // no barb at the tail
}

TEST(FlowDrawing, TracesFadeFromTailToHead) {
  const int32_t w = 20, h = 5;
  std::vector<uint32_t> words = Filled(w, h, 0x000000);
  Trace t;
  for (int i = 0; i <= 4; ++i) t.tail.push_back({2.0 + 4.0 * i, 2.0});
  DrawTraces({words.data(), w, h, w}, {t}, {16, 0, 0, w, h}, {0x000000, 0xfafafa});
  const auto red = [&](int x) { return (words[static_cast<std::size_t>(2 * w + x)] >> 16) & 0xff; };
  EXPECT_LT(red(4), red(10));
  EXPECT_LT(red(10), red(17));
  EXPECT_EQ(red(18), 0xfau);
  EXPECT_EQ(words[0], 0u);
}

}  // namespace
}  // namespace qm
