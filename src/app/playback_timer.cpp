#include "app/playback_timer.h"

#include <algorithm>
#include <limits>

namespace qm {

PlaybackTimer::PlaybackTimer(PlaybackClock& clock, QObject* parent)
    : QObject(parent), clock_(clock) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &PlaybackTimer::OnTimeout);
}

void PlaybackTimer::Start(int32_t frameCount, float period, std::function<void(int32_t)> show) {
  Stop();
  if (frameCount <= 0) return;
  show_ = std::move(show);
  // Taken before frame 0 is shown, so its showing counts toward its period.
  schedule_.emplace(frameCount, period, clock_.NowNs());
  emit RunningChanged(true);
  show_(schedule_->Frame());
  if (Running()) WaitForDeadline();
}

void PlaybackTimer::Stop() {
  timer_.stop();
  const bool was = Running();
  schedule_.reset();
  if (was) emit RunningChanged(false);
}

// Idles in the event loop until the deadline draws near; the timeout then
// waits out the rest.
void PlaybackTimer::WaitForDeadline() {
  const int64_t idleNs = clock_.IdleBeforeNs(schedule_->DeadlineNs());
  constexpr int64_t kNsPerMs = 1'000'000;
  constexpr int64_t kLongestMs = std::numeric_limits<int>::max();
  const int64_t ms = std::clamp<int64_t>(idleNs / kNsPerMs, 0, kLongestMs);
  timer_.start(static_cast<int>(ms));
}

void PlaybackTimer::OnTimeout() {
  if (!Running()) return;
  // A long period idles in steps of the timer's longest wait.
  if (clock_.IdleBeforeNs(schedule_->DeadlineNs()) >= 1'000'000) return WaitForDeadline();
  int64_t now = clock_.NowNs();
  while (now < schedule_->DeadlineNs()) {
    clock_.SleepUntilNs(schedule_->DeadlineNs());
    now = clock_.NowNs();
  }
  if (!schedule_->Advance(now)) {
    Stop();
    emit Finished();
    return;
  }
  show_(schedule_->Frame());
  if (Running()) WaitForDeadline();
}

}  // namespace qm
