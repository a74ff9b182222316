// Plays a frame sequence from the event loop: a precise single-shot timer
// waits out each period while the window goes on handling events, and the
// clock waits out the last moment before each frame so the schedule keeps its
// sub-millisecond precision.
#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>

#include "core/sequence/playback.h"

namespace qm {

class PlaybackTimer : public QObject {
  Q_OBJECT

 public:
  explicit PlaybackTimer(PlaybackClock& clock, QObject* parent = nullptr);

  // Shows frame 0 at once through `show`, then each later frame one period
  // after the previous one began; the last is held for a full period.
  // `show` must not throw (the event loop cannot carry an error).
  void Start(int32_t frameCount, float period, std::function<void(int32_t)> show);
  // Stops on the frame shown.
  void Stop();
  bool Running() const { return schedule_.has_value(); }

 signals:
  void Finished();
  // Playback began or ended, whatever ended it.
  void RunningChanged(bool running);

 private:
  void WaitForDeadline();
  void OnTimeout();

  PlaybackClock& clock_;
  QTimer timer_;
  std::optional<PlaybackSchedule> schedule_;
  std::function<void(int32_t)> show_;
};

}  // namespace qm
