/*
 * Reads a monotonic clock in nanoseconds and sleeps until an absolute time on it, by POSIX calls
 * or by std::chrono::steady_clock. Both functions of a build use the same clock, so a deadline is
 * a MonotonicNowNs value plus a delay.
 */
#include "core/platform/platform.h"

#if !defined(QM_PORTABLE) && defined(__unix__)
#define QM_HAVE_CLOCK_NANOSLEEP 1
#include <time.h>
#else
#define QM_HAVE_CLOCK_NANOSLEEP 0
#include <chrono>
#include <thread>
#endif

namespace qm {

namespace {
constexpr int64_t kNsPerSecond = 1'000'000'000;
}  // namespace

#if QM_HAVE_CLOCK_NANOSLEEP

int64_t MonotonicNowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * kNsPerSecond + now.tv_nsec;
}

void SleepUntilMonotonicNs(int64_t deadline) {
  timespec until{};
  // A deadline of 2'500'000'000 splits into 2 s and 500'000'000 ns, since tv_nsec must stay below
  // one second.
  until.tv_sec = static_cast<time_t>(deadline / kNsPerSecond);
  until.tv_nsec = static_cast<long>(deadline % kNsPerSecond);
  // With an absolute time, a delay before this call does not lengthen the sleep.
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
}

#else

int64_t MonotonicNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SleepUntilMonotonicNs(int64_t deadline) {
  std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::nanoseconds(deadline))));
}

#endif

}  // namespace qm
