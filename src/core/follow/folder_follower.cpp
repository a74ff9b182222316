#include "core/follow/folder_follower.h"

#include <algorithm>
#include <set>

#include "core/follow/finished_frames.h"
#include "core/sequence/workspace.h"

namespace qm {

FolderFollower::FolderFollower(const std::vector<std::string>& paths, bool alreadyRead,
                               FollowTiming timing, int64_t now)
    : own_(paths), pattern_(NamePattern::FromPaths(paths)), tracker_(timing) {
  for (const std::string& path : paths) {
    if (std::find(folders_.begin(), folders_.end(), FolderOf(path)) == folders_.end())
      folders_.push_back(FolderOf(path));
    if (alreadyRead)
      tracker_.Known(path, IdentityOf(path));
    else
      tracker_.Look(path, IdentityOf(path), now);
  }
}

std::vector<std::string> FolderFollower::Folders() const {
  return folders_;
}

void FolderFollower::Look(int64_t now) {
  std::set<std::string> paths(own_.begin(), own_.end());
  for (const std::string& path : tracker_.Paths()) paths.insert(path);
  if (pattern_) {
    for (const std::string& name : FolderNames(pattern_->Folder()))
      if (pattern_->Matches(name)) paths.insert(pattern_->PathOf(name));
  }
  for (const std::string& path : paths) tracker_.Look(path, IdentityOf(path), now);
}

std::vector<FrameGrid> FolderFollower::ReadDue(int64_t now, ThreadPool* pool) {
  std::vector<FrameGrid> frames;
  reading_.clear();
  for (const auto& [path, look] : tracker_.Due(now)) {
    try {
      for (FrameGrid& f : ReadFinishedFrames(path, look, variable_, pool))
        frames.push_back(std::move(f));
      reading_.emplace_back(path, look);
    } catch (const std::exception& e) {
      tracker_.Failed(path, e.what(), now);
    }
  }
  return frames;
}

void FolderFollower::Merged(const MergeResult& result, int64_t now) {
  for (const auto& [readPath, look] : reading_) {
    // clang 14 cannot capture a structured binding, so the lambda gets a plain reference.
    const std::string& path = readPath;
    const auto refused = std::find_if(result.refused.begin(), result.refused.end(),
                                      [&](const auto& r) { return r.first == path; });
    if (refused == result.refused.end())
      tracker_.Read(path, look);
    else
      tracker_.Failed(path, refused->second, now);
  }
  reading_.clear();
}

FollowStep FolderFollower::Step(Workspace& sequence, const NameOrder& order, ThreadPool* pool,
                                int64_t now, const ShownFrame& shown) {
  Look(now);
  FollowStep step;
  std::vector<FrameGrid> frames = ReadDue(now, pool);
  step.merge.shown = shown;
  if (!frames.empty()) step.merge = sequence.MergeFrames(std::move(frames), order, shown);
  Merged(step.merge, now);
  step.timeouts = tracker_.TakeTimeouts(now);
  return step;
}

std::string FolderFollower::StatusText() const {
  std::string waiting = tracker_.WaitingText();
  if (!waiting.empty()) return waiting;
  if (pattern_) return "following " + pattern_->Text();
  return "following the open files";
}

std::string FolderFollower::FrameNote(const std::string& path) const {
  return tracker_.Gone(path) ? kGoneNote : "";
}

}  // namespace qm
