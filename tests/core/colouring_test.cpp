#include "core/render/colouring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "core/work/thread_pool.h"

namespace qm {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr uint32_t kUntouched = 0xDEADBEEF;

using Rows = std::vector<std::vector<float>>;

Grid MakeGrid(const Rows& rows) {
  const auto cols = rows.empty() ? 0 : static_cast<int32_t>(rows[0].size());
  Grid g(cols, static_cast<int32_t>(rows.size()));
  std::size_t i = 0;
  for (const auto& row : rows)
    for (float v : row) g.Data()[i++] = v;
  return g;
}

std::vector<uint32_t> Words(const FrameImage& image) {
  return {image.Words(), image.Words() + image.PixelCount()};
}

std::vector<uint32_t> Render(int32_t cols, int32_t rows, const Grid* h, const RenderParams& p,
                             ThreadPool* pool = nullptr) {
  FrameImage image(cols, rows);
  std::fill_n(image.Words(), image.PixelCount(), kUntouched);
  RenderFrame(image, h, p, pool);
  return Words(image);
}

TEST(RenderFrame, WaterRampOverTheHRange) {
  // Also more than four cells per row, so whole quads and a tail both run.
  const float threshold = 0.001f;
  const Grid h = MakeGrid({{threshold, std::nextafter(threshold, 1.0f), 0.002f, 0.25f, 0.5f, 1.0f,
                            1.5f, 1.999f, 2.0f, 2.5f, 0.0f}});
  const RenderParams p{0.0f, 2.0f, threshold, nullptr, 0.0f, 0.0f};
  const std::vector<uint32_t> expected{0x00000000, 0x000000FF, 0x000000FF, 0x001F00E0,
                                       0x003F00C0, 0x007F0080, 0x00BF0040, 0x00FE0001,
                                       0x00FF0000, 0x003E00C1, 0x00000000};
  EXPECT_EQ(Render(11, 1, &h, p), expected);
}

// The last cells of a row that fill no quad take the one-cell path: a cell at
// the threshold there is dry too, whatever stands before it, and the next
// float above is wet.
TEST(RenderFrame, ThresholdCellsInTheRowTailAreDry) {
  const float threshold = 0.001f;
  const float above = std::nextafter(threshold, 1.0f);
  const RenderParams p{0.0f, 2.0f, threshold, nullptr, 0.0f, 0.0f};
  for (int32_t width : {1, 2, 3, 5, 6, 7}) {
    SCOPED_TRACE(width);
    std::vector<float> row(static_cast<std::size_t>(width), 1.0f);
    row.back() = threshold;
    const Grid dry = MakeGrid({row});
    EXPECT_EQ(Render(width, 1, &dry, p).back(), 0x00000000u);
    row.back() = above;
    const Grid wet = MakeGrid({row});
    EXPECT_EQ(Render(width, 1, &wet, p).back(), 0x000000FFu);
  }
}

// A terrain cell equal to the terrain's NODATA has no ground: black, like a
// non-finite one, in whole quads and in the tail alike.
TEST(RenderFrame, TerrainNoDataCellsAreBlack) {
  const Grid dem = MakeGrid({{-9999.0f, 12.5f, 50.0f, 87.25f, -9999.0f, kNaN, -9999.0f}});
  RenderParams p{0.0f, 2.0f, 0.001f, &dem, 12.5f, 87.25f};
  p.DemNoData = -9999.0f;
  const std::vector<uint32_t> expected{0, 0, 0x007F7F7F, 0x00FFFFFF, 0, 0, 0};
  EXPECT_EQ(Render(7, 1, nullptr, p), expected);
  p.DemNoData = kNaN;  // none: -9999 is ground, and wraps
  EXPECT_EQ(Render(7, 1, nullptr, p)[0], 0x00989898u);
}

// Cells equal to the frame's NODATA are dry whatever their value, positive
// ones too: they show the terrain, in whole quads and in the tail, when
// coloured whole or a stretch at a time, and every other cell keeps its word.
TEST(RenderFrame, FrameNoDataCellsAreDry) {
  const Grid dem = MakeGrid({{12.5f, 50.0f, 87.25f, 50.0f, 12.5f, 50.0f, 87.25f}});
  ThreadPool pool(3);
  for (const float noData : {1.0e31f, 9999.0f, 1.0f, -9999.0f}) {
    SCOPED_TRACE(noData);
    const Grid h = MakeGrid({{noData, 1.0f, 2.0f, noData, 0.0f, 1.5f, noData}});
    RenderParams p{0.0f, 2.0f, 0.001f, &dem, 12.5f, 87.25f};
    p.HNoData = noData;
    std::vector<uint32_t> expected{0x00000000, 0x007F0080, 0x00FF0000, 0x007F7F7F,
                                   0x00000000, 0x00BF0040, 0x00FFFFFF};
    if (noData == 1.0f) expected[1] = 0x007F7F7F;  // that cell holds the NODATA too
    EXPECT_EQ(Render(7, 1, &h, p), expected);
    EXPECT_EQ(Render(7, 1, &h, p, &pool), expected);
    std::vector<uint32_t> painted(7);
    CellColours(p).Fill(h.Data(), dem.Data(), painted.data(), painted.size());
    EXPECT_EQ(painted, expected);
    // Without terrain they are black.
    p.Dem = nullptr;
    const std::vector<uint32_t> black = Render(7, 1, &h, p);
    for (std::size_t i : {0u, 3u, 6u}) EXPECT_EQ(black[i], 0u) << i;
  }
}

TEST(RenderFrame, TerrainGreysBeneathDryCells) {
  const Grid dem = MakeGrid({{12.5f, 50.0f, 87.25f, -9999.0f, kNaN, kInf, -kInf, 50.0f, 50.0f}});
  // Cells that are not wet: dry, negative NODATA, NaN and infinite depths.
  const Grid h = MakeGrid({{0.0f, -9999.0f, kNaN, kInf, 0.0f, 0.0f, 0.0f, -kInf, 1.0f}});
  const RenderParams p{0.0f, 2.0f, 0.001f, &dem, 12.5f, 87.25f};
  const std::vector<uint32_t> expected{0x00000000, 0x007F7F7F, 0x00FFFFFF, 0x00989898, 0x00000000,
                                       0x00000000, 0x00000000, 0x007F7F7F, 0x007F0080};
  EXPECT_EQ(Render(9, 1, &h, p), expected);
  // Without an H grid every cell shows the terrain.
  std::vector<uint32_t> dry = expected;
  dry[8] = 0x007F7F7F;
  EXPECT_EQ(Render(9, 1, nullptr, p), dry);
}

TEST(RenderFrame, NoDataGreysForOtherRanges) {
  const Grid dem = MakeGrid({{-9999.0f}});
  struct Case {
    float zMin, zMax;
    uint32_t word;
  };
  const Case cases[] = {{12.5f, 87.25f, 0x00989898},
                        {100.0f, 200.0f, 0x00686868},
                        {1e20f, -1e20f, 0x007F7F7F}};  // a terrain without counted cells
  for (const Case& c : cases) {
    const RenderParams p{0.0f, 1.0f, 0.001f, &dem, c.zMin, c.zMax};
    EXPECT_EQ(Render(1, 1, nullptr, p), std::vector<uint32_t>{c.word}) << c.zMin;
  }
}

TEST(RenderFrame, FlatRangesTakeTheFirstColour) {
  const Grid dem = MakeGrid({{7.0f, -9999.0f, 7.0f}});
  const Grid h = MakeGrid({{3.0f, 0.0f, 0.0f}});
  const RenderParams p{3.0f, 3.0f, 0.001f, &dem, 7.0f, 7.0f};
  EXPECT_EQ(Render(3, 1, &h, p), (std::vector<uint32_t>{0x000000FF, 0, 0}));
}

TEST(RenderFrame, TerrainOfOtherSizesIsReadOnlyWhereItExists) {
  const Grid h = MakeGrid({{0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 0.0f}});
  const RenderParams base{0.0f, 2.0f, 0.001f, nullptr, 0.0f, 255.0f};
  struct Case {
    const char* name;
    Rows dem;
    std::vector<uint32_t> expected;
  };
  const Case cases[] = {
      // One column and one row short: the rest draws as without terrain.
      {"smaller", {{10.0f, 20.0f}}, {0x000A0A0A, 0x00141414, 0x00FF0000, 0, 0, 0}},
      // Its own row length picks the top-left block.
      {"larger",
       {{1.0f, 2.0f, 3.0f, 4.0f}, {5.0f, 6.0f, 7.0f, 8.0f}, {9.0f, 9.0f, 9.0f, 9.0f}},
       {0x00010101, 0x00020202, 0x00FF0000, 0x00050505, 0x00060606, 0x00070707}},
      {"empty", {}, {0, 0, 0x00FF0000, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Grid dem = MakeGrid(c.dem);
    RenderParams p = base;
    p.Dem = &dem;
    EXPECT_EQ(Render(3, 2, &h, p), c.expected) << c.name;
  }
}

TEST(RenderFrame, FillsExactlyTheImageItself) {
  const Grid dem = MakeGrid({{50.0f}});
  const RenderParams p{0.0f, 1.0f, 0.001f, &dem, 0.0f, 100.0f};
  EXPECT_TRUE(Render(0, 3, nullptr, p).empty());
  EXPECT_TRUE(Render(3, 0, nullptr, p).empty());
  // An H grid narrower than the image: the cells it lacks are dry.
  const Grid h = MakeGrid({{1.0f}});
  EXPECT_EQ(Render(2, 1, &h, p), (std::vector<uint32_t>{0x00FF0000, 0}));
}

TEST(RenderFrame, ScaledValueOutsideInt64Faults) {
  // A dry NODATA cell over a tiny terrain range, after some good cells.
  const Grid dem = MakeGrid({{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -9999.0f, 0.0f}});
  const RenderParams p{0.0f, 1.0f, 0.001f, &dem, 0.0f, 1e-30f};
  ThreadPool pool(3);
  for (ThreadPool* usePool : {static_cast<ThreadPool*>(nullptr), &pool}) {
    FrameImage image(7, 1);
    try {
      RenderFrame(image, nullptr, p, usePool);
      ADD_FAILURE() << "no fault";
    } catch (const FloatFault& e) {
      EXPECT_STREQ(e.what(), "Invalid floating point operation");
    }
  }
}

// A plain reference for every cell, from the extended formula alone.
uint32_t ReferenceWord(float h, const float* z, const RenderParams& p) {
  if (h > p.WetThreshold && std::isfinite(h)) {
    const auto c = static_cast<uint32_t>(ColourIndex(h, p.HMin, p.HMax));
    return c * 65536 + (255 - c);
  }
  if (z && std::isfinite(*z))
    return static_cast<uint32_t>(ColourIndex(*z, p.ZMin, p.ZMax)) * 0x010101u;
  return 0;
}

TEST(RenderFrame, PoolAndOneThreadAgreeWithThePlainFormula) {
  // Odd sizes, a terrain one column short, values on integer boundaries.
  constexpr int32_t kCols = 203, kRows = 61;
  std::mt19937 rng(1);
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_real_distribution<float> depth(0.0f, 3.0f), ground(90.0f, 190.0f);
  Grid h(kCols, kRows), dem(kCols - 1, kRows);
  for (std::size_t i = 0; i < h.CellCount(); ++i) {
    const int k = kind(rng);
    h.Data()[i] = k == 0 ? kNaN : k == 1 ? -9999.0f : k < 5 ? 0.0f : depth(rng);
  }
  for (std::size_t i = 0; i < dem.CellCount(); ++i) {
    const int k = kind(rng);
    dem.Data()[i] = k == 0   ? -9999.0f
                    : k == 1 ? kNaN
                    : k == 2 ? 100.0f + static_cast<float>(i % 101)
                             : ground(rng);
  }
  const RenderParams p{0.0f, 2.5f, 0.001f, &dem, 100.0f, 200.0f};
  std::vector<uint32_t> expected;
  for (int32_t r = 0; r < kRows; ++r) {
    for (int32_t c = 0; c < kCols; ++c) {
      const float z = c < dem.Cols() ? dem.At(r, c) : 0.0f;
      expected.push_back(ReferenceWord(h.At(r, c), c < dem.Cols() ? &z : nullptr, p));
    }
  }
  ThreadPool pool(4);
  EXPECT_EQ(Render(kCols, kRows, &h, p), expected);
  EXPECT_EQ(Render(kCols, kRows, &h, p, &pool), expected);
}

}  // namespace
}  // namespace qm
