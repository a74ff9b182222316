/*
 * Runs a thread that reads the caller's counters at intervals and rewrites one line on stderr, as
 * a percentage or as a count with the time left. The counters are read without the mutex, and the
 * object holding them must outlive the meter. Destruction sets the stop flag, wakes the thread,
 * joins it and then clears the line.
 */
#include "export/progress_meter.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace qm {
namespace {

constexpr auto kFirstShow = std::chrono::milliseconds(500);  // short work stays quiet
constexpr auto kInterval = std::chrono::milliseconds(200);

// ", 8 s left" from the pace so far; nothing before the first unit is done.
std::string TimeLeft(std::chrono::steady_clock::duration elapsed, uint64_t done, uint64_t total) {
  // Also keeps the unsigned total - done from wrapping once done has passed total.
  if (done == 0 || done >= total) return "";
  // With 12 of 30 done after 4 s this is 4 * 18 / 12 = 6 s.
  const double seconds = std::chrono::duration<double>(elapsed).count() *
                         static_cast<double>(total - done) / static_cast<double>(done);
  const auto whole = static_cast<unsigned long long>(seconds + 0.5);
  char text[48];
  if (whole >= 60) {
    std::snprintf(text, sizeof text, ", %llu min %02llu s left", whole / 60, whole % 60);
  } else {
    std::snprintf(text, sizeof text, ", %llu s left", whole);
  }
  return text;
}

}  // namespace

ProgressMeter::ProgressMeter(std::string label, const LoadProgress& progress, std::string unit)
    : label_(std::move(label)), progress_(progress), unit_(std::move(unit)) {
  if (Wanted()) thread_ = std::thread([this] { Run(); });
}

ProgressMeter::~ProgressMeter() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
  // After the join no Show can write the line again, and shown_ needs no lock.
  if (shown_) std::fputs("\r\033[K", stderr);
}

bool ProgressMeter::Wanted() {
  return isatty(STDERR_FILENO) == 1;
}

void ProgressMeter::Run() {
  std::unique_lock lock(mutex_);
  auto wait = kFirstShow;
  // A timeout yields false and shows the line; a set flag yields true and ends the loop.
  while (!wake_.wait_for(lock, wait, [this] { return stopping_; })) {
    Show();
    shown_ = true;
    wait = kInterval;
  }
}

void ProgressMeter::Show() const {
  const uint64_t total = progress_.total.load();
  const uint64_t done = progress_.done.load();
  if (!unit_.empty()) {
    const std::string left = TimeLeft(std::chrono::steady_clock::now() - start_, done, total);
    // The closing escape erases what a longer earlier line left behind.
    std::fprintf(stderr, "\r%s: %llu of %llu %s%s\033[K", label_.c_str(),
                 static_cast<unsigned long long>(done), static_cast<unsigned long long>(total),
                 unit_.c_str(), left.c_str());
    std::fflush(stderr);
    return;
  }
  const unsigned percent = total == 0 ? 0u : static_cast<unsigned>(done * 100 / total);
  std::fprintf(stderr, "\r%s %3u%%", label_.c_str(), percent > 100 ? 100u : percent);
  std::fflush(stderr);
}

}  // namespace qm
