// When a file that a model writes is ready to be read: its size and
// modification time have held still for the settle time and it reads
// completely. Pure: every call is given the time, so tests run on a clock of
// their own.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/platform.h"

namespace qm {

struct FollowTiming {
  int64_t settleNs = 500'000'000;          // --settle
  int64_t timeoutNs = 60'000'000'000;      // reported once after this
  int64_t longestRetryNs = 8'000'000'000;  // the back-off stops growing here
};

class ReadinessTracker {
 public:
  explicit ReadinessTracker(FollowTiming timing = {}) : timing_(timing) {}

  // A file already read with this look (the sequence's own files at start).
  void Known(const std::string& path, const std::optional<FileIdentity>& look);
  // A look at `path` at `now`. A new or changed look starts its settle time
  // again; a file that disappears is forgotten, or marked gone once read.
  void Look(const std::string& path, const std::optional<FileIdentity>& look, int64_t now);
  // The files to try now, with the look they settled at.
  std::vector<std::pair<std::string, std::optional<FileIdentity>>> Due(int64_t now) const;
  // The file read completely with `look`.
  void Read(const std::string& path, const std::optional<FileIdentity>& look);
  // It did not: tried again after a back-off that doubles up to longestRetryNs.
  void Failed(const std::string& path, const std::string& why, int64_t now);
  // Each file that has waited past the timeout, once per wait.
  std::vector<std::string> TakeTimeouts(int64_t now);

  // The soonest time at which Due or TakeTimeouts may give something new.
  std::optional<int64_t> NextWake() const;
  // "waiting for h-0031.asc (being written)", or empty.
  std::string WaitingText() const;
  bool Gone(const std::string& path) const;
  std::vector<std::string> GonePaths() const;
  std::size_t Waiting() const;
  // Every file looked after, and those read completely (not gone).
  std::vector<std::string> Paths() const;
  std::vector<std::string> ReadPaths() const;
  // For each file there that is not read completely, why: the reader's last
  // refusal, or that it is still being written.
  std::vector<std::string> NotReadTexts() const;
  // When a look last found a file new, changed or gone; none before.
  std::optional<int64_t> LastChange() const { return lastChange_; }

 private:
  enum class State { Settling, Retrying, Read, Gone, GaveUp };
  struct Entry {
    std::optional<FileIdentity> look;
    State state = State::Settling;
    int64_t changedAt = 0;     // the look last changed
    int64_t waitingSince = 0;  // the wait began
    int64_t retryAt = 0;
    int64_t backoff = 0;
    bool timeoutReported = false;
    std::string why;  // of the last failure
  };
  static bool IsWaiting(const Entry& e) {
    return e.state == State::Settling || e.state == State::Retrying;
  }
  std::string TimeoutText(const std::string& path, const Entry& e) const;

  FollowTiming timing_;
  std::map<std::string, Entry> files_;
  std::optional<int64_t> lastChange_;
};

}  // namespace qm
