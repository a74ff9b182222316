// --follow of quillmere-export: waits while a model writes its frames.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "export/export_options.h"

namespace qm {

// Waits until `options.follow.untilFrames` frames of the pattern of
// `options.frames` are complete, or nothing has changed for the idle time,
// and returns them. A file that stays incomplete past the timeout is named
// once on `err`.
std::vector<std::string> WaitForFrames(const ExportOptions& options, std::ostream& err);

}  // namespace qm
