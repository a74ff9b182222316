#include "core/follow/readiness.h"

#include <algorithm>
#include <cstdio>

#include "core/raster/grid_file.h"

namespace qm {

void ReadinessTracker::Known(const std::string& path, const std::optional<FileIdentity>& look) {
  Entry& e = files_[path];
  e = Entry{};
  e.look = look;
  e.state = look.has_value() ? State::Read : State::Gone;
}

void ReadinessTracker::Look(const std::string& path, const std::optional<FileIdentity>& look,
                            int64_t now) {
  auto it = files_.find(path);
  if (it == files_.end() ? !look.has_value() : look == it->second.look) return;
  lastChange_ = now;
  if (it == files_.end()) {
    it = files_.emplace(path, Entry{}).first;
    it->second.look = look;
    it->second.changedAt = now;
    it->second.waitingSince = now;
    return;
  }
  Entry& e = it->second;
  if (!look.has_value()) {
    // A frame already shown keeps its last good picture; a file never read
    // was only ever half-written.
    if (e.state == State::Read || e.state == State::Gone) {
      e.state = State::Gone;
      e.look = look;
    } else {
      files_.erase(it);
    }
    return;
  }
  if (!IsWaiting(e)) {
    e.waitingSince = now;
    e.timeoutReported = false;
  }
  e.look = look;
  e.state = State::Settling;
  e.changedAt = now;
}

std::vector<std::pair<std::string, std::optional<FileIdentity>>> ReadinessTracker::Due(
    int64_t now) const {
  std::vector<std::pair<std::string, std::optional<FileIdentity>>> due;
  for (const auto& [path, e] : files_) {
    if ((e.state == State::Settling && now - e.changedAt >= timing_.settleNs) ||
        (e.state == State::Retrying && now >= e.retryAt))
      due.emplace_back(path, e.look);
  }
  return due;
}

void ReadinessTracker::Read(const std::string& path, const std::optional<FileIdentity>& look) {
  Known(path, look);
}

void ReadinessTracker::Failed(const std::string& path, const std::string& why, int64_t now) {
  auto it = files_.find(path);
  if (it == files_.end()) return;
  Entry& e = it->second;
  e.why = why;
  e.backoff = e.backoff == 0 ? timing_.settleNs : std::min(2 * e.backoff, timing_.longestRetryNs);
  e.retryAt = now + e.backoff;
  // Once reported, an unchanging file is not tried again: it cannot mend
  // itself without changing.
  e.state = e.timeoutReported ? State::GaveUp : State::Retrying;
}

std::vector<std::string> ReadinessTracker::TakeTimeouts(int64_t now) {
  std::vector<std::string> texts;
  for (auto& [path, e] : files_) {
    if (!IsWaiting(e) || e.timeoutReported || now - e.waitingSince < timing_.timeoutNs) continue;
    e.timeoutReported = true;
    texts.push_back(TimeoutText(path, e));
    if (e.state == State::Retrying) e.state = State::GaveUp;
  }
  return texts;
}

std::string ReadinessTracker::TimeoutText(const std::string& path, const Entry& e) const {
  const std::string name = DisplayName(path);
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%g s", static_cast<double>(timing_.timeoutNs) * 1e-9);
  if (e.why.empty()) return name + " is still being written after " + seconds;
  // The reader's message names the file already.
  std::string why = e.why;
  for (const std::string& lead : {name + ": ", name + " "})
    if (why.starts_with(lead)) {
      why.erase(0, lead.size());
      break;
    }
  return name + " is not complete after " + seconds + ": " + why;
}

std::optional<int64_t> ReadinessTracker::NextWake() const {
  std::optional<int64_t> wake;
  const auto consider = [&wake](int64_t t) { wake = wake ? std::min(*wake, t) : t; };
  for (const auto& [path, e] : files_) {
    if (e.state == State::Settling) consider(e.changedAt + timing_.settleNs);
    if (e.state == State::Retrying) consider(e.retryAt);
    if (IsWaiting(e) && !e.timeoutReported) consider(e.waitingSince + timing_.timeoutNs);
  }
  return wake;
}

std::string ReadinessTracker::WaitingText() const {
  const std::pair<const std::string, Entry>* oldest = nullptr;
  std::size_t waiting = 0;
  for (const auto& file : files_) {
    if (!IsWaiting(file.second)) continue;
    ++waiting;
    if (!oldest || file.second.waitingSince < oldest->second.waitingSince) oldest = &file;
  }
  if (!oldest) return {};
  std::string text = "waiting for " + DisplayName(oldest->first) + " (being written)";
  if (waiting > 1) text += " and " + std::to_string(waiting - 1) + " more";
  return text;
}

bool ReadinessTracker::Gone(const std::string& path) const {
  const auto it = files_.find(path);
  return it != files_.end() && it->second.state == State::Gone;
}

std::vector<std::string> ReadinessTracker::GonePaths() const {
  std::vector<std::string> gone;
  for (const auto& [path, e] : files_)
    if (e.state == State::Gone) gone.push_back(path);
  return gone;
}

std::size_t ReadinessTracker::Waiting() const {
  return static_cast<std::size_t>(std::count_if(
      files_.begin(), files_.end(), [](const auto& file) { return IsWaiting(file.second); }));
}

std::vector<std::string> ReadinessTracker::Paths() const {
  std::vector<std::string> paths;
  for (const auto& file : files_) paths.push_back(file.first);
  return paths;
}

std::vector<std::string> ReadinessTracker::ReadPaths() const {
  std::vector<std::string> paths;
  for (const auto& [path, e] : files_)
    if (e.state == State::Read) paths.push_back(path);
  return paths;
}

std::vector<std::string> ReadinessTracker::NotReadTexts() const {
  std::vector<std::string> texts;
  for (const auto& [path, e] : files_) {
    if (e.state == State::Read || e.state == State::Gone) continue;
    texts.push_back(e.why.empty() ? DisplayName(path) + " is still being written" : e.why);
  }
  return texts;
}

}  // namespace qm
