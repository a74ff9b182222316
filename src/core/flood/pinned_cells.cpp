/*
 * Keeps an ordered list of pinned cells and spells it out as a title. Toggling a cell that is in
 * the list takes it out and frees its colour slot; any other cell goes to the end with a slot
 * chosen at that moment, and the pins that stay keep theirs. The title walks the same list, so it
 * names the cells in the order they were pinned.
 */
#include "core/flood/pinned_cells.h"

#include <algorithm>

#include "core/raster/grid.h"
#include "core/raster/no_data.h"
#include "core/text/status_text.h"

namespace qm {
namespace {

bool Same(CellIndex a, CellIndex b) {
  return a.col == b.col && a.row == b.row;
}

std::string ZText(CellIndex cell, const Grid* dem, std::optional<float> demNoData) {
  if (!dem) return {};
  if (!dem->Covers(cell.row, cell.col)) return " (Z no data)";
  const float z = dem->At(cell.row, cell.col);
  if (!HasData(z, demNoData)) return " (Z no data)";
  return " (Z " + FormatFixed(z, 1, 3) + ")";
}

}  // namespace

bool PinnedCells::Toggle(CellIndex cell) {
  const auto it =
      std::find_if(pins_.begin(), pins_.end(), [&](const Pin& p) { return Same(p.cell, cell); });
  if (it != pins_.end()) {
    pins_.erase(it);
    return false;
  }
  // The first colour no pin has, or the one used least when all are taken.
  int32_t best = 0;
  // One more than any slot can count, so slot 0 is accepted first. The strict comparison below
  // keeps the lowest slot on a tie: with slots 0 and 2 in use slot 1 wins, and a ninth pin over
  // eight different slots gets slot 0.
  std::size_t fewest = pins_.size() + 1;
  for (int32_t c = 0; c < kColours; ++c) {
    const auto uses = static_cast<std::size_t>(
        std::count_if(pins_.begin(), pins_.end(), [&](const Pin& p) { return p.colour == c; }));
    if (uses < fewest) {
      fewest = uses;
      best = c;
    }
  }
  pins_.push_back({cell, best});
  return true;
}

void PinnedCells::KeepInside(int32_t cols, int32_t rows) {
  std::erase_if(pins_, [&](const Pin& p) {
    return p.cell.col < 0 || p.cell.row < 0 || p.cell.col >= cols || p.cell.row >= rows;
  });
}

std::string HydrographTitle(const std::vector<Pin>& pins, const Grid* dem,
                            std::optional<float> demNoData) {
  std::string title = "Hydrograph:";
  for (std::size_t i = 0; i < pins.size(); ++i) {
    title += (i == 0 ? " " : ", ") + std::to_string(pins[i].cell.col) + "," +
             std::to_string(pins[i].cell.row) + ZText(pins[i].cell, dem, demNoData);
  }
  return title;
}

}  // namespace qm
