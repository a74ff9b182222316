#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/render/colouring.h"
#include "core/sequence/workspace.h"
#include "follow_test_support.h"

namespace qm {
namespace {

using testing::FrameOf;
using testing::GridSpec;
using testing::NumericOrder;
using testing::Ramp;
using testing::Snap;
using testing::TempDir;

const NumericOrder kOrder;

// Every frame's image is its grid coloured over the sequence's own H range.
void ExpectColouredOverItsRange(const Workspace& seq) {
  RenderParams params;
  params.HMin = seq.HMin();
  params.HMax = seq.HMax();
  params.WetThreshold = Workspace::kWetThreshold;
  for (const testing::HeldFrame& f : testing::Frames(seq)) {
    FrameImage expected(f.grid.Cols(), f.grid.Rows());
    RenderFrame(expected, &f.grid, params);
    EXPECT_EQ(testing::Words(f.image), testing::Words(expected));
  }
}

struct Opened {
  explicit Opened(const TempDir& dir) {
    paths = {dir.Write("h-9998.asc", GridSpec{4, 3, Ramp(4, 3, 0.0f, 0.25f)}),
             dir.Write("h-9999.asc", GridSpec{4, 3, Ramp(4, 3, 0.5f, 0.25f)})};
    seq.Open(paths, kOrder);
  }
  std::vector<std::string> paths;
  testing::MemoryStandIn memory;
  Workspace seq{nullptr, memory.With()};
};

TEST(FrameMerge, NewFramesJoinInOrderAndWidenTheRange) {
  TempDir dir;
  Opened o(dir);
  const ShownFrame shown = testing::Show(o.seq, 1);
  std::vector<FrameGrid> frames;
  frames.push_back(FrameOf(dir.Path("h-10000.asc"), GridSpec{4, 3, Ramp(4, 3, 1.0f, 0.5f)}));
  frames.push_back(FrameOf(dir.Path("h-0005.asc"), GridSpec{4, 3, Ramp(4, 3, 0.0f, 0.1f)}));
  const MergeResult r = o.seq.MergeFrames(std::move(frames), kOrder, shown);
  EXPECT_TRUE(r.rangeWidened);
  EXPECT_TRUE(r.refused.empty());
  EXPECT_EQ(r.joined.size(), 2u);
  EXPECT_EQ(o.seq.FileNames(), (std::vector<std::string>{dir.Path("h-0005.asc"), o.paths[0],
                                                         o.paths[1], dir.Path("h-10000.asc")}));
  EXPECT_EQ(r.shown.frame, 2);  // still h-9999
  EXPECT_EQ(r.shown.picture->h, shown.picture->h);
  EXPECT_EQ(o.seq.HMin(), 0.0f);
  EXPECT_EQ(o.seq.HMax(), 6.5f);
  EXPECT_EQ(o.seq.HRangeText(), "H Range:  0.00    6.50");
  ExpectColouredOverItsRange(o.seq);
}

TEST(FrameMerge, ARereadFrameReplacesItsOwnAndTheRangeOnlyWidens) {
  TempDir dir;
  Opened o(dir);
  const float hMax = o.seq.HMax();
  std::vector<FrameGrid> frames;
  frames.push_back(FrameOf(o.paths[1], GridSpec{4, 3, Ramp(4, 3, 0.5f, 0.0f)}));
  const MergeResult r = o.seq.MergeFrames(std::move(frames), kOrder);
  EXPECT_EQ(r.replaced, std::vector<std::string>{o.paths[1]});
  EXPECT_FALSE(r.rangeWidened);
  EXPECT_EQ(o.seq.FrameCount(), 2);
  EXPECT_EQ(o.seq.HMax(), hMax);
  EXPECT_EQ(testing::Frames(o.seq)[1].grid.At(2, 3), 0.5f);
  ExpectColouredOverItsRange(o.seq);
}

// A joining frame whose file writes no data as a large positive NODATA: those
// cells are dry, so the frame joins and leaves the colours as they were.
TEST(FrameMerge, PositiveNoDataCellsOfAJoiningFrameAreDry) {
  TempDir dir;
  Opened o(dir);
  GridSpec spec{4, 3, Ramp(4, 3, 0.5f, 0.25f)};
  spec.noData = 1.0e31;
  spec.cells[0] = 1e31f;
  spec.cells[7] = 1e31f;
  std::vector<FrameGrid> frames;
  frames.push_back(FrameOf(dir.Path("h-10000.asc"), spec));
  const MergeResult r = o.seq.MergeFrames(std::move(frames), kOrder);
  EXPECT_TRUE(r.refused.empty()) << r.refused.front().second;
  EXPECT_FALSE(r.rangeWidened);
  ASSERT_EQ(o.seq.FrameCount(), 3);
  const std::vector<uint32_t> words = testing::Words(testing::Frames(o.seq)[2].image);
  EXPECT_EQ(words[0], 0u);
  EXPECT_EQ(words[7], 0u);
  EXPECT_NE(words[1], 0u);
}

TEST(FrameMerge, AFrameOfAnotherSizeIsRefusedAndTheOthersGoIn) {
  TempDir dir;
  Opened o(dir);
  std::vector<FrameGrid> frames;
  frames.push_back(FrameOf(dir.Path("h-10001.asc"), GridSpec{3, 3, Ramp(3, 3, 0.0f, 9.0f)}));
  frames.push_back(FrameOf(dir.Path("h-10000.asc"), GridSpec{4, 3, Ramp(4, 3, 0.0f, 0.1f)}));
  const MergeResult r = o.seq.MergeFrames(std::move(frames), kOrder);
  ASSERT_EQ(r.refused.size(), 1u);
  EXPECT_EQ(r.refused[0].first, dir.Path("h-10001.asc"));
  EXPECT_EQ(r.refused[0].second,
            "h-10001.asc has 3 columns and 3 rows, but the sequence has 4 columns and 3 rows; "
            "every frame must have the same size");
  EXPECT_EQ(o.seq.FrameCount(), 3);
  EXPECT_FALSE(r.rangeWidened);  // the refused frame's 72 counts for nothing
  ExpectColouredOverItsRange(o.seq);
}

TEST(FrameMerge, WithoutASequenceEverythingIsRefusedAndNothingChanges) {
  TempDir dir;
  Workspace seq;
  const auto before = Snap(seq);
  std::vector<FrameGrid> frames;
  frames.push_back(FrameOf(dir.Path("h-1.asc"), GridSpec{4, 3, Ramp(4, 3, 0.0f, 0.1f)}));
  const MergeResult r = seq.MergeFrames(std::move(frames), kOrder);
  EXPECT_EQ(r.refused.size(), 1u);
  EXPECT_EQ(Snap(seq), before);
}

TEST(FrameMerge, NotEnoughMemoryRefusesTheFramesAndKeepsTheSequence) {
  TempDir dir;
  Opened o(dir);
  const auto before = Snap(o.seq);
  o.memory.bytes = 10;
  std::vector<FrameGrid> frames;
  frames.push_back(FrameOf(dir.Path("h-10000.asc"), GridSpec{4, 3, Ramp(4, 3, 0.0f, 9.0f)}));
  const MergeResult r = o.seq.MergeFrames(std::move(frames), kOrder);
  ASSERT_EQ(r.refused.size(), 1u);
  EXPECT_NE(r.refused[0].second.find("memory"), std::string::npos) << r.refused[0].second;
  EXPECT_EQ(Snap(o.seq), before);
}

}  // namespace
}  // namespace qm
