// What reading a grid file gives and takes, whatever the file's format.
#pragma once

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/raster/grid.h"

namespace qm {

class ThreadPool;

// The six header values of one file. NODATA is optional and kept exactly.
struct GridHeader {
  int32_t Cols = 0;
  int32_t Rows = 0;
  float XllCorner = 0.0f;
  float YllCorner = 0.0f;
  float CellSize = 0.0f;
  bool HasNoData = false;
  double NoData = 0.0;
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

struct ReadOptions {
  ThreadPool* pool = nullptr;                  // chunks of a big file in parallel; null: one thread
  std::atomic<uint64_t>* bytesDone = nullptr;  // progress: input bytes consumed so far
  const std::atomic<bool>* cancel = nullptr;
};

// Adds `units` of work done to a progress count, if there is one.
inline void AddProgress(std::atomic<uint64_t>* done, uint64_t units) {
  if (done != nullptr) done->fetch_add(units, std::memory_order_relaxed);
}

struct GridFile {
  GridHeader header;
  Grid grid;
};

// The name used in messages: the file name without its folder.
std::string DisplayName(std::string_view path);

}  // namespace qm
