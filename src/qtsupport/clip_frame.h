// A clip's frame as the export and the window both make it: the frame image
// at an integer scale, the legend beside it and the frame label burnt in,
// padded to the size the encoder takes.
#pragma once

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

#include "core/raster/frame_image.h"
#include "core/text/frame_label.h"
#include "core/text/legend_text.h"
#include "core/video/video_format.h"
#include "core/view/arrow_layout.h"

namespace qm {

struct ClipLook {
  int32_t scale = 1;   // pixels a cell, each way
  int32_t shrink = 1;  // with scale 1: one pixel for every shrink x shrink cells (a power of two)
  bool legend = false;
  LegendRanges ranges;  // what the legend shows
  bool label = false;
  std::string labelFormat = kDefaultFrameLabelFormat;
};

// Makes every frame of one clip. With a legend or a label it draws text, so a
// QGuiApplication must exist. Compose may run on any one thread at a time.
class ClipComposer {
 public:
  // `cells` is the frames' size in cells; Compose takes them sampled by the
  // look's shrink (ColourSampled).
  ClipComposer(const ClipLook& look, PixelSize cells);

  const ClipLook& Look() const { return look_; }
  // The clip's frame before padding: the frame at scale, and the legend to
  // its right (the clip as tall as the taller of the two).
  PixelSize Size() const { return size_; }

  // Fills `rgb` (3 x encoded.width x encoded.height bytes, at least Size()).
  // `label` is the text for this frame, drawn when the look has a label;
  // `arrows`, in the frame's pixels at scale, are drawn over it.
  void Compose(const FrameImage& image, const std::string& label, PixelSize encoded, uint8_t* rgb,
               const std::vector<Arrow>& arrows = {}) const;

 private:
  ClipLook look_;
  PixelSize frame_;  // at scale
  PixelSize size_;
  QImage legend_;  // drawn once, copied into every frame
};

}  // namespace qm
