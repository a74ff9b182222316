#include "core/gdal/gdal_reader.h"

#include <gdal.h>

#include <algorithm>
#include <cstddef>

#include "core/gdal/gdal_layout.h"
#include "core/gdal/open_datasets.h"

namespace qm {

namespace {

constexpr int kStripRows = 256;

void FlipRows(Grid& grid) {
  const auto cols = static_cast<std::size_t>(grid.Cols());
  float* cells = grid.Data();
  for (int32_t top = 0, bottom = grid.Rows() - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(cells + static_cast<std::size_t>(top) * cols,
                     cells + static_cast<std::size_t>(top + 1) * cols,
                     cells + static_cast<std::size_t>(bottom) * cols);
}

// The band's cells into `file`'s grid, in strips, so that a stop asked for
// is seen and progress moves.
void ReadBand(GDALRasterBandH band, GridFile& file, const std::string& name,
              const ReadOptions& options) {
  const GdalQuiet quiet;
  const int cols = file.header.Cols;
  for (int row = 0; row < file.header.Rows; row += kStripRows) {
    if (options.cancel != nullptr && options.cancel->load()) throw ReadCancelled();
    const int rows = std::min(kStripRows, file.header.Rows - row);
    float* dest = file.grid.Data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(cols);
    if (GDALRasterIO(band, GF_Read, 0, row, cols, rows, dest, cols, rows, GDT_Float32, 0, 0) !=
        CE_None)
      throw GridError(name + ": cannot read rows " + std::to_string(row + 1) + " to " +
                      std::to_string(row + rows) + " of " + std::to_string(file.header.Rows) +
                      ": " + GdalQuiet::LastError());
    if (options.bytesDone != nullptr)
      options.bytesDone->fetch_add(
          static_cast<uint64_t>(rows) * static_cast<uint64_t>(cols) * sizeof(float),
          std::memory_order_relaxed);
  }
}

}  // namespace

GridFile ReadGdalFrame(const std::string& source, const std::string& path, int band,
                       const ReadOptions& options) {
  const std::string name = DisplayName(path);
  GridFile file;
  bool flip = false;
  {
    const DatasetLease dataset = BorrowDataset(source, path, name);
    if (band < 1 || band > dataset->BandCount())
      throw GridError(name + ": has no band " + std::to_string(band) + " (it has " +
                      std::to_string(dataset->BandCount()) + ")");
    file.header = GdalHeader(*dataset, band, name, flip);
    file.grid = Grid(file.header.Cols, file.header.Rows);
    ReadBand(GDALGetRasterBand(dataset->Handle(), band), file, name, options);
  }  // the dataset is free for the file's next frame while this one is ranged
  if (flip) FlipRows(file.grid);
  return file;
}

}  // namespace qm
