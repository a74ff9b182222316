// A grid: cols x rows 32-bit floats, row by row, row 0 at the northern edge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qm {

class ThreadPool;

// Who gives a grid's cells back: the heap, or whoever lent them (a mapped file).
struct GridCellsRelease {
  void (*lender)(const float* cells, std::size_t bytes) = nullptr;
  std::size_t bytes = 0;
  void operator()(float* cells) const {
    if (lender)
      lender(cells, bytes);
    else
      delete[] cells;
  }
};

class Grid {
 public:
  Grid() = default;
  // Cells are left uninitialised: the reader overwrites every one of them.
  Grid(int32_t cols, int32_t rows);
  // With a pool, a big grid is filled in parallel.
  static Grid Zeros(int32_t cols, int32_t rows, ThreadPool* pool = nullptr);

  using Release = GridCellsRelease;
  // Cells owned elsewhere, read only; `release` gives them back with the grid.
  static Grid Lent(int32_t cols, int32_t rows, const float* cells, Release release);

  int32_t Cols() const { return cols_; }
  int32_t Rows() const { return rows_; }
  std::size_t CellCount() const {
    return static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_);
  }
  bool Covers(int32_t row, int32_t col) const {
    return row >= 0 && col >= 0 && row < rows_ && col < cols_;
  }
  float* Data() { return cells_.get(); }
  const float* Data() const { return cells_.get(); }
  float At(int32_t row, int32_t col) const {
    return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_) +
                  static_cast<std::size_t>(col)];
  }

 private:
  int32_t cols_ = 0;
  int32_t rows_ = 0;
  std::unique_ptr<float[], Release> cells_;
};

}  // namespace qm
