#include "core/raster/grid.h"

#include <algorithm>

#include "core/platform/platform.h"
#include "core/work/big_blocks.h"
#include "core/work/thread_pool.h"

namespace qm {

Grid::Grid(int32_t cols, int32_t rows) : cols_(cols), rows_(rows), cells_(new float[CellCount()]) {
  // Faulting a frame in 4 KiB at a time costs more than parsing it on a busy machine.
  const std::size_t bytes = CellCount() * sizeof(float);
  if (bytes >= kBigBlockBytes) AdviseHugePages(cells_.get(), bytes);
}

Grid Grid::Lent(int32_t cols, int32_t rows, const float* cells, Release release) {
  Grid g;
  g.cols_ = cols;
  g.rows_ = rows;
  // Never written through: lent cells are mapped read only.
  g.cells_ = std::unique_ptr<float[], Release>(const_cast<float*>(cells), release);
  return g;
}

Grid Grid::Zeros(int32_t cols, int32_t rows, ThreadPool* pool) {
  Grid g(cols, rows);
  // A fresh big block faults in page by page; threads share that cost.
  constexpr std::size_t kBlockCells = std::size_t{1} << 20;
  const std::size_t count = g.CellCount();
  const std::size_t blocks = (count + kBlockCells - 1) / kBlockCells;
  if (!pool || blocks < 2) {
    std::fill_n(g.Data(), count, 0.0f);
    return g;
  }
  pool->ParallelFor(blocks, [&](std::size_t b) {
    const std::size_t first = b * kBlockCells;
    std::fill_n(g.Data() + first, std::min(kBlockCells, count - first), 0.0f);
  });
  return g;
}

}  // namespace qm
