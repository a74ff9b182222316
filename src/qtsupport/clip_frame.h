// A clip's frame as the export and the window both make it: the frame image
// at an integer scale, with the frame label burnt in, padded to the size the
// encoder takes.
#pragma once

#include <cstdint>
#include <string>

#include "core/raster/frame_image.h"
#include "core/text/frame_label.h"
#include "core/video/video_format.h"

namespace qm {

struct ClipLook {
  int32_t scale = 1;  // pixels a cell, each way
  bool label = false;
  std::string labelFormat = kDefaultFrameLabelFormat;
};

// The clip's size for frames of `image`'s size, before padding.
PixelSize ClipFrameSize(const FrameImage& image, const ClipLook& look);

// Fills `rgb` (3 x encoded.width x encoded.height bytes). `label` is the text
// for this frame (drawn only when look.label is set). Drawing text needs a
// QGuiApplication.
void ComposeClipFrame(const FrameImage& image, const ClipLook& look, const std::string& label,
                      PixelSize encoded, uint8_t* rgb);

}  // namespace qm
