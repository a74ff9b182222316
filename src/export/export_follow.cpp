#include "export/export_follow.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/follow/folder_follower.h"

namespace qm {

namespace {

constexpr int64_t kPollNs = 100'000'000;

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The files there are; when there is none, those asked for, which the
// export then refuses by name.
std::vector<std::string> ExistingPaths(const ReadinessTracker& tracker,
                                       const std::vector<std::string>& asked) {
  std::vector<std::string> paths;
  for (const std::string& path : tracker.Paths())
    if (!tracker.Gone(path)) paths.push_back(path);
  return paths.empty() ? asked : paths;
}

}  // namespace

std::vector<std::string> WaitForFrames(const ExportOptions& options, std::ostream& err) {
  const FollowOptions& follow = options.follow;
  FollowTiming timing;
  if (follow.settleNs) timing.settleNs = *follow.settleNs;
  int64_t now = NowNs();
  FolderFollower follower(options.frames, false, timing, now);
  follower.SetVariable(options.variable.value_or(""));
  int64_t lastChange = now;
  for (;;) {
    follower.Look(now);
    const std::vector<ReadFrame> frames = follower.ReadDue(now, nullptr);
    MergeResult taken;  // the export reads them again, with the rest
    for (const ReadFrame& f : frames) taken.joined.push_back(f.path);
    follower.Merged(taken, now);
    for (const std::string& text : follower.Tracker().TakeTimeouts(now))
      err << "quillmere-export: " << text << '\n';
    const ReadinessTracker& tracker = follower.Tracker();
    lastChange = std::max(
        {lastChange, tracker.LastChange().value_or(lastChange), frames.empty() ? lastChange : now});

    std::vector<std::string> ready = tracker.ReadPaths();
    if (follow.untilFrames > 0 && ready.size() >= follow.untilFrames) return ready;
    // Nothing changed for the idle time: a file still not read is broken,
    // and the export refuses it as it would without --follow.
    if (follow.idleNs && now - lastChange >= *follow.idleNs)
      return ExistingPaths(tracker, options.frames);
    const int64_t wake =
        std::min(now + kPollNs, follower.Tracker().NextWake().value_or(now + kPollNs));
    std::this_thread::sleep_for(std::chrono::nanoseconds(std::max<int64_t>(wake - now, 1'000'000)));
    now = NowNs();
  }
}

}  // namespace qm
