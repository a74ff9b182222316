// Following the folder of a sequence while a model writes it: new files of
// the sequence's name pattern join, changed files are read again, and a file
// joins only once it has settled and reads completely.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/follow/readiness.h"
#include "core/sequence/frame_merge.h"
#include "core/sequence/name_pattern.h"

namespace qm {

class Workspace;
class NameOrder;
class ThreadPool;

struct FollowStep {
  MergeResult merge;
  std::vector<std::string> timeouts;  // files that waited too long, each once
};

class FolderFollower {
 public:
  // `paths` are the sequence's files; `alreadyRead` when they are loaded
  // (the window), otherwise they wait to settle like new ones (the export).
  FolderFollower(const std::vector<std::string>& paths, bool alreadyRead, FollowTiming timing,
                 int64_t now);

  // The folders to watch; new files come only from the pattern's.
  std::vector<std::string> Folders() const;
  // The variable read from files that hold several (the sequence's).
  void SetVariable(std::string variable) { variable_ = std::move(variable); }

  // Looks at the folder's files of the pattern and every file known.
  void Look(int64_t now);
  // Reads every file due at `now`; those that are not complete wait again.
  std::vector<FrameGrid> ReadDue(int64_t now, ThreadPool* pool);
  // What became of the frames read: those taken are done until they change,
  // those refused wait again and are reported at the timeout.
  void Merged(const MergeResult& result, int64_t now);
  // Look, read, merge into `sequence`, and the timeouts now due.
  FollowStep Step(Workspace& sequence, const NameOrder& order, ThreadPool* pool, int64_t now,
                  const ShownFrame& shown = {});

  const ReadinessTracker& Tracker() const { return tracker_; }
  ReadinessTracker& Tracker() { return tracker_; }
  // "waiting for h-0031.asc (being written)", or what is followed.
  std::string StatusText() const;
  // What the frame label adds for the frame of `path`: that its file is gone.
  std::string FrameNote(const std::string& path) const;
  // That note, for a frame whose file is gone.
  static constexpr const char* kGoneNote = " (file gone: its last good frame)";

 private:
  std::vector<std::string> own_;  // looked at even before they exist: a model makes them later
  std::vector<std::string> folders_;
  std::optional<NamePattern> pattern_;
  ReadinessTracker tracker_;
  std::vector<std::pair<std::string, std::optional<FileIdentity>>>
      reading_;  // the looks ReadDue read at
  std::string variable_;
};

}  // namespace qm
