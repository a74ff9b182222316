#include "export/clip_export.h"

#include <string>

#include "core/raster/grid_file.h"
#include "export/progress_meter.h"
#include "qtsupport/clip_fit.h"

namespace qm {
namespace {

SequenceClipRequest RequestOf(const ExportOptions& options) {
  SequenceClipRequest r;
  r.path = *options.video;
  r.fps = options.fps;
  r.look.scale = options.scale.value_or(kDefaultClipScale);
  r.fitPlayable = !options.scale;
  r.look.legend = options.legend;
  r.look.label = options.label;
  if (options.labelFormat) r.look.labelFormat = *options.labelFormat;
  if (options.hazard.arrows) r.arrows = ArrowStyleFor(options.hazard.arrowSpacing);
  r.quantity = options.quantity.value_or(Quantity::Depth);
  return r;
}

}  // namespace

ClipExport::ClipExport(const Workspace& sequence, const ExportOptions& options, std::ostream& err)
    : clip_(sequence, RequestOf(options)), name_(DisplayName(*options.video)) {
  if (!clip_.SizeNote().empty()) err << clip_.SizeNote() << '\n';
  if (!clip_.PaddingNote().empty()) err << clip_.PaddingNote() << '\n';
}

void ClipExport::Write() {
  LoadProgress progress;
  // A GIF's frames go twice: once for the palette, then in it.
  const std::string passes = clip_.Passes() > 1 ? " in two passes" : "";
  ProgressMeter meter("Writing " + name_ + passes, progress, "frames");
  clip_.Write(&progress);
}

}  // namespace qm
