// How much the reader takes at a time. Only tests change it, to make small
// inputs go through the same block and parallel paths as big files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/asc/grid_reader.h"

namespace qm {

struct ReadTuning {
  std::size_t blockBytes = 1 << 20;  // the pieces one thread reads in turn
  std::size_t chunkBytes = 1 << 20;  // the largest pieces a pool shares out
  uint64_t parallelFrom = 4 << 20;   // inputs at least this big are read in parallel
};

GridFile ReadGridBuffer(std::string_view name, std::string_view bytes, const ReadOptions& options,
                        const ReadTuning& tuning);

}  // namespace qm
