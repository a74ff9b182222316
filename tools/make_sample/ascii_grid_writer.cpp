/*
 * Builds the whole grid as text in memory, then writes it in one call, so the file isn't created
 * until formatting is done. A failure to open, write or close ends in an exception, and a partly
 * written file may stay behind.
 */
#include "ascii_grid_writer.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace sample {
namespace {

void AppendNumber(std::string& out, double value, int decimals) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  out.append(buf, res.ptr);
}

void AppendHeaderLine(std::string& out, const char* key, double value, int decimals) {
  out += key;
  // Pads the key to 14 columns: "ncols" gets 9 spaces, "NODATA_value" 2. A longer key would wrap
  // this unsigned count.
  out.append(14 - std::strlen(key), ' ');
  AppendNumber(out, value, decimals);
  out += '\n';
}

std::string Format(const Raster& raster, const Georeference& geo, int decimals) {
  std::string out;
  out.reserve(raster.cells.size() * static_cast<std::size_t>(decimals + 4));
  AppendHeaderLine(out, "ncols", static_cast<double>(raster.cols), 0);
  AppendHeaderLine(out, "nrows", static_cast<double>(raster.rows), 0);
  AppendHeaderLine(out, "xllcorner", geo.xllCorner, 3);
  AppendHeaderLine(out, "yllcorner", geo.yllCorner, 3);
  AppendHeaderLine(out, "cellsize", geo.cellSize, 3);
  AppendHeaderLine(out, "NODATA_value", kNoData, 0);
  for (std::size_t row = 0; row < raster.rows; ++row) {
    for (std::size_t col = 0; col < raster.cols; ++col) {
      if (col > 0) out += ' ';
      const double v = raster.At(row, col);
      // Without decimals the marker reads -9999, just as in the header.
      AppendNumber(out, v, v == kNoData ? 0 : decimals);
    }
    out += '\n';
  }
  return out;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

void WriteAsciiGrid(const std::string& path, const Raster& raster, const Georeference& geo,
                    int decimals) {
  const std::string text = Format(raster, geo, decimals);
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) throw std::runtime_error(path + ": cannot create: " + std::strerror(errno));
  const bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
  // Buffered data may fail to reach the disk only at the close, so its result counts too.
  // release() keeps the deleter from closing a second time; after a short write the deleter does
  // the closing.
  if (!written || std::fclose(file.release()) != 0) {
    throw std::runtime_error(path + ": cannot write: " + std::strerror(errno));
  }
}

}  // namespace sample
