#include "core/compare/depth_change.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/raster/cell_rule.h"
#include "core/work/thread_pool.h"

namespace qm {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr std::size_t kBlock = 1 << 16;

// body(first, count) over blocks of the cells, across the pool.
template <typename Body>
void ForBlocks(std::size_t cells, ThreadPool* pool, Body body) {
  const std::size_t blocks = (cells + kBlock - 1) / kBlock;
  ParallelForOn(pool, blocks, [&](std::size_t b) {
    const std::size_t first = b * kBlock;
    body(first, std::min(kBlock, cells - first));
  });
}

bool Wet(float h) {
  return IsWetCell(h, kWetDepth, kNaN);
}

DepthChange ChangeOf(float a, float b, float tolerance) {
  const bool wetA = Wet(a), wetB = Wet(b);
  if (!wetA && !wetB) return DepthChange::Unchanged;
  if (!wetA) return DepthChange::NewlyWet;
  if (!wetB) return DepthChange::NoLongerWet;
  const float d = b - a;
  if (d > tolerance) return DepthChange::Deeper;
  if (d < -tolerance) return DepthChange::Shallower;
  return DepthChange::Unchanged;
}

}  // namespace

Grid DepthDifference(const Grid& a, const Grid& b, ThreadPool* pool) {
  Grid out(a.Cols(), a.Rows());
  ForBlocks(a.CellCount(), pool, [&](std::size_t first, std::size_t count) {
    for (std::size_t i = first; i < first + count; ++i) {
      const float va = a.Data()[i], vb = b.Data()[i];
      out.Data()[i] = HasData(va, kNaN) && HasData(vb, kNaN) ? vb - va : kNaN;
    }
  });
  return out;
}

float LargestChange(const Grid& difference) {
  float largest = 0.0f;
  for (std::size_t i = 0; i < difference.CellCount(); ++i) {
    const float d = std::fabs(difference.Data()[i]);
    if (d > largest) largest = d;  // NaN never is
  }
  return largest;
}

Grid DepthChanges(const Grid& a, const Grid& b, float tolerance, ThreadPool* pool) {
  Grid out(a.Cols(), a.Rows());
  ForBlocks(a.CellCount(), pool, [&](std::size_t first, std::size_t count) {
    for (std::size_t i = first; i < first + count; ++i) {
      const float va = a.Data()[i], vb = b.Data()[i];
      out.Data()[i] = HasData(va, kNaN) && HasData(vb, kNaN)
                          ? static_cast<float>(ChangeOf(va, vb, tolerance))
                          : kNaN;
    }
  });
  return out;
}

ChangeSummary SummariseChanges(const Grid& changes, double cellArea) {
  ChangeSummary s;
  s.cellArea = cellArea;
  for (std::size_t i = 0; i < changes.CellCount(); ++i) {
    const float c = changes.Data()[i];
    if (std::isnan(c)) continue;
    ++s.cells[static_cast<std::size_t>(c)];
    ++s.compared;
  }
  return s;
}

}  // namespace qm
