#include "core/compare/grid_alignment.h"

#include <cmath>
#include <limits>

#include "core/sequence/load_command.h"
#include "core/text/exact_number.h"

namespace qm {
namespace {

// For each base cell along one axis, the other's cell holding its centre.
std::vector<int32_t> AxisMap(int32_t count, double start, double step, double otherStart,
                             double otherStep, int32_t otherCount) {
  std::vector<int32_t> map(static_cast<std::size_t>(count), -1);
  for (int32_t i = 0; i < count; ++i) {
    const double centre = start + (static_cast<double>(i) + 0.5) * step;
    const double at = std::floor((centre - otherStart) / otherStep);
    if (at >= 0.0 && at < static_cast<double>(otherCount))
      map[static_cast<std::size_t>(i)] = static_cast<int32_t>(at);
  }
  return map;
}

bool WholeCells(double offset, double step) {
  const double cells = offset / step;
  return std::fabs(cells - std::round(cells)) < 1e-6;
}

}  // namespace

int64_t GridAlignment::OtherIndex(std::size_t index) const {
  const std::size_t cols = colOf.size();
  const int32_t col = colOf[index % cols];
  const int32_t row = rowOf[index / cols];
  if (col < 0 || row < 0) return -1;
  return int64_t{row} * otherCols + col;
}

std::size_t GridAlignment::OverlapCells() const {
  std::size_t cols = 0, rows = 0;
  for (int32_t c : colOf) cols += c >= 0 ? 1 : 0;
  for (int32_t r : rowOf) rows += r >= 0 ? 1 : 0;
  return cols * rows;
}

bool GridAlignment::Identity() const {
  if (resampled || otherCols != base.cols) return false;
  for (std::size_t c = 0; c < colOf.size(); ++c)
    if (colOf[c] != static_cast<int32_t>(c)) return false;
  for (std::size_t r = 0; r < rowOf.size(); ++r)
    if (rowOf[r] != static_cast<int32_t>(r)) return false;
  return true;
}

GridAlignment AlignGrids(const GridGeometry& base, const GridGeometry& other) {
  GridAlignment a;
  a.base = base;
  a.otherCols = other.cols;
  a.colOf = AxisMap(base.cols, base.west, base.dx, other.west, other.dx, other.cols);
  // Rows count from the north, southward.
  a.rowOf = AxisMap(base.rows, -base.North(), base.dy, -other.North(), other.dy, other.rows);
  a.resampled = base.dx != other.dx || base.dy != other.dy ||
                !WholeCells(other.west - base.west, base.dx) ||
                !WholeCells(other.North() - base.North(), base.dy);
  return a;
}

Grid AlignedCells(const Grid& other, const GridAlignment& alignment) {
  Grid out(alignment.base.cols, alignment.base.rows);
  const float* from = other.Data();
  float* to = out.Data();
  for (std::size_t i = 0; i < out.CellCount(); ++i) {
    const int64_t at = alignment.OtherIndex(i);
    to[i] = at < 0 ? std::numeric_limits<float>::quiet_NaN() : from[at];
  }
  return out;
}

void RequireComparableCrs(const NamedCrs& base, const std::string& baseName, const NamedCrs& other,
                          const std::string& otherName) {
  if (!base.crs || !other.crs || base.crs->SameAs(*other.crs)) return;
  throw LoadError("run " + otherName + " (" + other.file + ") is in " + other.crs->Name() +
                  ", but run " + baseName + " (" + base.file + ") is in " + base.crs->Name() +
                  "; runs are compared only in one coordinate system");
}

std::string AlignmentNote(const GridAlignment& alignment, const GridGeometry& other,
                          const std::string& baseName, const std::string& otherName) {
  if (!alignment.resampled) return "";
  return "run " + otherName + "'s cells of " + ExactNumber(other.dx) + " x " +
         ExactNumber(other.dy) + " are resampled onto run " + baseName + "'s grid of " +
         ExactNumber(alignment.base.dx) + " x " + ExactNumber(alignment.base.dy) +
         " (each cell takes the value at its centre)";
}

}  // namespace qm
