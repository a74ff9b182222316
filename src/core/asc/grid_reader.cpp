#include "core/asc/grid_reader.h"

#include <cstdint>
#include <new>

#include "core/asc/grid_cells.h"
#include "core/asc/grid_header_parser.h"
#include "core/asc/grid_input.h"
#include "core/asc/grid_read_tuning.h"
#include "core/asc/open_grid_input.h"
#include "core/platform/platform.h"
#include "core/raster/no_data.h"
#include "core/text/memory_size.h"

namespace qm {

namespace {

uint64_t CellCount(const GridHeader& h) {
  return static_cast<uint64_t>(h.Cols) * static_cast<uint64_t>(h.Rows);
}

std::string CellsText(const GridHeader& h) {
  return std::to_string(h.Cols) + " x " + std::to_string(h.Rows) + " cells";
}

// Refuses a grid bigger than the machine's memory before anything is allocated.
void CheckMemory(const std::string& name, const GridHeader& h) {
  const uint64_t cells = CellCount(h);
  const uint64_t bytes = cells * sizeof(float);  // at most (2^32 - 2)^2: no overflow
  const uint64_t memory = PhysicalMemory();
  if (cells > SIZE_MAX / sizeof(float) || bytes > memory)
    throw GridError(name + ": a grid of " + CellsText(h) + " needs " + FormatBytes(bytes) +
                    ", more than this machine's memory (" + FormatBytes(memory) + ")");
}

Grid Allocate(const std::string& name, const GridHeader& h) {
  try {
    return Grid(h.Cols, h.Rows);
  } catch (const std::bad_alloc&) {
    throw GridError(name + ": not enough memory for a grid of " + CellsText(h) + " (" +
                    FormatBytes(CellCount(h) * sizeof(float)) + ")");
  }
}

ParsedHeader HeaderOf(const GridInput& in, const std::string& name, const PreparedFrame* prepared) {
  if (prepared != nullptr && prepared->identity && prepared->identity == in.PlainFile())
    return ParsedHeader{prepared->header, prepared->dataOffset};
  return ParseGridHeader(in, name);
}

GridFile ReadFrom(const GridInput& in, const std::string& name, const ReadOptions& options,
                  const ReadTuning& tuning, const PreparedFrame* prepared = nullptr) {
  const ParsedHeader parsed = HeaderOf(in, name, prepared);
  const GridHeader& h = parsed.header;
  CheckMemory(name, h);
  const uint64_t cells = CellCount(h);
  const uint64_t room = in.Size() > parsed.dataOffset ? in.Size() - parsed.dataOffset : 0;
  if (cells > 0 && room < 2 * cells - 1) {
    // Every value but the last needs a separator, so these cannot all be
    // there: find the first fault without allocating the grid.
    const ReadOptions quiet{options.pool, nullptr, options.cancel};
    ReadCells({in, name, quiet, tuning}, parsed.dataOffset, nullptr, cells);
  }
  GridFile file{h, Allocate(name, h)};
  AddProgress(options.bytesDone, parsed.dataOffset);
  if (!options.wetThreshold) {
    ReadCells({in, name, options, tuning}, parsed.dataOffset, file.grid.Data(), cells);
    return file;
  }
  const ExtremesRule rule{NoDataCell(h), *options.wetThreshold};
  CellExtremes extremes;
  ReadCells({in, name, options, tuning, &rule}, parsed.dataOffset, file.grid.Data(), cells,
            &extremes);
  file.extremes = extremes;
  return file;
}

GridFile ReadFile(const std::string& path, const ReadOptions& options,
                  const PreparedFrame* prepared) {
  const CancelScope scope(options.cancel);
  const std::string name = DisplayName(path);
  const std::unique_ptr<GridInput> in = OpenGridInput(path, name);
  if (!in->Sequential()) return ReadFrom(*in, name, options, ReadTuning{}, prepared);
  ReadOptions alone = options;
  alone.pool = nullptr;
  return ReadFrom(*in, name, alone, ReadTuning{}, prepared);
}

}  // namespace

GridFile ReadGrid(const std::string& path, const ReadOptions& options) {
  return ReadFile(path, options, nullptr);
}

GridFile ReadPreparedGrid(const PreparedFrame& frame, const ReadOptions& options) {
  return ReadFile(frame.path, options, &frame);
}

GridFile ReadGridBuffer(std::string_view name, std::string_view bytes, const ReadOptions& options) {
  return ReadGridBuffer(name, bytes, options, ReadTuning{});
}

GridFile ReadGridBuffer(std::string_view name, std::string_view bytes, const ReadOptions& options,
                        const ReadTuning& tuning) {
  BufferInput in(bytes);
  return ReadFrom(in, DisplayName(name), options, tuning);
}

GridHeader ReadGridHeader(const std::string& path) {
  const std::string name = DisplayName(path);
  return ParseGridHeader(*OpenGridInput(path, name), name).header;
}

PreparedFrame PrepareGrid(const FrameRef& frame) {
  const std::string name = DisplayName(frame.path);
  const std::unique_ptr<GridInput> in = OpenGridInput(frame.path, name);
  const ParsedHeader parsed = ParseGridHeader(*in, name);
  return PreparedFrame{{frame}, parsed.header, in->Size(), in->PlainFile(), parsed.dataOffset};
}

uint64_t GridFileSize(const std::string& path) {
  return OpenGridInput(path, DisplayName(path))->Size();
}

}  // namespace qm
