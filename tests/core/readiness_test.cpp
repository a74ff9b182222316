#include "core/follow/readiness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

constexpr int64_t kMs = 1'000'000;
constexpr int64_t kS = 1000 * kMs;

std::optional<FileIdentity> Sized(uint64_t size, int64_t mtime = 1) {
  return FileIdentity{.size = size, .modifiedNs = mtime};
}

std::vector<std::string> DuePaths(const ReadinessTracker& t, int64_t now) {
  std::vector<std::string> paths;
  for (const auto& due : t.Due(now)) paths.push_back(due.first);
  return paths;
}

using Paths = std::vector<std::string>;

TEST(Readiness, AFileIsDueOnceItsLookHeldStillForTheSettleTime) {
  ReadinessTracker t;  // 0.5 s
  t.Look("/r/h-1.asc", Sized(10), 0);
  EXPECT_EQ(t.WaitingText(), "waiting for h-1.asc (being written)");
  EXPECT_EQ(t.NextWake(), 500 * kMs);
  EXPECT_TRUE(DuePaths(t, 499 * kMs).empty());
  t.Look("/r/h-1.asc", Sized(20), 300 * kMs);  // still growing: the settle time starts again
  EXPECT_TRUE(DuePaths(t, 700 * kMs).empty());
  t.Look("/r/h-1.asc", Sized(20, 2), 400 * kMs);  // same size, newer time
  EXPECT_TRUE(DuePaths(t, 800 * kMs).empty());
  EXPECT_EQ(DuePaths(t, 900 * kMs), Paths{"/r/h-1.asc"});
  EXPECT_EQ(t.Due(900 * kMs).front().second, Sized(20, 2));
  t.Read("/r/h-1.asc", Sized(20, 2));
  EXPECT_TRUE(DuePaths(t, 10 * kS).empty());
  EXPECT_EQ(t.WaitingText(), "");
  EXPECT_FALSE(t.NextWake());
  EXPECT_EQ(t.ReadPaths(), Paths{"/r/h-1.asc"});
}

// A file put in place by a rename, or rewritten with its old time put back,
// keeps its size and modification time: only its inode or change time tell.
TEST(Readiness, AFileReplacedAtTheSameSizeAndTimeIsReadAgain) {
  FileIdentity read{.device = 1, .inode = 2, .size = 10, .modifiedNs = 3, .changedNs = 4};
  FileIdentity renamed = read;
  ++renamed.inode;
  FileIdentity touchedBack = read;
  ++touchedBack.changedNs;
  for (const FileIdentity& next : {renamed, touchedBack}) {
    ReadinessTracker t;
    t.Known("/r/h-1.asc", read);
    t.Look("/r/h-1.asc", next, 0);
    EXPECT_EQ(DuePaths(t, 500 * kMs), Paths{"/r/h-1.asc"});
  }
}

TEST(Readiness, AShortFileIsTriedAgainWithAGrowingBackOff) {
  ReadinessTracker t;
  t.Look("/r/h-1.asc", Sized(10), 0);
  int64_t now = 500 * kMs;
  const std::vector<int64_t> gaps = {500 * kMs, 1 * kS, 2 * kS, 4 * kS, 8 * kS, 8 * kS};
  for (int64_t gap : gaps) {
    ASSERT_EQ(DuePaths(t, now), Paths{"/r/h-1.asc"});
    t.Failed("/r/h-1.asc", "h-1.asc: ends after 3 of 12 cell values", now);
    EXPECT_EQ(t.WaitingText(), "waiting for h-1.asc (being written)");
    EXPECT_TRUE(DuePaths(t, now + gap - 1).empty());
    EXPECT_EQ(t.NextWake(), now + gap);
    now += gap;
  }
  // A change puts it back to settling, wherever the back-off stood.
  t.Look("/r/h-1.asc", Sized(12), now);
  EXPECT_EQ(DuePaths(t, now + 500 * kMs), Paths{"/r/h-1.asc"});
}

TEST(Readiness, TimeoutIsReportedOnceAndAnUnchangingFileIsNotTriedAgain) {
  FollowTiming timing;
  timing.timeoutNs = 3 * kS;
  ReadinessTracker t(timing);
  t.Look("/r/h-7.asc", Sized(10), 0);
  t.Look("/r/h-8.asc", Sized(10), 0);
  t.Failed("/r/h-7.asc", "h-7.asc: ends after 3 of 12 cell values", 500 * kMs);
  for (int64_t ms = 600; ms < 3000; ms += 100) t.Look("/r/h-8.asc", Sized(10, ms), ms * kMs);
  EXPECT_EQ(t.WaitingText(), "waiting for h-7.asc (being written) and 1 more");
  EXPECT_TRUE(t.TakeTimeouts(2999 * kMs).empty());
  EXPECT_EQ(t.TakeTimeouts(3 * kS),
            (Paths{"h-7.asc is not complete after 3 s: ends after 3 of 12 cell values",
                   "h-8.asc is still being written after 3 s"}));
  EXPECT_TRUE(t.TakeTimeouts(100 * kS).empty());
  EXPECT_EQ(DuePaths(t, 100 * kS), Paths{"/r/h-8.asc"});  // h-7 waits for a change
  t.Read("/r/h-8.asc", Sized(10, 2900));
  EXPECT_EQ(t.WaitingText(), "");
  EXPECT_FALSE(t.NextWake());
  // Written again, it waits and may time out once more.
  t.Look("/r/h-7.asc", Sized(12), 200 * kS);
  EXPECT_EQ(DuePaths(t, 200 * kS + 500 * kMs), Paths{"/r/h-7.asc"});
  t.Failed("/r/h-7.asc", "h-7.asc: broken", 200 * kS + 500 * kMs);
  EXPECT_EQ(t.TakeTimeouts(203 * kS), Paths{"h-7.asc is not complete after 3 s: broken"});
}

TEST(Readiness, FilesThatVanish) {
  ReadinessTracker t;
  t.Known("/r/h-1.asc", Sized(10));
  t.Look("/r/h-2.asc", Sized(5), 0);
  t.Look("/r/h-1.asc", std::nullopt, 100 * kMs);
  t.Look("/r/h-2.asc", std::nullopt, 100 * kMs);
  EXPECT_TRUE(t.Gone("/r/h-1.asc"));  // read once: it stays, marked gone
  EXPECT_EQ(t.GonePaths(), Paths{"/r/h-1.asc"});
  EXPECT_EQ(t.Paths(), Paths{"/r/h-1.asc"});  // never read: forgotten
  EXPECT_EQ(t.WaitingText(), "");
  EXPECT_TRUE(DuePaths(t, 10 * kS).empty());
  t.Look("/r/h-1.asc", Sized(11), 20 * kS);  // back: read again once settled
  EXPECT_FALSE(t.Gone("/r/h-1.asc"));
  EXPECT_EQ(DuePaths(t, 20 * kS + 500 * kMs), Paths{"/r/h-1.asc"});
  // A file never seen that does not exist is no business of the tracker.
  t.Look("/r/h-3.asc", std::nullopt, 0);
  EXPECT_EQ(t.Paths().size(), 1u);
}

TEST(Readiness, AChangedKnownFileIsReadAgain) {
  ReadinessTracker t;
  t.Known("/r/h-1.asc", Sized(10));
  t.Look("/r/h-1.asc", Sized(10), 0);
  EXPECT_TRUE(DuePaths(t, 10 * kS).empty());
  EXPECT_FALSE(t.LastChange());
  t.Look("/r/h-1.asc", Sized(10, 5), 10 * kS);
  EXPECT_EQ(t.LastChange(), 10 * kS);
  EXPECT_EQ(DuePaths(t, 10 * kS + 500 * kMs), Paths{"/r/h-1.asc"});
  EXPECT_TRUE(t.TakeTimeouts(10 * kS + 59 * kS).empty());  // the wait began at the change
}

}  // namespace
}  // namespace qm
