#include "core/flood/map_grid_file.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/text/exact_number.h"

namespace qm {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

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

// The file at `path` appears whole or not at all: `write` fills a file beside
// it, which is then renamed into place.
void WriteWhole(const std::string& path, const std::function<bool(std::FILE*)>& write) {
  const std::string part = path + ".part";
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(part.c_str(), "wb"));
  if (!file) Fail(path, errno);
  const bool ok = write(file.get());
  const int error = errno;
  if (std::fclose(file.release()) != 0 || !ok) {
    std::remove(part.c_str());
    Fail(path, ok ? errno : error);
  }
  if (std::rename(part.c_str(), path.c_str()) != 0) {
    const int renameError = errno;
    std::remove(part.c_str());
    Fail(path, renameError);
  }
}

}  // namespace

void WriteMapGrid(const std::string& path, const Grid& grid, const GridHeader& georef) {
  WriteWhole(path, [&](std::FILE* file) {
    bool ok = std::fputs(HeaderText(grid, georef).c_str(), file) >= 0;
    for (int32_t row = 0; ok && row < grid.Rows(); ++row) {
      const std::string line = RowText(grid, row);
      ok = std::fwrite(line.data(), 1, line.size(), file) == line.size();
    }
    return ok;
  });
}

void WriteMapPrj(const std::string& gridPath, const std::string& wkt) {
  const std::string path = std::filesystem::path(gridPath).replace_extension(".prj").string();
  WriteWhole(path, [&](std::FILE* file) {
    return std::fwrite(wkt.data(), 1, wkt.size(), file) == wkt.size() &&
           std::fputc('\n', file) != EOF;
  });
}

}  // namespace qm
