// The Esri ASCII reader as a grid source.
#pragma once

#include "core/raster/grid_source.h"

namespace qm {

class AsciiGridSource : public GridSource {
 public:
  GridHeader ReadHeader(const std::string& path) const override;
  GridFile Read(const std::string& path, const ReadOptions& options) const override;
  uint64_t InputBytes(const std::string& path) const override;
  PreparedFrame Prepare(const FrameRef& frame) const override;
  GridFile ReadPrepared(const PreparedFrame& frame, const ReadOptions& options) const override;
  uint64_t HeldWhileReading(uint64_t inputBytes, std::size_t threads) const override;
  uint64_t HeldWhileReadingPrepared(const PreparedFrame& frame, std::size_t threads) const override;
  // The text of the .prj beside the grid ("h-0001.prj" for "h-0001.asc" or
  // "h-0001.asc.gz"), "" when there is none.
  std::string CrsWkt(const std::string& path) const override;
  // Names only text grids have, or a first word of an Esri ASCII header or
  // gzip's mark; never a GRASS ASCII raster, whatever its name.
  bool Identify(const std::string& path, std::string_view start) const override;
  std::vector<FileFormat> Formats() const override;
  std::string Unfinished(const std::string& path) const override;
};

}  // namespace qm
