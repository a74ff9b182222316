// Which frame the window shows and its picture: stepping and picking among
// the frames of the sequence, which knows nothing of it.
#pragma once

#include <cstdint>
#include <memory>

#include "core/render/frame_picture.h"

namespace qm {

class Workspace;

class FrameCursor {
 public:
  explicit FrameCursor(const Workspace& sequence) : sequence_(sequence) {}

  int32_t Frame() const { return shown_.frame; }
  const FramePicture* Picture() const { return shown_.picture.get(); }
  std::shared_ptr<const FramePicture> SharedPicture() const { return shown_.picture; }
  const ShownFrame& Shown() const { return shown_; }
  // What a loading command shows.
  void Set(ShownFrame shown) { shown_ = std::move(shown); }
  void Clear() { shown_ = ShownFrame(); }

  // Each returns false (and changes nothing) when there is no frame to go
  // to; throws LoadError, changing nothing, when the frame's cells cannot be
  // had (its file changed and has no copy).
  bool Back();
  bool Forward();
  bool Pick(int32_t index);
  // Playback from the window's thread, which must never wait for the disk:
  // picks frame `index` only when its cells are in memory now; otherwise the
  // frame shown stays, and this is false. Frames missed in a row ask for
  // frames further and further ahead, so that the reading gets ahead of the
  // playback where the disk is slower than it.
  bool PickIfInMemory(int32_t index);

 private:
  // Shows frame `index`, then readies the frames after it towards `step`.
  void Show(int32_t index, int step);

  const Workspace& sequence_;
  ShownFrame shown_;
  int32_t lead_ = 0;  // frames ahead of a missed frame asked for next
};

}  // namespace qm
