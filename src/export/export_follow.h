// --follow of quillmere-export: waits while a model writes its frames.
#pragma once

#include <cstddef>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "export/export_options.h"

namespace qm {

// The files a follow found complete, and for each the frames of it seen
// written: a file of many steps may have grown since by a step whose values
// are not written yet, which the export must not take.
struct FollowedFrames {
  std::vector<std::string> paths;
  std::map<std::string, std::size_t> steps;
};

// Waits until `options.follow.untilFrames` frames (a file's time steps each
// count) of `options.frames` and their pattern are complete, or nothing has
// changed for the idle time, and returns them; files made after the start
// join too. Throws LoadError at the idle end while a file there is not
// complete. A file that stays incomplete past the timeout is named once on
// `err`, and so is a file of another grid size than the first, which is left
// out.
FollowedFrames WaitForFrames(const ExportOptions& options, std::ostream& err);

}  // namespace qm
