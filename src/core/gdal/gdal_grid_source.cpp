#include "core/gdal/gdal_grid_source.h"

#include <algorithm>

#include "core/gdal/gdal_layout.h"
#include "core/gdal/gdal_reader.h"
#include "core/gdal/remote_files.h"
#include "core/platform/remote_path.h"

namespace qm {

namespace {

uint64_t CellBytesOf(int cols, int rows) {
  return static_cast<uint64_t>(std::max(cols, 0)) * static_cast<uint64_t>(std::max(rows, 0)) *
         sizeof(float);
}

}  // namespace

GridHeader GdalGridSource::ReadHeader(const std::string& path) const {
  return ReadFrameHeader(path, FrameKey{});
}

GridFile GdalGridSource::Read(const std::string& path, const ReadOptions& options) const {
  return ReadFrame(path, FrameKey{}, options);
}

uint64_t GdalGridSource::InputBytes(const std::string& path) const {
  // Progress counts the cells of a frame as they arrive.
  const auto dataset = OpenFirstRaster(path);
  return CellBytesOf(dataset->Cols(), dataset->Rows());
}

uint64_t GdalGridSource::HeldWhileReading(uint64_t inputBytes, std::size_t) const {
  // The strip being read: GDAL's block cache is one for the process, bounded
  // by GDAL_CACHEMAX, not one per file.
  return std::min<uint64_t>(inputBytes, 1 << 20);
}

std::vector<FrameRef> GdalGridSource::FramesIn(const std::string& path,
                                               const std::string& variable) const {
  std::vector<FrameRef> frames;
  if (variable.empty()) {
    const std::vector<std::string> bands = GdalBandStack(path);
    for (const std::string& band : bands) {
      const GdalLayout one = ReadGdalLayout(path, band);  // refuses what cannot be drawn
      // Filled in place: GCC 12 at -O3 takes the braced temporary's strings
      // for uninitialised (a false -Wmaybe-uninitialized).
      FrameRef& frame = frames.emplace_back();
      frame.path = path;
      frame.key.variable = band;
      frame.label = "band " + band.substr(4);
      if (!one.times.empty()) frame.time = one.times.front();
    }
    if (!frames.empty()) return frames;
  }
  const GdalLayout layout = ReadGdalLayout(path, variable);
  for (std::size_t i = 0; i < layout.labels.size(); ++i) {
    FrameRef& frame = frames.emplace_back();
    frame.path = path;
    frame.key.index = static_cast<int32_t>(i);
    frame.key.variable = layout.variable;
    frame.label = layout.labels[i];
    frame.time = layout.times[i];
  }
  return frames;
}

std::vector<std::string> GdalGridSource::Variables(const std::string& path) const {
  return GdalVariables(path);
}

std::string GdalGridSource::StandardName(const std::string& path,
                                         const std::string& variable) const {
  return GdalStandardName(path, variable);
}

GridHeader GdalGridSource::ReadFrameHeader(const std::string& path, const FrameKey& key) const {
  const DatasetLease dataset =
      BorrowDataset(GdalSourceOf(path, key.variable), path, DisplayName(path));
  bool flip = false;
  return GdalHeader(*dataset, std::clamp(key.index + 1, 1, std::max(dataset->BandCount(), 1)),
                    DisplayName(path), flip);
}

GridFile GdalGridSource::ReadFrame(const std::string& path, const FrameKey& key,
                                   const ReadOptions& options) const {
  if (!IsRemotePath(path))
    return ReadGdalFrame(GdalSourceOf(path, key.variable), path, key.index + 1, options);
  // Its parts come in requests of their own: a file replaced between two of
  // them would give a picture of both.
  const std::optional<FileIdentity> before = IdentityOf(path);
  if (!before) throw GridError(DisplayName(path) + ": " + WhyRemoteFileMissing(path));
  GridFile file = ReadGdalFrame(GdalSourceOf(path, key.variable), path, key.index + 1, options);
  const std::optional<FileIdentity> after = IdentityOf(path);
  if (after != before)
    throw GridError(
        DisplayName(path) + ": " +
        (after ? "changed on its server while it was read" : WhyRemoteFileMissing(path)));
  return file;
}

std::string GdalGridSource::CrsWkt(const std::string& path) const {
  return GdalCrsWkt(*OpenFirstRaster(path));
}

void GdalGridSource::KeepFilesOpen(bool keep) const {
  KeepDatasetsOpen(keep);
}

}  // namespace qm
