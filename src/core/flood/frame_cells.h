// Read access to the H cells of a sequence's frames, whatever holds them
// (grids in memory, or a store that brings them back on demand). Everything
// made from the frames as a whole reads them through this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace qm {

class Grid;

// Successive pieces of the cells asked for, in order.
using CellVisitor = std::function<void(std::span<const float> cells)>;

class FrameCells {
 public:
  virtual ~FrameCells() = default;
  virtual int32_t FrameCount() const = 0;
  virtual std::size_t CellCount() const = 0;  // of each frame
  // The cell value of frame k's file that stands for no data, if any.
  virtual std::optional<float> NoData(int32_t k) const = 0;
  // Calls `visit` with frame k's cells [first, first + count), in order, in
  // one piece or more. Safe to call from several threads at once.
  virtual void Visit(int32_t k, std::size_t first, std::size_t count,
                     const CellVisitor& visit) const = 0;
};

// Cell `index` of frame k; NaN where it has no data (see cell_rule.h).
float ValueAt(const FrameCells& frames, int32_t k, std::size_t index);

// Frames held as grids in memory, all of one size.
class GridFrames final : public FrameCells {
 public:
  GridFrames(std::vector<const Grid*> grids, std::vector<std::optional<float>> noData);

  int32_t FrameCount() const override { return static_cast<int32_t>(grids_.size()); }
  std::size_t CellCount() const override { return cells_; }
  std::optional<float> NoData(int32_t k) const override {
    return noData_[static_cast<std::size_t>(k)];
  }
  void Visit(int32_t k, std::size_t first, std::size_t count,
             const CellVisitor& visit) const override;

 private:
  std::vector<const Grid*> grids_;
  std::vector<std::optional<float>> noData_;
  std::size_t cells_ = 0;
};

}  // namespace qm
