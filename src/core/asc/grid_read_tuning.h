// The pieces the reader reads its input in: one thread reads block after
// block; from `parallelFrom` bytes on, a pool shares out pieces of at most
// `chunkBytes`. The program reads with the defaults (and the ASCII source
// takes from them how much text a read holds); tests and the fuzzer make them
// small, so that small inputs go through the same block and parallel paths as
// big files.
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
