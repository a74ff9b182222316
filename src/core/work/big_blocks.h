// Blocks of kBigBlockBytes or more (frame grids and images) are mapped from
// the system one by one and go back to it when freed. Left to itself, glibc
// raises its mmap threshold each time such a block is freed and from then on
// keeps freed frames in its arenas: every Open or Refresh that replaced a
// sequence left the old one resident.
#pragma once

#include <cstddef>

namespace qm {

// Above the reader's pieces, which its threads reuse; below a 1000 x 1000 frame.
inline constexpr std::size_t kBigBlockBytes = 2 << 20;

// Sets this for the whole process; once is enough, again does nothing.
void MapBigBlocks();

}  // namespace qm
