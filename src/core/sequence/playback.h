// Playback timing: each frame starts one period after the previous one began,
// and the last frame is held for a full period.
#pragma once

#include <cstdint>
#include <functional>

namespace qm {

class PlaybackClock {
 public:
  virtual ~PlaybackClock() = default;
  virtual int64_t NowNs() = 0;  // monotonic
  virtual void SleepUntilNs(int64_t deadline) = 0;
};

// CLOCK_MONOTONIC with an absolute sleep.
class SteadyClock : public PlaybackClock {
 public:
  int64_t NowNs() override;
  void SleepUntilNs(int64_t deadline) override;
};

// 1 / rate as a 32-bit float; throws FloatFault(kDivisionByZero) for 0.
float PlaybackPeriod(float rate);

// Shows frames 0 .. frameCount-1 through `show` (which must put the frame on
// screen before it returns), waiting one period after each frame began.
void RunPlayback(int32_t frameCount, float period, PlaybackClock& clock,
                 const std::function<void(int32_t)>& show);

}  // namespace qm
