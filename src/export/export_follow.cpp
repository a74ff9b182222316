#include "export/export_follow.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>
#include <thread>

#include "core/follow/folder_follower.h"
#include "core/sequence/load_command.h"
#include "core/sequence/sequence_reading.h"

namespace qm {

namespace {

constexpr int64_t kPollNs = 100'000'000;

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// What the frames read so far hold: each file's count of frames, and files
// of another size than the first left out, each named once.
class FollowedSizes {
 public:
  explicit FollowedSizes(std::ostream& err) : err_(err) {}

  void Take(const std::vector<FrameGrid>& frames) {
    for (std::size_t i = 0; i < frames.size();) {
      const std::string& path = frames[i].path;
      std::size_t n = 0;
      while (i + n < frames.size() && frames[i + n].path == path) ++n;
      Check(path, frames[i].file.header);
      steps_[path] = n;
      i += n;
    }
  }
  // The frames of the files complete now that are not left out.
  std::size_t FramesOf(const std::vector<std::string>& paths) const {
    std::size_t count = 0;
    for (const std::string& path : paths) {
      const auto it = steps_.find(path);
      if (!leftOut_.contains(path) && it != steps_.end()) count += it->second;
    }
    return count;
  }
  FollowedFrames Result(std::vector<std::string> paths) const {
    std::erase_if(paths, [&](const std::string& p) { return leftOut_.contains(p); });
    return FollowedFrames{std::move(paths), steps_};
  }

 private:
  void Check(const std::string& path, const GridHeader& header) {
    if (!size_) {
      size_ = FrameSize{header.Cols, header.Rows, DisplayName(path)};
      return;
    }
    try {
      RequireSize(DisplayName(path), header.Cols, header.Rows, *size_);
      leftOut_.erase(path);
    } catch (const LoadError& e) {
      if (leftOut_.insert(path).second)
        err_ << "quillmere-export: " << e.what() << "; it is left out\n";
    }
  }

  std::ostream& err_;
  std::optional<FrameSize> size_;
  std::map<std::string, std::size_t> steps_;
  std::set<std::string> leftOut_;
};

}  // namespace

FollowedFrames WaitForFrames(const ExportOptions& options, std::ostream& err) {
  const FollowOptions& follow = options.follow;
  FollowTiming timing;
  if (follow.settleNs) timing.settleNs = *follow.settleNs;
  int64_t now = NowNs();
  FolderFollower follower(options.frames, false, timing, now);
  follower.SetVariable(options.variable.value_or(""));
  FollowedSizes sizes(err);
  int64_t lastChange = now;
  for (;;) {
    follower.Look(now);
    const std::vector<FrameGrid> frames = follower.ReadDue(now, nullptr);
    sizes.Take(frames);
    MergeResult taken;  // the export reads them again, with the rest
    for (const FrameGrid& f : frames) taken.joined.push_back(f.path);
    follower.Merged(taken, now);
    for (const std::string& text : follower.Tracker().TakeTimeouts(now))
      err << "quillmere-export: " << text << '\n';
    const ReadinessTracker& tracker = follower.Tracker();
    lastChange = std::max(
        {lastChange, tracker.LastChange().value_or(lastChange), frames.empty() ? lastChange : now});

    std::vector<std::string> ready = tracker.ReadPaths();
    if (follow.untilFrames > 0 && sizes.FramesOf(ready) >= follow.untilFrames)
      return sizes.Result(std::move(ready));
    // Nothing changed for the idle time: a file still not read is refused
    // with why, since reading it now would also take steps never seen
    // written; when none was ever made, the export refuses those asked for
    // as it would without --follow.
    if (follow.idleNs && now - lastChange >= *follow.idleNs) {
      const std::vector<std::string> notRead = tracker.NotReadTexts();
      if (!notRead.empty()) throw LoadError(notRead.front());
      return sizes.Result(ready.empty() ? options.frames : std::move(ready));
    }
    const int64_t wake =
        std::min(now + kPollNs, follower.Tracker().NextWake().value_or(now + kPollNs));
    std::this_thread::sleep_for(std::chrono::nanoseconds(std::max<int64_t>(wake - now, 1'000'000)));
    now = NowNs();
  }
}

}  // namespace qm
