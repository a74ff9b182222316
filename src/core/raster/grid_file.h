// What reading a grid file gives and takes, whatever the file's format.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/platform/platform.h"
#include "core/raster/cell_extremes.h"
#include "core/raster/grid.h"

namespace qm {

class ThreadPool;

// The header values of one file. Cells may be oblong (dx and dy): CellSize is
// the width, across, and CellHeight the height, down. The georeference is
// held in double: at a northing of millions a float steps by half a metre.
// NODATA is optional and held as the cells are, a float: a cell holds no
// data when it equals it.
struct GridHeader {
  int32_t Cols = 0;
  int32_t Rows = 0;
  double XllCorner = 0.0;
  double YllCorner = 0.0;
  double CellSize = 0.0;
  bool HasNoData = false;
  float NoData = 0.0f;
  double CellHeight = 0.0;  // 0: square cells, CellSize
};

// Every read failure. The message names the file and the problem, with the
// line and the text found where there is one.
class GridError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Thrown when ReadOptions::cancel is set while reading.
class ReadCancelled : public std::runtime_error {
 public:
  ReadCancelled() : std::runtime_error("cancelled") {}
};

// While it lives, the cancel flag of the command this thread works for, for
// readers whose long work lies outside a Read: inflating a whole compressed
// file to count its text. Scopes nest; a null flag cancels nothing.
class CancelScope {
 public:
  explicit CancelScope(const std::atomic<bool>* cancel);
  ~CancelScope();
  CancelScope(const CancelScope&) = delete;
  CancelScope& operator=(const CancelScope&) = delete;
  // Throws ReadCancelled when the innermost scope's flag is set.
  static void ThrowIfCancelled();

 private:
  const std::atomic<bool>* outer_;
};

struct ReadOptions {
  ThreadPool* pool = nullptr;                  // chunks of a big file in parallel; null: one thread
  std::atomic<uint64_t>* bytesDone = nullptr;  // progress: input bytes consumed so far
  const std::atomic<bool>* cancel = nullptr;
  // When set, a reader that can gathers the cells' extremes with this wet
  // threshold as it writes them (GridFile::extremes).
  std::optional<float> wetThreshold = std::nullopt;
};

// Adds `units` of work done to a progress count, if there is one.
inline void AddProgress(std::atomic<uint64_t>* done, uint64_t units) {
  if (done != nullptr) done->fetch_add(units, std::memory_order_relaxed);
}

struct GridFile {
  GridHeader header;
  Grid grid;
  std::optional<CellExtremes> extremes = std::nullopt;  // what the reader gathered, if it did
};

inline double CellHeightOf(const GridHeader& h) {
  return h.CellHeight != 0 ? h.CellHeight : h.CellSize;
}

// The name used in messages: the file name without its folder; a remote
// file's address.
std::string DisplayName(std::string_view path);
// `name` (the file's name in messages), or when another of `all` ends in the
// same file name, as many of its folders as tell them apart: "run1/h-1.asc".
std::string DistinctName(const std::string& name, std::string_view path,
                         std::span<const std::string> all);

}  // namespace qm
