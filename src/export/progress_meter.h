// Progress on stderr for a long export, only when stderr is a terminal: one
// line, rewritten in place a few times a second, cleared at the end.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "core/sequence/load_command.h"

namespace qm {

class ProgressMeter {
 public:
  // Watches `progress` and shows it after `label` until destroyed: as a
  // percentage, or with `unit` as "12 of 30 frames, 8 s left".
  ProgressMeter(std::string label, const LoadProgress& progress, std::string unit = "");
  ~ProgressMeter();
  ProgressMeter(const ProgressMeter&) = delete;
  ProgressMeter& operator=(const ProgressMeter&) = delete;

  static bool Wanted();  // stderr is a terminal

 private:
  void Run();
  void Show() const;

  std::string label_;
  const LoadProgress& progress_;
  std::string unit_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  bool shown_ = false;
  std::thread thread_;
};

}  // namespace qm
