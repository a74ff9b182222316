#include "export/progress_meter.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace qm {
namespace {

constexpr auto kFirstShow = std::chrono::milliseconds(500);  // short work stays quiet
constexpr auto kInterval = std::chrono::milliseconds(200);

}  // namespace

ProgressMeter::ProgressMeter(std::string label, const LoadProgress& progress)
    : label_(std::move(label)), progress_(progress) {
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
  if (shown_) std::fputs("\r\033[K", stderr);
}

bool ProgressMeter::Wanted() {
  return isatty(STDERR_FILENO) == 1;
}

void ProgressMeter::Run() {
  std::unique_lock lock(mutex_);
  auto wait = kFirstShow;
  while (!wake_.wait_for(lock, wait, [this] { return stopping_; })) {
    Show();
    shown_ = true;
    wait = kInterval;
  }
}

void ProgressMeter::Show() const {
  const uint64_t total = progress_.total.load();
  const uint64_t done = progress_.done.load();
  const unsigned percent = total == 0 ? 0u : static_cast<unsigned>(done * 100 / total);
  std::fprintf(stderr, "\r%s %3u%%", label_.c_str(), percent > 100 ? 100u : percent);
  std::fflush(stderr);
}

}  // namespace qm
