#include "qtsupport/sequence_clip.h"

#include <algorithm>

#include "core/raster/grid_file.h"
#include "core/render/frame_picture.h"
#include "core/sequence/frame_velocity.h"
#include "core/sequence/quantity_picture.h"
#include "core/video/clip_writing.h"
#include "qtsupport/clip_fit.h"

namespace qm {
namespace {

VideoFormat FormatOf(const std::string& path) {
  const std::optional<VideoFormat> format = VideoFormatOfPath(path);
  if (!format) throw VideoError(path + ": a clip's name ends in .mp4, .webm or .gif");
  return *format;
}

int32_t CountOf(const Workspace& sequence, const SequenceClipRequest& r) {
  const int32_t frames = sequence.PictureCount();
  if (frames == 0 || sequence.GridCols() <= 0 || sequence.GridRows() <= 0) {
    throw VideoError(r.path + ": cannot make the clip: there is no frame with cells");
  }
  const int32_t count = r.count < 0 ? frames - r.first : r.count;
  if (r.first < 0 || count <= 0 || r.first + count > frames) {
    throw VideoError(r.path + ": cannot make the clip: frames " + std::to_string(r.first + 1) +
                     " to " + std::to_string(r.first + count) + " are not all there");
  }
  return count;
}

PixelSize CellsOf(const Workspace& sequence) {
  return {sequence.GridCols(), sequence.GridRows()};
}

std::string SizeText(PixelSize size) {
  return std::to_string(size.width) + " x " + std::to_string(size.height);
}

}  // namespace

ClipPlan PlanClip(const Workspace& sequence, const SequenceClipRequest& r) {
  ClipPlan plan{r.look, {}, {}};
  plan.look.ranges = QuantityLegend(sequence, r.quantity);
  if (r.arrows) plan.look.ranges.ArrowPixels = r.arrows->pixelsPerMetrePerSecond;
  const VideoFormat format = FormatOf(r.path);
  const PixelSize cells = CellsOf(sequence);
  plan.size = ClipSize(plan.look, cells, format);
  if (IsPlayable(plan.size)) return plan;
  const std::string name = DisplayName(r.path);
  if (!r.fitPlayable) {
    plan.note = name + ": " + SizeText(plan.size) + " is more than the " + SizeText(kPlayableClip) +
                " that plays everywhere: browsers and hardware decoders may refuse it";
    return plan;
  }
  const ClipLook asked = plan.look;
  plan.look = PlayableLook(asked, cells, format);
  const PixelSize askedSize = plan.size;
  plan.size = ClipSize(plan.look, cells, format);
  plan.note = name + ": made at " + ScaleText(plan.look) + ", " + SizeText(plan.size) +
              ", to play everywhere (at " + ScaleText(asked) + " it would be " +
              SizeText(askedSize) + ", more than " + SizeText(kPlayableClip) + ")";
  return plan;
}

namespace {

VideoSettings Settings(const SequenceClipRequest& r, PixelSize size) {
  VideoSettings s;
  s.path = r.path;
  s.format = FormatOf(r.path);
  s.fps = r.fps;
  s.size = EncodedSize(s.format, size);
  return s;
}

}  // namespace

SequenceClip::SequenceClip(const Workspace& sequence, const SequenceClipRequest& request)
    : sequence_(sequence),
      arrows_(request.arrows),
      first_(request.first),
      count_(CountOf(sequence, request)),
      quantity_(request.quantity),
      plan_(PlanClip(sequence, request)),
      composer_(plan_.look, CellsOf(sequence)),
      paddingNote_(qm::PaddingNote(FormatOf(request.path), composer_.Size())),
      writer_(Settings(request, composer_.Size())) {}

void SequenceClip::Write(LoadProgress* progress) {
  const std::vector<FrameRef>& frames = sequence_.FrameRefs();
  const int32_t total = sequence_.PictureCount();
  const PixelSize encoded = writer_.Settings().size;
  WriteClip(
      writer_, count_,
      [&](int32_t i, uint8_t* rgb) {
        const int32_t index = first_ + i;
        const auto at = static_cast<std::size_t>(index);
        const FrameRef none;
        const FrameRef& frame = at < frames.size() ? frames[at] : none;
        // Coloured as it goes: the clip's memory does not grow with its frames.
        const FramePicture picture = QuantityPicture(sequence_, quantity_, index);
        composer_.Compose(ColourSampled(picture, composer_.Look().shrink),
                          FrameLabel(composer_.Look().labelFormat, index, total, frame.path,
                                     frame.label, sequence_.Times().Text(index)),
                          encoded, rgb, ArrowsOf(index));
      },
      progress);
}

std::vector<Arrow> SequenceClip::ArrowsOf(int32_t index) const {
  if (!arrows_ || index >= sequence_.FrameCount()) return {};
  // The frame's own depth says where the water is, whatever quantity is drawn.
  const FramePicture frame = sequence_.PictureOf(index);
  const VelocityCells velocity = FrameVelocity(sequence_, index);  // held while the flow reads it
  const std::optional<FlowCells> flow = FlowCellsOf(frame, velocity);
  if (!flow) return {};
  return LayOutPictureArrows(*flow, composer_.Look().scale, composer_.Look().shrink, *arrows_);
}

}  // namespace qm
