// The one way the rest of the core reaches grid files: a source reads one
// format, and a set of sources picks the one for each path. A new format is a
// new source; nothing that reads through them changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/raster/grid_file.h"

namespace qm {

class GridSource {
 public:
  virtual ~GridSource() = default;

  // Only the header, for the size check and the memory estimate before any
  // cell is allocated. Throws GridError.
  virtual GridHeader ReadHeader(const std::string& path) const = 0;
  // The header and every cell. ReadOptions::bytesDone counts up to
  // InputBytes(path). Throws GridError or ReadCancelled.
  virtual GridFile Read(const std::string& path, const ReadOptions& options) const = 0;
  // The units Read reports its progress in (for a text file, its size in
  // bytes). Throws GridError when the file cannot be opened.
  virtual uint64_t InputBytes(const std::string& path) const = 0;
  // The most of a file of `inputBytes` that one Read holds at a time besides
  // the grid, with `threads` threads: bounds how many files are read at once.
  virtual uint64_t HeldWhileReading(uint64_t inputBytes, std::size_t threads) const = 0;
  // The file's name in messages.
  virtual std::string Name(const std::string& path) const { return DisplayName(path); }
};

// Picks the source that reads a path.
class GridSources {
 public:
  virtual ~GridSources() = default;
  virtual const GridSource& For(const std::string& path) const = 0;
};

}  // namespace qm
