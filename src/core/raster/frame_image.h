// A frame image: one 0x00RRGGBB word per cell, row 0 at the top.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qm {

class FrameImage {
 public:
  FrameImage() = default;
  // Words left unset: whoever makes an image writes every one (colouring a
  // frame, or copying one), and a frame's worth of zeros first cost a pass
  // over memory.
  FrameImage(int32_t width, int32_t height);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  std::size_t PixelCount() const {
    return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  }
  uint32_t* Row(int32_t row) {
    return words_.get() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width_);
  }
  const uint32_t* Row(int32_t row) const {
    return words_.get() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width_);
  }
  uint32_t* Words() { return words_.get(); }
  const uint32_t* Words() const { return words_.get(); }

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::unique_ptr<uint32_t[]> words_;
};

}  // namespace qm
