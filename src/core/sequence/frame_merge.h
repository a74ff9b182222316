// Frames read outside a loading command (a followed folder) and what became
// of them when merged into the sequence.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/raster/grid_file.h"
#include "core/raster/grid_source.h"
#include "core/render/frame_picture.h"

namespace qm {

struct MergeResult {
  std::vector<std::string> joined;                           // new frames, now in the sequence
  std::vector<std::string> replaced;                         // frames read again
  std::vector<std::pair<std::string, std::string>> refused;  // path and why
  bool rangeWidened = false;
  ShownFrame shown;  // the frame shown before, at its place now
};

}  // namespace qm
