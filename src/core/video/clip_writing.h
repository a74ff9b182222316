// The loop that makes a clip: every pass of the encoder takes every frame,
// composed one at a time into one buffer, so memory stays at one frame
// whatever the length of the run.
#pragma once

#include <cstdint>
#include <functional>

#include "core/sequence/load_command.h"
#include "core/video/video_writer.h"

namespace qm {

// Fills `rgb` (the encoded size, 3 bytes a pixel) with frame `index`.
using ClipFrameSource = std::function<void(int32_t index, uint8_t* rgb)>;

// Writes `frames` frames through `writer` and commits the clip. Progress
// counts frames over every pass; a cancel (ReadCancelled) or a failure
// (VideoError) leaves no clip. Throws what `source` throws, with the same
// result.
void WriteClip(VideoWriter& writer, int32_t frames, const ClipFrameSource& source,
               LoadProgress* progress = nullptr);

}  // namespace qm
