#include "core/sequence/playback.h"

#include <cmath>
#include <limits>

#include "core/platform/platform.h"
#include "core/render/float_fault.h"

namespace qm {
namespace {

constexpr int64_t kNsPerSecond = 1'000'000'000;

// The shortest whole number of nanoseconds that is not less than `period`
// seconds; a negative or NaN period never waits.
int64_t PeriodNs(float period) {
  if (!(period > 0.0f)) return std::numeric_limits<int64_t>::min();
  const double ns = std::ceil(static_cast<double>(period) * kNsPerSecond);
  if (ns >= 0x1p62) return int64_t{1} << 62;  // longer than any playback can last
  return static_cast<int64_t>(ns);
}

}  // namespace

int64_t SteadyClock::NowNs() {
  return MonotonicNowNs();
}

void SteadyClock::SleepUntilNs(int64_t deadline) {
  // A sleeping thread often wakes a fraction of a millisecond late, so sleep
  // to just before the deadline and wait out the last moment awake.
  constexpr int64_t kWakeEarlyNs = 1'000'000;
  const int64_t wake = deadline - kWakeEarlyNs;
  // An interrupted sleep returns early; the loop below and the caller check the clock.
  if (wake > NowNs()) SleepUntilMonotonicNs(wake);
  while (NowNs() < deadline) CpuRelax();
}

float PlaybackPeriod(float rate) {
  if (rate == 0.0f) throw FloatFault(kDivisionByZero);
  const float period = 1.0f / rate;
  if (std::isinf(period)) throw FloatFault(kOverflow);
  return period;
}

PlaybackSchedule::PlaybackSchedule(int32_t frameCount, float period, int64_t startNs)
    : frameCount_(frameCount), periodNs_(PeriodNs(period)), previousNs_(startNs) {}

int64_t PlaybackSchedule::DeadlineNs() const {
  // A period that never waits: due at once, without overflowing.
  if (periodNs_ < 0) return previousNs_;
  return previousNs_ + periodNs_;
}

bool PlaybackSchedule::Advance(int64_t nowNs) {
  // The time that ended the wait, so the next frame's showing counts toward its period.
  previousNs_ = nowNs;
  ++frame_;
  return !Done();
}

void RunPlayback(int32_t frameCount, float period, PlaybackClock& clock,
                 const std::function<void(int32_t)>& show) {
  // Taken before frame 0 is shown, so its showing counts toward its period.
  PlaybackSchedule schedule(frameCount, period, clock.NowNs());
  while (!schedule.Done()) {
    show(schedule.Frame());
    int64_t now = clock.NowNs();
    while (now < schedule.DeadlineNs()) {
      clock.SleepUntilNs(schedule.DeadlineNs());
      now = clock.NowNs();
    }
    schedule.Advance(now);
  }
}

}  // namespace qm
