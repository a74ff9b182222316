// One ensemble member read for the maps over members: each of its frames
// read once, folded into two grids and let go, so that a member costs two
// grids and the frame being read, however many frames it has.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/raster/grid.h"
#include "core/raster/grid_file.h"
#include "core/raster/grid_source.h"
#include "core/sequence/load_command.h"
#include "core/sequence/name_order.h"
#include "core/sequence/sequence_crs.h"

namespace qm {

class ThreadPool;

struct MemberMaps {
  GridHeader georef;  // of its first frame
  Grid maxDepth;      // the largest H with data; NaN where no frame has data
  Grid wet;           // 1 where wet (in any frame, or the one asked for), 0 where dry, NaN: no data
  int32_t frameCount = 0;
};

// The files of a member as a run sorts them.
std::vector<std::string> SortedMemberFiles(const std::vector<std::string>& paths,
                                           const NameOrder& order);

// Reads every frame of the files `paths` (in that order) once. With
// `wetFrame` (from 0), `wet` is of that frame alone. Throws LoadError naming
// the file (a frame of another size than the first, one that cannot be read,
// a member without frame `wetFrame`), or ReadCancelled when `cancel` is set.
MemberMaps ReadMemberMaps(const std::vector<std::string>& paths, const std::string& variable,
                          const GridSources& sources, std::optional<int32_t> wetFrame,
                          ThreadPool* pool, const std::atomic<bool>* cancel);

// What one member in work holds at the most: its two grids, a frame and the
// reader's input, for a first frame of `header` in `path`.
uint64_t MemberBytes(const std::string& path, const GridHeader& header, const GridSources& sources,
                     std::size_t threads);

}  // namespace qm
