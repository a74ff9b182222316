// Grids of one size kept on the disk instead of in memory, in an unnamed
// temporary file that goes with them (or with the process), and read back a
// band of rows at a time: what lets a percentile over many members' maps
// stay within bounded memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>

#include "core/raster/grid.h"

namespace qm {

class SpilledGrids {
 public:
  // Grids of cols x rows. Throws LoadError when no temporary file can be made.
  SpilledGrids(int32_t cols, int32_t rows);
  ~SpilledGrids();
  SpilledGrids(const SpilledGrids&) = delete;
  SpilledGrids& operator=(const SpilledGrids&) = delete;

  // Grid `slot`, from 0; safe from several threads. Throws LoadError
  // when the disk is full or fails.
  void Put(std::size_t slot, const Grid& grid);
  // Rows [row0, row0 + rows) of grid `slot` into `out` (rows x cols floats).
  void GetRows(std::size_t slot, int32_t row0, int32_t rows, float* out);

 private:
  void Seek(std::size_t slot, int32_t row);
  std::FILE* file_ = nullptr;
  int32_t cols_;
  int32_t rows_;
  std::mutex mutex_;
};

}  // namespace qm
