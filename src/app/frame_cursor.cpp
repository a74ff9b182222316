#include "app/frame_cursor.h"

#include <algorithm>

#include "core/sequence/workspace.h"

namespace qm {

void FrameCursor::Show(int32_t index, int step) {
  if (index != shown_.frame || !shown_.picture)
    shown_ = ShownFrame{index, std::make_shared<const FramePicture>(sequence_.PictureOf(index))};
  sequence_.Prefetch(index, step);
}

bool FrameCursor::Back() {
  if (!sequence_.HasFrames()) return false;
  Show(std::max(0, shown_.frame - 1), -1);
  return true;
}

bool FrameCursor::Forward() {
  if (!sequence_.HasFrames()) return false;
  Show(std::min(sequence_.FrameCount() - 1, shown_.frame + 1), 1);
  return true;
}

bool FrameCursor::Pick(int32_t index) {
  if (index < 0 || index >= sequence_.FrameCount()) return false;
  Show(index, 1);
  return true;
}

bool FrameCursor::PickIfInMemory(int32_t index) {
  if (index < 0 || index >= sequence_.FrameCount()) return false;
  if (index != shown_.frame && !sequence_.InMemoryNow(index)) {
    sequence_.Prefetch(std::min(index + lead_, sequence_.FrameCount() - 1), 1);
    lead_ = std::min(2 * lead_ + 1, sequence_.FrameCount());
    return false;
  }
  lead_ = 0;
  return Pick(index);
}

}  // namespace qm
