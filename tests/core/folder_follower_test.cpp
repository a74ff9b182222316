#include "core/follow/folder_follower.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/sequence/workspace.h"
#include "follow_test_support.h"

namespace qm {
namespace {

using testing::GridSpec;
using testing::GridText;
using testing::NumericOrder;
using testing::Ramp;
using testing::TempDir;

constexpr int64_t kMs = 1'000'000;
const NumericOrder kOrder;

GridSpec Frame(float first) {
  return GridSpec{4, 3, Ramp(4, 3, first, 0.25f)};
}

// A followed sequence on a clock of the test's own.
struct Followed {
  explicit Followed(const TempDir& d) : dir(d) {
    paths = {dir.Write("h-0001.asc", Frame(0.0f)), dir.Write("h-0002.asc", Frame(0.5f))};
    seq.Open(paths, kOrder);
    follower.emplace(paths, true, FollowTiming{}, now);
  }
  FollowStep StepAt(int64_t t) {
    now = t;
    return follower->Step(seq, kOrder, nullptr, now);
  }
  const TempDir& dir;
  std::vector<std::string> paths;
  Workspace seq;
  int64_t now = 0;
  std::optional<FolderFollower> follower;
};

TEST(FolderFollower, ANewFileJoinsOnceSettledAndOtherNamesAreIgnored) {
  TempDir dir;
  Followed f(dir);
  EXPECT_EQ(f.follower->StatusText(), "following h-*.asc");
  dir.Write("h-0003.asc", Frame(1.0f));
  dir.Write("h-max.asc", Frame(9.0f));
  dir.Write("notes.txt", "not a grid\n");
  FollowStep step = f.StepAt(100 * kMs);
  EXPECT_TRUE(step.merge.joined.empty());
  EXPECT_EQ(f.follower->StatusText(), "waiting for h-0003.asc (being written)");
  step = f.StepAt(700 * kMs);
  EXPECT_EQ(step.merge.joined, std::vector<std::string>{dir.Path("h-0003.asc")});
  EXPECT_EQ(f.seq.FrameCount(), 3);
  EXPECT_EQ(f.seq.HMax(), 3.75f);
  EXPECT_EQ(f.follower->StatusText(), "following h-*.asc");
  EXPECT_FALSE(f.follower->Tracker().NextWake());
  step = f.StepAt(5000 * kMs);  // nothing new: nothing read again
  EXPECT_TRUE(step.merge.joined.empty() && step.merge.replaced.empty());
}

TEST(FolderFollower, AHalfWrittenFileWaitsUntilItIsComplete) {
  TempDir dir;
  Followed f(dir);
  const std::string full = GridText(Frame(1.0f));
  const std::vector<std::string> partial = {
      full.substr(0, full.size() / 2),        // cut in the cells
      full.substr(0, full.size() - 1),        // the last number may be cut: no line end yet
      full.substr(0, full.find("cellsize")),  // cut in the header
  };
  int64_t t = 0;
  for (const std::string& text : partial) {
    dir.Write("h-0003.asc", text);
    t += 10'000 * kMs;  // a new look each time, whatever the file system's time resolution
    f.StepAt(t);
    const FollowStep step = f.StepAt(t + 600 * kMs);
    EXPECT_TRUE(step.merge.joined.empty()) << text.size();
    EXPECT_EQ(f.seq.FrameCount(), 2);
    EXPECT_EQ(f.follower->StatusText(), "waiting for h-0003.asc (being written)");
  }
  dir.Write("h-0003.asc", full + "\n");
  t += 10'000 * kMs;
  f.StepAt(t);
  f.StepAt(t + 600 * kMs);
  EXPECT_EQ(f.seq.FrameCount(), 3);
}

TEST(FolderFollower, AChangedFileIsReadAgainAndAVanishedOneKeepsItsFrame) {
  TempDir dir;
  Followed f(dir);
  dir.Write("h-0002.asc", Frame(5.0f));
  std::filesystem::last_write_time(
      dir.Path("h-0002.asc"),
      std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5));
  f.StepAt(100 * kMs);
  FollowStep step = f.StepAt(700 * kMs);
  EXPECT_EQ(step.merge.replaced, std::vector<std::string>{f.paths[1]});
  EXPECT_EQ(f.seq.HMax(), 7.75f);
  dir.Remove("h-0001.asc");
  step = f.StepAt(900 * kMs);
  EXPECT_TRUE(f.follower->Tracker().Gone(f.paths[0]));
  EXPECT_EQ(f.seq.FrameCount(), 2);
  EXPECT_EQ(testing::Frames(f.seq)[0].grid.At(0, 0), 0.0f);
}

TEST(FolderFollower, AFileOfAnotherSizeIsReportedAtTheTimeoutOnly) {
  TempDir dir;
  Followed f(dir);
  dir.Write("h-0003.asc", GridSpec{2, 2, Ramp(2, 2, 0.0f, 1.0f)});
  f.StepAt(0);
  for (int64_t ms = 500; ms < 60'000; ms += 500) {
    const FollowStep step = f.StepAt(ms * kMs);
    ASSERT_TRUE(step.timeouts.empty()) << ms;
  }
  const FollowStep step = f.StepAt(60'000 * kMs);
  EXPECT_EQ(step.timeouts,
            std::vector<std::string>{
                "h-0003.asc is not complete after 60 s: has 2 columns and 2 rows, but the "
                "sequence has 4 columns and 3 rows; every frame must have the same size"});
  EXPECT_TRUE(f.StepAt(120'000 * kMs).timeouts.empty());
  EXPECT_EQ(f.seq.FrameCount(), 2);
}

TEST(FolderFollower, TheExportsFilesWaitToSettleLikeNewOnes) {
  TempDir dir;
  const std::vector<std::string> paths = {dir.Write("h-0001.asc", Frame(0.0f))};
  FolderFollower follower(paths, false, FollowTiming{}, 0);
  follower.Look(0);
  EXPECT_TRUE(follower.ReadDue(0, nullptr).empty());
  dir.Write("h-0002.asc", Frame(1.0f));
  follower.Look(100 * kMs);
  std::vector<FrameGrid> frames = follower.ReadDue(500 * kMs, nullptr);
  ASSERT_EQ(frames.size(), 1u);
  MergeResult taken;
  taken.joined = {frames[0].path};
  follower.Merged(taken, 500 * kMs);
  EXPECT_EQ(follower.Tracker().ReadPaths(), paths);
  EXPECT_EQ(follower.ReadDue(600 * kMs, nullptr).size(), 1u);
}

// A file given by a name without a step number has no pattern to be found
// by: it is looked at itself, from before the model makes it.
TEST(FolderFollower, AGivenFileMadeAfterTheStartJoinsOnceSettled) {
  TempDir dir;
  const std::vector<std::string> paths = {dir.Path("depth.asc")};
  FolderFollower follower(paths, false, FollowTiming{}, 0);
  follower.Look(0);
  EXPECT_TRUE(follower.Tracker().Paths().empty());
  dir.Write("depth.asc", Frame(0.0f));
  follower.Look(100 * kMs);
  EXPECT_EQ(follower.Tracker().NotReadTexts(),
            std::vector<std::string>{"depth.asc is still being written"});
  EXPECT_TRUE(follower.ReadDue(500 * kMs, nullptr).empty());
  const std::vector<FrameGrid> frames = follower.ReadDue(600 * kMs, nullptr);
  ASSERT_EQ(frames.size(), 1u);
  follower.Merged(MergeResult{}, 600 * kMs);
  EXPECT_EQ(follower.Tracker().ReadPaths(), paths);
  EXPECT_TRUE(follower.Tracker().NotReadTexts().empty());
}

}  // namespace
}  // namespace qm
