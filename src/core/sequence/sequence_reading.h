// Reading the files of a frame sequence: headers first, for the size check and
// the memory estimate, then every file across the pool.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/raster/grid.h"
#include "core/raster/grid_source.h"
#include "core/raster/value_range.h"
#include "core/sequence/frame_source.h"
#include "core/sequence/load_command.h"
#include "core/store/frame_store.h"
#include "core/store/grid_cache.h"

namespace qm {

class ThreadPool;

// The size every frame must have, and what set it, for messages.
struct FrameSize {
  int32_t Cols = 0;
  int32_t Rows = 0;
  std::string Source;  // "a.asc", "the open frames"
};

// Throws LoadError naming the file `name` when cols x rows is not `size`.
void RequireSize(const std::string& name, int32_t cols, int32_t rows, const FrameSize& size);

struct HeaderCheck {
  FrameSize size;
  std::vector<GridHeader> headers;      // the files that passed, in order
  std::vector<PreparedFrame> prepared;  // the same frames, for reading them
  std::vector<uint64_t> fileBytes;
  std::vector<uint64_t> heldBytes;  // of each file's input while it is read
  // The error of the file after those, if one failed. The files before it are
  // read first: an error in their cells comes first, as in a one-thread run.
  std::exception_ptr firstError;
};

// What the files that passed will take: a grid of four bytes a cell for
// each, the largest of them alone, and the work units of reading them and
// checking their colouring.
uint64_t FrameBytes(const HeaderCheck& check);
uint64_t LargestFrameBytes(const HeaderCheck& check);
uint64_t WorkUnits(const HeaderCheck& check);

// Headers of the frames in order, up to the first file that cannot be read or
// whose size differs from `expected` (from the first file when none is given).
// A set `cancel` stops a reader's long count (a compressed file's text).
HeaderCheck CheckHeaders(const std::vector<FrameRef>& frames,
                         const std::optional<FrameSize>& expected, const GridSources& sources,
                         ThreadPool* pool, const std::atomic<bool>* cancel = nullptr);

struct FrameFiles {
  std::unique_ptr<FrameStore> store;
  ValueRange range;  // one H range over every grid
  GridHeader last;   // the last file's header: the georeference
};

// Where the frames go, and what may spare reading a file again.
struct FrameSources {
  const GridSources* files = nullptr;
  std::shared_ptr<GridCache> cache;      // or none
  uint64_t budget = 0;                   // of the load's reads, copies and cells kept
  uint64_t storeBudget = 0;              // of the new store; 0: `budget`
  uint64_t keepBytes = 0;                // cells kept in memory as they are read
  const FrameStore* previous = nullptr;  // frames whose unchanged files need no reading
  float wetThreshold = 0.0f;
  std::span<const PreparedFrame> prepared;  // the frames checked, or none
  std::span<const uint64_t> inputBytes;     // the input each frame's read holds
};

// How many files may be read at once so that the input their reads hold
// (`heldBytes`, one a file) stays within `budget` bytes; at least one. A big
// file is read a few blocks at a time and split across the pool, so few files
// at once still keep the cores busy.
std::size_t FilesAtOnce(const std::vector<uint64_t>& heldBytes, uint64_t budget);

struct ReadPlan {
  std::size_t atOnce = 1;  // files read at once
  uint64_t keepBytes = 0;  // of cells kept as they are read
};
// Files read at once within a quarter of `budget` (each read holds a frame's
// cells and its input), and the rest of the budget, less the `held` cells of
// the frames open now, for the cells kept: the reads, the grids waiting for
// their copies and the grids kept then stay within the budget together.
ReadPlan PlanReads(const HeaderCheck& check, uint64_t budget, uint64_t held);

// Reads every file, all of `size`, at most `atOnce` at a time, into a new
// store, and takes one range over them. A file unchanged since `previous`
// read it, or since its copy was cached, is not read again. Throws LoadError
// for the lowest-numbered file that fails, or ReadCancelled.
FrameFiles ReadFrameFiles(std::span<const FrameRef> paths, const FrameSize& size,
                          std::size_t atOnce, const FrameSources& sources, ThreadPool* pool,
                          LoadProgress* progress);

}  // namespace qm
