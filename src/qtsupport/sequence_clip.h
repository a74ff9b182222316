// A clip of a run of the sequence's frames, as File > Export Animation and
// quillmere-export --video both make it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/raster/quantity.h"
#include "core/sequence/workspace.h"
#include "core/video/video_writer.h"
#include "qtsupport/clip_frame.h"

namespace qm {

struct SequenceClipRequest {
  std::string path;  // .mp4, .webm or .gif
  int32_t fps = 10;
  ClipLook look;  // its ranges are taken from the sequence
  // The look's scale is the default: it gives way to the largest that plays
  // everywhere. Otherwise it is kept, with a warning when it is too big.
  bool fitPlayable = false;
  int32_t first = 0;
  int32_t count = -1;                   // -1: to the last frame
  Quantity quantity = Quantity::Depth;  // what its frames show
  // Velocity arrows over each frame, laid out in the clip's pixels as on
  // screen, with the legend's scale arrow; none without.
  std::optional<ArrowStyle> arrows;
};

// The look a clip is made with (its scale fitted when asked), its size as
// encoded, and what the size asked of the scale, for the user (empty when
// nothing). Throws VideoError for a name of no clip format.
struct ClipPlan {
  ClipLook look;
  PixelSize size;
  std::string note;
};
ClipPlan PlanClip(const Workspace& sequence, const SequenceClipRequest& request);

class SequenceClip {
 public:
  // Checks everything that can be known before a frame is made (the format,
  // the frames, ffmpeg, the folder). Throws VideoError, with nothing written.
  SequenceClip(const Workspace& sequence, const SequenceClipRequest& request);

  // What padding the format needed, for the user; empty when none.
  const std::string& PaddingNote() const { return paddingNote_; }
  const std::string& SizeNote() const { return plan_.note; }
  int32_t FrameCount() const { return count_; }
  int32_t Passes() const { return writer_.Passes(); }  // every pass takes every frame

  // May run on another thread while the sequence stays as it is. Throws
  // VideoError or ReadCancelled, with no clip left behind.
  void Write(LoadProgress* progress);

 private:
  // The arrows of frame `index` at the look's scale and shrink.
  std::vector<Arrow> ArrowsOf(int32_t index) const;

  const Workspace& sequence_;
  std::optional<ArrowStyle> arrows_;
  int32_t first_;
  int32_t count_;
  Quantity quantity_;
  ClipPlan plan_;
  ClipComposer composer_;
  std::string paddingNote_;
  VideoWriter writer_;
};

}  // namespace qm
