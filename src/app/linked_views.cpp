#include "app/linked_views.h"

#include <exception>

#include "core/time/linked_frame.h"

namespace qm {

void LinkedViews::SetRuns(std::vector<ViewedRun> runs) {
  runs_ = std::move(runs);
  views_.assign(runs_.size(), View());
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    views_[i].name = runs_[i].name;
    views_[i].shown.frame = -1;
  }
}

// Every view is brought to the moment first; the first that cannot be read
// is reported once the others show theirs.
void LinkedViews::Follow(const TimeAxis& lead, int32_t leadFrame, int step) {
  std::exception_ptr failed;
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    const ViewedRun& run = runs_[i];
    View& view = views_[i];
    const LinkedFrame link = LinkFrame(lead, leadFrame, run.times);
    view.missing = link.missing;
    if (!link.frame) {
      view.shown = ShownFrame{-1, nullptr};
      continue;
    }
    if (*link.frame == view.shown.frame && view.shown.picture) continue;
    try {
      view.shown =
          ShownFrame{*link.frame, std::make_shared<const FramePicture>(run.picture(*link.frame))};
      if (run.prefetch) run.prefetch(*link.frame, step);
    } catch (...) {
      view.shown = ShownFrame{-1, nullptr};
      view.missing = "Frame " + std::to_string(*link.frame + 1) + " cannot be read";
      if (!failed) failed = std::current_exception();
    }
  }
  if (failed) std::rethrow_exception(failed);
}

}  // namespace qm
