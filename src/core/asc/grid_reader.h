// Reading Esri ASCII grid files, plain or gzip-compressed, into a header and a grid.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/raster/frame_ref.h"
#include "core/raster/grid_file.h"

namespace qm {

GridFile ReadGrid(const std::string& path, const ReadOptions& options = {});
// The same rules on bytes already in memory; `name` stands for the file in messages.
GridFile ReadGridBuffer(std::string_view name, std::string_view bytes,
                        const ReadOptions& options = {});
// Only the header, for estimating memory before anything is allocated.
GridHeader ReadGridHeader(const std::string& path);
// The header, the text's size and, for a plain file, its identity and where its
// cells start, for ReadPreparedGrid.
PreparedFrame PrepareGrid(const FrameRef& frame);
// ReadGrid, taking the prepared header while the file is unchanged.
GridFile ReadPreparedGrid(const PreparedFrame& frame, const ReadOptions& options = {});
// The size of the file's text in bytes, for progress; throws GridError when it cannot be opened.
uint64_t GridFileSize(const std::string& path);

}  // namespace qm
