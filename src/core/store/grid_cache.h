// The cache folder: an exact binary copy of each parsed grid, with what was
// learnt of it while reading, so that an unchanged file is never parsed
// twice. Viewers may share the folder: each copy is written under a name of
// its own and renamed into place, so a reader sees a whole copy or none.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "core/raster/grid.h"
#include "core/raster/grid_file.h"
#include "core/raster/value_range.h"
#include "core/render/colouring_check.h"
#include "core/store/file_identity.h"

namespace qm {

// One frame of one file as it was when read. A copy is used only for exactly
// this key: any change to the file's size, time or inode misses.
struct CacheKey {
  std::string Path;         // absolute
  uint32_t FrameIndex = 0;  // within the file
  FileIdentity File;
};

// What a copy holds beside the cells.
struct CachedFacts {
  GridHeader Header;
  ValueRange Range;
  WetExtent Wet;
};

class GridCache {
 public:
  // $XDG_CACHE_HOME/quillmere, else ~/.cache/quillmere; none without either.
  static std::optional<std::string> DefaultFolder();

  // Without a folder, or when it cannot be made, nothing is cached. A cap of
  // 0 takes a quarter of the folder's file system, within 1 to 64 GiB.
  explicit GridCache(std::optional<std::string> folder, uint64_t capBytes = 0);

  bool Enabled() const { return folder_.has_value(); }
  const std::optional<std::string>& Folder() const { return folder_; }

  // The facts of a whole, matching copy, or none. A copy found counts as used.
  std::optional<CachedFacts> Find(const CacheKey& key) const;
  // The copy's cells mapped read only, or none when it has gone or no longer matches.
  std::optional<Grid> Map(const CacheKey& key) const;
  // Reads cells [first, first + count) of the copy into `out`; false when
  // the copy has gone or no longer matches.
  bool ReadCells(const CacheKey& key, std::size_t first, std::size_t count, float* out) const;
  // Writes a copy; false when it cannot (a full or read-only disk), which
  // then stops further writes. Safe from several threads.
  bool Put(const CacheKey& key, const CachedFacts& facts, const Grid& grid);
  // Removes the least recently used copies until the folder is within its cap.
  void Trim();

 private:
  class OpenCopy;
  std::string PathOf(const CacheKey& key) const;

  std::optional<std::string> folder_;
  uint64_t cap_ = 0;
  std::atomic<bool> writable_{true};
  std::atomic<uint64_t> written_{0};  // since the last trim
  std::atomic<uint64_t> held_{0};     // in the folder at the last trim
  std::atomic<bool> counted_{false};  // held_ is known
  std::mutex trimming_;
};

}  // namespace qm
