// What the views beside the first show: each its run's frame at the moment
// the first view shows, by model time where both runs have times, else by
// frame number, or why it has none.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/render/frame_picture.h"
#include "core/time/time_axis.h"

namespace qm {

// A run as a view beside the first needs it.
struct ViewedRun {
  std::string name;
  TimeAxis times;  // one entry per frame
  // Frame k's picture; throws LoadError when its cells cannot be had.
  std::function<FramePicture(int32_t)> picture;
  // Readies the frames from `from` on towards `step` (may be empty).
  std::function<void(int32_t from, int step)> prefetch;
};

class LinkedViews {
 public:
  struct View {
    std::string name;
    ShownFrame shown;     // frame -1 and no picture: none to show
    std::string missing;  // why there is none
  };

  // The runs beside the first, in view order; what they showed is let go.
  void SetRuns(std::vector<ViewedRun> runs);
  void Clear() { SetRuns({}); }
  // Each view takes its frame for the first view's `leadFrame` of `lead`.
  // A picture that cannot be had throws, and that view shows none.
  void Follow(const TimeAxis& lead, int32_t leadFrame, int step);
  int Count() const { return static_cast<int>(views_.size()); }
  const View& At(int i) const { return views_.at(static_cast<std::size_t>(i)); }

 private:
  std::vector<ViewedRun> runs_;
  std::vector<View> views_;
};

}  // namespace qm
