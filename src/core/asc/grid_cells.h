// The cell values of a grid file, read in pieces: one after another, or for
// big inputs counted and then parsed by a pool's threads, with the same
// result and the same first error as one thread.
#pragma once

#include <cstdint>
#include <string>

#include "core/asc/grid_read_tuning.h"
#include "core/asc/grid_reader.h"

namespace qm {

class GridInput;

struct CellJob {
  const GridInput& in;
  const std::string& name;  // the file as messages call it
  const ReadOptions& options;
  const ReadTuning& tuning;
  const ExtremesRule* rule = nullptr;  // gather the cells' extremes by it
};

// Reads `count` cell values from `offset` on into `out`, or only checks them
// when `out` is null. Values after the last cell are not looked at. Throws
// GridError at the first value that is not a number or when the input ends
// first, and ReadCancelled between pieces. Adds the bytes from `offset` to
// the end to the progress count. With a rule and `out`, widens `extremes`
// over the cells as they are written.
void ReadCells(const CellJob& job, uint64_t offset, float* out, uint64_t count,
               CellExtremes* extremes = nullptr);

}  // namespace qm
