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
  // How long an event loop may wait for other events before `deadline`
  // draws near; SleepUntilNs then waits out the rest precisely.
  virtual int64_t IdleBeforeNs(int64_t deadline) { return deadline - NowNs() - kAwakeNs; }

  static constexpr int64_t kAwakeNs = 2'000'000;  // a timer's lateness, and then some
};

// CLOCK_MONOTONIC with an absolute sleep.
class SteadyClock : public PlaybackClock {
 public:
  int64_t NowNs() override;
  void SleepUntilNs(int64_t deadline) override;
};

// 1 / rate as a 32-bit float; throws FloatFault(kDivisionByZero) for 0.
float PlaybackPeriod(float rate);

// The schedule of one playback: frame k is shown, and its period ends one
// period after the wait for frame k-1 ended (for frame 0, after the start),
// so a slow show shortens the wait instead of shifting every later frame.
class PlaybackSchedule {
 public:
  PlaybackSchedule(int32_t frameCount, float period, int64_t startNs);
  bool Done() const { return frame_ >= frameCount_; }
  int32_t Frame() const { return frame_; }  // the frame to show
  int64_t DeadlineNs() const;               // when its period ends
  // Its period ended at `nowNs`: on to the next frame; false at the end.
  bool Advance(int64_t nowNs);

 private:
  int32_t frameCount_;
  int64_t periodNs_;
  int64_t previousNs_;
  int32_t frame_ = 0;
};

// Shows frames 0 .. frameCount-1 through `show` (which must put the frame on
// screen before it returns), waiting one period after each frame began.
// Blocks until the last period ends; the window plays from its event loop.
void RunPlayback(int32_t frameCount, float period, PlaybackClock& clock,
                 const std::function<void(int32_t)>& show);

}  // namespace qm
