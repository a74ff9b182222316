// Reading the files of a frame sequence: headers first, for the size check and
// the memory estimate, then every file across the pool.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/raster/grid.h"
#include "core/asc/grid_reader.h"
#include "core/sequence/load_command.h"
#include "core/raster/value_range.h"

namespace qm {

class ThreadPool;

// The size every frame must have, and what set it, for messages.
struct FrameSize {
  int32_t Cols = 0;
  int32_t Rows = 0;
  std::string Source;  // "a.asc", "the open frames"
};

struct HeaderCheck {
  FrameSize size;
  std::vector<GridHeader> headers;  // the files that passed, in order
  std::vector<uint64_t> fileBytes;
  // The error of the file after those, if one failed. The files before it are
  // read first: an error in their cells comes first, as in a one-thread run.
  std::exception_ptr firstError;
};

// What the files that passed will take: a grid and an image of four bytes a
// cell for each, and the work units of reading and colouring them.
uint64_t FrameBytes(const HeaderCheck& check);
uint64_t WorkUnits(const HeaderCheck& check);

// Headers of `paths` in order, up to the first file that cannot be read or
// whose size differs from `expected` (from the first file when none is given).
HeaderCheck CheckHeaders(const std::vector<std::string>& paths,
                         const std::optional<FrameSize>& expected);

struct FrameFiles {
  std::vector<Grid> grids;
  std::vector<std::optional<float>> noData;  // each file's no-data cell value
  ValueRange range;  // one H range over every grid
  GridHeader last;   // the last file's header: the georeference
};

// How many files may be read at once so that the text the reader holds of
// them stays within `budget` bytes; at least one. A big file is read a few
// blocks at a time and split across the pool, so few files at once still keep
// the cores busy.
std::size_t FilesAtOnce(const std::vector<uint64_t>& fileBytes, uint64_t budget,
                        const ThreadPool* pool);

// Reads every file, all of `size`, at most `atOnce` at a time, and takes one
// range over them. Throws LoadError for the lowest-numbered file that fails,
// or ReadCancelled.
FrameFiles ReadFrameFiles(std::span<const std::string> paths, const FrameSize& size,
                          std::size_t atOnce, ThreadPool* pool, LoadProgress* progress);

}  // namespace qm
