#include "export/clip_export.h"

#include <string>

#include "core/raster/grid_file.h"
#include "core/render/frame_picture.h"
#include "core/video/clip_writing.h"
#include "export/progress_meter.h"

namespace qm {
namespace {

ClipLook LookOf(const ExportOptions& options) {
  ClipLook look;
  look.scale = options.scale;
  look.label = options.label;
  if (options.labelFormat) look.labelFormat = *options.labelFormat;
  return look;
}

}  // namespace

VideoSettings ClipExport::SettingsFor(const FrameSequence& sequence, const ExportOptions& options,
                                      const ClipLook& look, std::ostream& err) {
  if (sequence.PictureCount() == 0 || sequence.GridCols() <= 0 || sequence.GridRows() <= 0) {
    throw VideoError(*options.video + ": cannot make the clip: the grid has no cells");
  }
  VideoSettings settings;
  settings.path = *options.video;
  settings.format = *VideoFormatOfPath(settings.path);
  settings.fps = options.fps;
  // Only its size is looked at: its words are never written, nor touched.
  const PixelSize size = ClipFrameSize(FrameImage(sequence.GridCols(), sequence.GridRows()), look);
  settings.size = EncodedSize(settings.format, size);
  if (const std::string note = PaddingNote(settings.format, size); !note.empty()) {
    err << note << '\n';
  }
  return settings;
}

ClipExport::ClipExport(const FrameSequence& sequence, const ExportOptions& options,
                       std::ostream& err)
    : sequence_(sequence),
      look_(LookOf(options)),
      writer_(SettingsFor(sequence, options, look_, err)) {}

void ClipExport::Write() {
  const std::vector<std::string>& names = sequence_.FileNames();
  const int32_t count = sequence_.PictureCount();
  const PixelSize encoded = writer_.Settings().size;
  LoadProgress progress;
  ProgressMeter meter("Writing " + DisplayName(writer_.Settings().path), progress, "frames");
  WriteClip(
      writer_, count,
      [&](int32_t i, uint8_t* rgb) {
        const auto at = static_cast<std::size_t>(i);
        const std::string file = at < names.size() ? names[at] : std::string();
        // Coloured as it goes: the clip's memory does not grow with its frames.
        ComposeClipFrame(ColourPicture(sequence_.PictureOf(i)), look_,
                         FrameLabel(look_.labelFormat, i, count, file), encoded, rgb);
      },
      &progress);
}

}  // namespace qm
