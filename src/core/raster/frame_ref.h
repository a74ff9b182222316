// The one identity of a frame, from the listing of a file's frames through
// the header pass and the read to the store.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/platform/platform.h"
#include "core/raster/grid_file.h"
#include "core/time/model_time.h"

namespace qm {

// One frame's place inside its file: from 0 (a band, a NetCDF time step),
// the variable it belongs to ("" in a file of one) and the quantity it holds
// ("" for the file's one quantity).
struct FrameKey {
  int32_t index = 0;
  std::string variable;
  std::string quantity;
};

struct FrameRef {
  std::string path;
  FrameKey key;
  std::string label;  // "" for a file of one grid; "band 3", "2 h 30 min"...
  ModelTime time;     // the time the file states for it, if any
};

// A frame as the header pass hands it to the read pass: its header, the
// units its read counts, and what lets the source's read of the unchanged
// file skip the header.
struct PreparedFrame : FrameRef {
  GridHeader header;
  uint64_t inputBytes = 0;               // the source's InputBytes
  std::optional<FileIdentity> identity;  // of a plain file then; none: the read parses it again
  uint64_t dataOffset = 0;               // where its cells start
};

// A frame with its cells, read outside a load (Follow).
struct FrameGrid : FrameRef {
  GridFile file;
};

}  // namespace qm
