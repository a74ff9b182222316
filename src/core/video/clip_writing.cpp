#include "core/video/clip_writing.h"

#include <vector>

namespace qm {

void WriteClip(VideoWriter& writer, int32_t frames, const ClipFrameSource& source,
               LoadProgress* progress) {
  const VideoSettings& settings = writer.Settings();
  SetProgressTotal(progress,
                   static_cast<uint64_t>(frames) * static_cast<uint64_t>(writer.Passes()));
  std::vector<uint8_t> rgb(3 * static_cast<std::size_t>(settings.size.width) *
                           static_cast<std::size_t>(settings.size.height));
  for (int32_t pass = 0; pass < writer.Passes(); ++pass) {
    writer.StartPass(pass);
    for (int32_t i = 0; i < frames; ++i) {
      ThrowIfCancelled(progress);
      source(i, rgb.data());
      writer.WriteFrame(rgb.data());
      AddProgress(progress, 1);
    }
    writer.EndPass();
  }
  ThrowIfCancelled(progress);
  writer.Commit();
}

}  // namespace qm
