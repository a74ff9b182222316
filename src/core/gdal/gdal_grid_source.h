// Rasters GDAL opens (GeoTIFF, ENVI, Erdas, NetCDF...) as a grid source:
// every band, or every time step of a NetCDF variable, is a frame.
#pragma once

#include "core/raster/grid_source.h"

namespace qm {

class GdalGridSource : public GridSource {
 public:
  GridHeader ReadHeader(const std::string& path) const override;
  GridFile Read(const std::string& path, const ReadOptions& options) const override;
  uint64_t InputBytes(const std::string& path) const override;
  uint64_t HeldWhileReading(uint64_t inputBytes, std::size_t threads) const override;

  std::vector<FrameRef> FramesIn(const std::string& path,
                                 const std::string& variable) const override;
  std::vector<std::string> Variables(const std::string& path) const override;
  std::string StandardName(const std::string& path, const std::string& variable) const override;
  GridHeader ReadFrameHeader(const std::string& path, const FrameKey& key) const override;
  GridFile ReadFrame(const std::string& path, const FrameKey& key,
                     const ReadOptions& options) const override;
  std::string CrsWkt(const std::string& path) const override;
  void KeepFilesOpen(bool keep) const override;
};

}  // namespace qm
