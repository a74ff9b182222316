// quillmere-export --video: the loaded frames as one clip through ffmpeg.
#pragma once

#include <ostream>

#include "core/sequence/workspace.h"
#include "export/export_options.h"
#include "qtsupport/sequence_clip.h"

namespace qm {

class ClipExport {
 public:
  // Checks all that can be known before a frame is made (ffmpeg is there,
  // the folder takes a file) and notes any padding on `err`. Throws
  // VideoError, with nothing written.
  ClipExport(const Workspace& sequence, const ExportOptions& options, std::ostream& err);

  // Throws VideoError, with no clip left behind.
  void Write();

 private:
  SequenceClip clip_;
  std::string name_;
};

}  // namespace qm
