#include "core/flood/map_grid_file.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

#include "core/platform/platform.h"
#include "core/text/exact_number.h"

namespace qm {
namespace {

// Cells that are not square keep their height as dx and dy.
std::string CellSizeText(const GridHeader& g) {
  if (CellHeightOf(g) == g.CellSize) return "cellsize " + ExactNumber(g.CellSize);
  return "dx " + ExactNumber(g.CellSize) + "\ndy " + ExactNumber(g.CellHeight);
}

std::string HeaderText(const Grid& grid, const GridHeader& g) {
  return "ncols " + std::to_string(grid.Cols()) + "\nnrows " + std::to_string(grid.Rows()) +
         "\nxllcorner " + ExactNumber(g.XllCorner) + "\nyllcorner " + ExactNumber(g.YllCorner) +
         "\n" + CellSizeText(g) + "\nNODATA_value " + std::to_string(kMapFileNoData) + "\n";
}

std::string RowText(const Grid& grid, int32_t row) {
  std::string line;
  const std::string none = std::to_string(kMapFileNoData);
  for (int32_t col = 0; col < grid.Cols(); ++col) {
    if (col > 0) line += ' ';
    const float v = grid.At(row, col);
    line += std::isnan(v) ? none : ExactNumber(v);
  }
  return line + '\n';
}

[[noreturn]] void Fail(const std::string& path, int error) {
  throw GridError(DisplayName(path) + ": cannot write the grid: " + std::strerror(error));
}

// The file at `path` appears whole or not at all, and a link there is
// replaced, never written through.
void WriteWhole(const std::string& path, const std::function<int(WholeFile&)>& write) {
  WholeFile file(path);
  int error = file.Open();
  if (error == 0) error = write(file);
  if (error == 0) error = file.Commit();
  if (error != 0) Fail(path, error);
}

}  // namespace

void WriteMapGrid(const std::string& path, const Grid& grid, const GridHeader& georef) {
  WriteWhole(path, [&](WholeFile& file) {
    const std::string head = HeaderText(grid, georef);
    int error = file.Write(head.data(), head.size());
    for (int32_t row = 0; error == 0 && row < grid.Rows(); ++row) {
      const std::string line = RowText(grid, row);
      error = file.Write(line.data(), line.size());
    }
    return error;
  });
}

void WriteMapPrj(const std::string& gridPath, const std::string& wkt) {
  const std::string path = std::filesystem::path(gridPath).replace_extension(".prj").string();
  WriteWhole(path, [&](WholeFile& file) {
    const std::string text = wkt + '\n';
    return file.Write(text.data(), text.size());
  });
}

}  // namespace qm
