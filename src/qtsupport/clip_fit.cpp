#include "qtsupport/clip_fit.h"

#include "core/view/zoom_anchor.h"

namespace qm {

bool IsPlayable(PixelSize encoded) {
  return encoded.width <= kPlayableClip.width && encoded.height <= kPlayableClip.height;
}

std::string ScaleText(const ClipLook& look) {
  if (look.shrink > 1) return "1/" + std::to_string(look.shrink) + " pixel a cell";
  return std::to_string(look.scale) + (look.scale == 1 ? " pixel a cell" : " pixels a cell");
}

PixelSize ClipSize(const ClipLook& look, PixelSize cells, VideoFormat format) {
  return EncodedSize(format, ClipComposer(look, cells).Size());
}

ClipLook PlayableLook(ClipLook look, PixelSize cells, VideoFormat format) {
  // The view's smallest zoom, 1/16, is as far as the steps go.
  constexpr int32_t kMostShrink = 16 / kMinZoom;
  while (!IsPlayable(ClipSize(look, cells, format))) {
    if (look.scale > 1) {
      look.scale /= 2;
    } else if (look.shrink < kMostShrink) {
      look.shrink *= 2;
    } else {
      break;
    }
  }
  return look;
}

}  // namespace qm
