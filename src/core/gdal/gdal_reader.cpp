#include "core/gdal/gdal_reader.h"

#include <gdal.h>

#include <algorithm>
#include <cstddef>

#include "core/gdal/gdal_dataset.h"
#include "core/gdal/gdal_layout.h"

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

}  // namespace

GridFile ReadGdalFrame(const std::string& source, const std::string& name, int band,
                       const ReadOptions& options) {
  const GdalDataset dataset(source, name);
  if (band < 1 || band > dataset.BandCount())
    throw GridError(name + ": has no band " + std::to_string(band) + " (it has " +
                    std::to_string(dataset.BandCount()) + ")");
  bool flip = false;
  GridFile file;
  file.header = GdalHeader(dataset, band, name, flip);
  file.grid = Grid(file.header.Cols, file.header.Rows);
  GDALRasterBandH handle = GDALGetRasterBand(dataset.Handle(), band);
  const GdalQuiet quiet;
  // In strips, so that a stop asked for is seen and progress moves.
  for (int row = 0; row < file.header.Rows; row += kStripRows) {
    if (options.cancel != nullptr && options.cancel->load()) throw ReadCancelled();
    const int rows = std::min(kStripRows, file.header.Rows - row);
    float* dest = file.grid.Data() +
                  static_cast<std::size_t>(row) * static_cast<std::size_t>(file.header.Cols);
    if (GDALRasterIO(handle, GF_Read, 0, row, file.header.Cols, rows, dest, file.header.Cols, rows,
                     GDT_Float32, 0, 0) != CE_None)
      throw GridError(name + ": cannot read rows " + std::to_string(row + 1) + " to " +
                      std::to_string(row + rows) + " of " + std::to_string(file.header.Rows) +
                      ": " + GdalQuiet::LastError());
    if (options.bytesDone != nullptr)
      options.bytesDone->fetch_add(
          static_cast<uint64_t>(rows) * static_cast<uint64_t>(file.header.Cols) * sizeof(float),
          std::memory_order_relaxed);
  }
  if (flip) FlipRows(file.grid);
  return file;
}

}  // namespace qm
