#include "core/gdal/gdal_reader.h"

#include <gdal.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "core/gdal/gdal_layout.h"
#include "core/gdal/grass_nulls.h"
#include "core/gdal/open_datasets.h"
#include "core/raster/float_rounding.h"
#include "core/raster/no_data.h"
#include "core/work/thread_pool.h"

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

// GDAL's scale and offset of a band: its cells mean raw × scale + offset.
struct Unpacking {
  double scale = 1.0;
  double offset = 0.0;
  bool hasNoData = false;
  double noData = 0.0;  // raw, as GDAL gives it
  bool Needed() const { return scale != 1.0 || offset != 0.0; }
};

Unpacking UnpackingOf(GDALRasterBandH band) {
  Unpacking u;
  int has = 0;
  const double scale = GDALGetRasterScale(band, &has);
  if (has) u.scale = scale;
  const double offset = GDALGetRasterOffset(band, &has);
  if (has) u.offset = offset;
  u.noData = GDALGetRasterNoDataValue(band, &has);
  u.hasNoData = has != 0;
  return u;
}

// Raw cells to what they mean, rounded once to float. A NODATA cell keeps
// its raw value, the header's NODATA; a value that lands on it moves one
// float away, within the rounding, so that it is not taken for no data.
void Unpack(const double* raw, float* dest, std::size_t count, const Unpacking& u) {
  const float noData = RoundToFloat(u.noData);
  for (std::size_t i = 0; i < count; ++i) {
    if (u.hasNoData && raw[i] == u.noData) {
      dest[i] = noData;
      continue;
    }
    const double exact = raw[i] * u.scale + u.offset;
    float v = RoundToFloat(exact);
    if (u.hasNoData && v == noData)
      v = std::nextafter(v, exact > static_cast<double>(v) ? HUGE_VALF : -HUGE_VALF);
    dest[i] = v;
  }
}

// Rows [first, end) of the band into `file`'s grid, in strips, so that a
// stop asked for is seen and progress moves.
// Each strip's extremes are gathered into `extremes`, when given, while its
// cells are still in the cache.
void ReadRows(GDALRasterBandH band, GridFile& file, int first, int end, const std::string& name,
              const ReadOptions& options, const ExtremesRule* rule, CellExtremes* extremes) {
  const GdalQuiet quiet(name);
  const int cols = file.header.Cols;
  const Unpacking unpacking = UnpackingOf(band);
  std::vector<double> raw;
  for (int row = first; row < end; row += kStripRows) {
    if (options.cancel != nullptr && options.cancel->load()) throw ReadCancelled();
    const int rows = std::min(kStripRows, end - row);
    const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    float* dest = file.grid.Data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(cols);
    if (unpacking.Needed()) raw.resize(cells);
    void* into = unpacking.Needed() ? static_cast<void*>(raw.data()) : dest;
    const GDALDataType type = unpacking.Needed() ? GDT_Float64 : GDT_Float32;
    if (GDALRasterIO(band, GF_Read, 0, row, cols, rows, into, cols, rows, type, 0, 0) != CE_None)
      throw GridError(name + ": cannot read rows " + std::to_string(row + 1) + " to " +
                      std::to_string(row + rows) + " of " + std::to_string(file.header.Rows) +
                      ": " + GdalQuiet::LastError());
    if (unpacking.Needed()) Unpack(raw.data(), dest, cells, unpacking);
    if (extremes != nullptr) GatherExtremes(dest, cells, *rule, *extremes);
    if (options.bytesDone != nullptr)
      options.bytesDone->fetch_add(cells * sizeof(float), std::memory_order_relaxed);
  }
}

// How many parts of rows a band of a file of `bands` is read in at once.
// A file of one band is one frame of many read side by side, and is opened
// once; the bands of a file of many are read part by part, each part from a
// dataset of its own for as long as a load keeps them open.
std::size_t PartsOf(int bands, int rows, const ReadOptions& options) {
  if (bands < 2 || options.pool == nullptr || !DatasetsKeptOpen()) return 1;
  return std::clamp<std::size_t>(static_cast<std::size_t>(rows / kStripRows), 1,
                                 options.pool->Size());
}

}  // namespace

GridFile ReadGdalFrame(const std::string& source, const std::string& path, int band,
                       const ReadOptions& options) {
  const std::string name = DisplayName(path);
  GridFile file;
  bool flip = false;
  bool grass = false;
  std::optional<DatasetLease> dataset(BorrowDataset(source, path, name));
  std::size_t parts = 1;
  {
    const GdalDataset& first = **dataset;
    if (band < 1 || band > first.BandCount())
      throw GridError(name + ": has no band " + std::to_string(band) + " (it has " +
                      std::to_string(first.BandCount()) + ")");
    file.header = GdalHeader(first, band, name, flip);
    file.grid = Grid(file.header.Cols, file.header.Rows);
    GDALDriverH driver = GDALGetDatasetDriver(first.Handle());
    const std::string kind = driver != nullptr ? GDALGetDriverShortName(driver) : "";
    grass = kind == "GRASSASCIIGrid" && !file.header.HasNoData;
    // GDAL's netCDF driver takes one lock around every call into netCDF-C:
    // parts would only wait for each other, each with a dataset to open.
    if (kind != "netCDF") parts = PartsOf(first.BandCount(), file.header.Rows, options);
  }
  if (parts > 1) dataset.reset();  // each part borrows its own
  // Cells that move or change after the read are ranged by whoever asked.
  const bool gather = options.wetThreshold && !grass && !flip;
  const ExtremesRule rule{NoDataCell(file.header), options.wetThreshold.value_or(0.0f)};
  std::vector<CellExtremes> extremes(gather ? parts : 0);
  const auto readPart = [&](std::size_t part) {
    const int rows = file.header.Rows;
    const int first = static_cast<int>(static_cast<std::size_t>(rows) * part / parts);
    const int end = static_cast<int>(static_cast<std::size_t>(rows) * (part + 1) / parts);
    // The same part of every band from the same dataset: its block cache
    // holds the other bands of the rows it read.
    const std::optional<DatasetLease> own =
        dataset ? std::nullopt
                : std::optional<DatasetLease>(BorrowDataset(source, path, name, part + 1));
    const GdalDataset& from = dataset ? **dataset : **own;
    ReadRows(GDALGetRasterBand(from.Handle(), band), file, first, end, name, options, &rule,
             gather ? &extremes[part] : nullptr);
  };
  if (parts > 1)
    options.pool->ParallelFor(parts, readPart);
  else
    readPart(0);
  dataset.reset();  // free for the file's next frame while this one is ranged
  if (gather) {
    file.extremes.emplace();
    for (const CellExtremes& e : extremes) MergeExtremes(*file.extremes, e);
  }
  if (grass) MarkGrassNulls(path, file.grid);
  if (flip) FlipRows(file.grid);
  return file;
}

}  // namespace qm
