#include "core/raster/terrain_placement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/work/thread_pool.h"

namespace qm {
namespace {

// For each frame column (or row), the terrain column (or row) that holds its
// centre, -1 beyond the terrain. The grids are north-up, so the two axes
// are apart: one table each.
std::vector<int32_t> Columns(const GridGeometry& dem, const GridGeometry& frames) {
  std::vector<int32_t> to(static_cast<std::size_t>(std::max(frames.cols, 0)), -1);
  for (int32_t c = 0; c < frames.cols; ++c) {
    const double x = frames.MapAt({static_cast<double>(c) + 0.5, 0.0}).x;
    const double at = std::floor(dem.CellsAt({x, dem.North()}).col);
    if (at >= 0 && at < dem.cols) to[static_cast<std::size_t>(c)] = static_cast<int32_t>(at);
  }
  return to;
}

std::vector<int32_t> Rows(const GridGeometry& dem, const GridGeometry& frames) {
  std::vector<int32_t> to(static_cast<std::size_t>(std::max(frames.rows, 0)), -1);
  for (int32_t r = 0; r < frames.rows; ++r) {
    const double y = frames.MapAt({0.0, static_cast<double>(r) + 0.5}).y;
    const double at = std::floor(dem.CellsAt({dem.west, y}).row);
    if (at >= 0 && at < dem.rows) to[static_cast<std::size_t>(r)] = static_cast<int32_t>(at);
  }
  return to;
}

// The first and one past the last index that maps onto the terrain; the
// tables rise (or fall) steadily, so those between do too.
void Span(const std::vector<int32_t>& to, int32_t& first, int32_t& end) {
  const auto in = [](int32_t v) { return v >= 0; };
  const auto a = std::find_if(to.begin(), to.end(), in);
  const auto b = std::find_if(to.rbegin(), to.rend(), in).base();
  first = a == to.end() ? 0 : static_cast<int32_t>(a - to.begin());
  end = a == to.end() ? 0 : static_cast<int32_t>(b - to.begin());
}

}  // namespace

PlacedTerrain PlaceTerrain(const Grid& dem, const GridGeometry& demAt, const GridGeometry& frames,
                           ThreadPool* pool) {
  const std::vector<int32_t> cols = Columns(demAt, frames);
  const std::vector<int32_t> rows = Rows(demAt, frames);
  PlacedTerrain out{Grid(frames.cols, frames.rows), {}};
  Span(cols, out.covered.col0, out.covered.col1);
  Span(rows, out.covered.row0, out.covered.row1);
  constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
  const auto width = static_cast<std::size_t>(frames.cols);
  const auto fill = [&](std::size_t r) {
    float* row = out.grid.Data() + r * width;
    const int32_t from = rows[r];
    if (from < 0) {
      std::fill_n(row, width, kNone);
      return;
    }
    const float* source =
        dem.Data() + static_cast<std::size_t>(from) * static_cast<std::size_t>(dem.Cols());
    for (std::size_t c = 0; c < width; ++c) row[c] = cols[c] < 0 ? kNone : source[cols[c]];
  };
  ParallelForOn(pool, rows.size(), fill);
  return out;
}

}  // namespace qm
