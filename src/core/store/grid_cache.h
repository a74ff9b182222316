// The cache folder: an exact binary copy of each parsed grid, with what was
// learnt of it while reading, so that an unchanged file is never parsed
// twice. Viewers may share the folder: each copy is written under a name of
// its own and renamed into place, so a reader sees a whole copy or none.
// Only a folder of the user's own is used, and only copies whose checksums
// hold: a damaged copy is dropped, and its frame read from its file.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "core/platform/platform.h"
#include "core/raster/grid.h"
#include "core/raster/grid_file.h"
#include "core/raster/value_range.h"
#include "core/render/colouring_check.h"
#include "core/store/cache_key.h"

namespace qm {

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

  // Without a folder, or when it cannot be made or is not the user's alone
  // (Refusal says why), nothing is cached. A cap of 0 takes a quarter of the
  // folder's file system, within 1 to 64 GiB.
  explicit GridCache(std::optional<std::string> folder, uint64_t capBytes = 0);
  ~GridCache();

  bool Enabled() const { return folder_ != nullptr; }
  // Why a folder given is not used, in a sentence; empty when it is.
  const std::string& Refusal() const { return refusal_; }

  // The facts of a whole, matching copy, or none. A copy found counts as used.
  std::optional<CachedFacts> Find(const CacheKey& key) const;
  // The copy's cells mapped read only, or none when it has gone or no longer matches.
  std::optional<Grid> Map(const CacheKey& key) const;
  // Reads cells [first, first + count) of the copy into `out`; false when
  // the copy has gone or no longer matches.
  bool ReadCells(const CacheKey& key, std::size_t first, std::size_t count, float* out) const;
  // Writes a copy; false when it cannot (a full or read-only disk, which
  // then stops further writes) or when it would leave the disk nearly full.
  // Safe from several threads.
  bool Put(const CacheKey& key, const CachedFacts& facts, const Grid& grid);
  // Removes the least recently used copies until the folder is within its
  // cap and, beyond that, until `wanted` bytes more are free on its disk.
  void Trim(uint64_t wanted = 0);

 private:
  class OpenCopy;
  // Whether the cells of `copy` hold their checksum, counted once a process.
  bool CellsHold(const OpenCopy& copy, const char* cells) const;
  void Drop(const OpenCopy& copy) const;
  // Whether a copy of `bytes` leaves the disk the free space it keeps.
  bool RoomFor(uint64_t bytes);

  std::unique_ptr<PrivateFolder> folder_;
  std::string refusal_;
  uint64_t cap_ = 0;
  std::atomic<bool> writable_{true};
  std::atomic<uint64_t> written_{0};  // since the last trim
  std::atomic<uint64_t> held_{0};     // in the folder at the last trim
  std::atomic<bool> counted_{false};  // held_ is known
  std::mutex trimming_;
  // Copies whose cells were found whole, by their file's identity.
  mutable std::mutex verifying_;
  mutable std::set<FileIdentity> verified_;
};

}  // namespace qm
