// The size a clip plays at everywhere: browsers and hardware decoders refuse
// H.264 beyond 3840 x 2160 (level 5.1), and encoding past it costs gigabytes.
// The default scale gives way to the largest zoom step that fits.
#pragma once

#include <cstdint>
#include <string>

#include "core/video/video_format.h"
#include "qtsupport/clip_frame.h"

namespace qm {

inline constexpr PixelSize kPlayableClip{3840, 2160};
// Pixels a cell when none is asked for: single cells stay crisp in MP4 and
// WebM from 2 up.
inline constexpr int32_t kDefaultClipScale = 2;

bool IsPlayable(PixelSize encoded);

// "2 pixels a cell", "1 pixel a cell", "1/2 pixel a cell".
std::string ScaleText(const ClipLook& look);

// The clip `look` gives for frames of `cells`, as encoded in `format`.
PixelSize ClipSize(const ClipLook& look, PixelSize cells, VideoFormat format);

// `look` at the largest scale from its own down, in powers of two and below
// one pixel a cell as far as the view's smallest zoom, whose clip is
// playable; `look` itself when it is, and the smallest when none is.
ClipLook PlayableLook(ClipLook look, PixelSize cells, VideoFormat format);

}  // namespace qm
