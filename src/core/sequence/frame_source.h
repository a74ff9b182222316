// Where each frame of a sequence comes from: a whole text grid read by our
// own reader, or one band (a time step, a layer) of a raster read through
// GDAL. One file can hold many frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/raster/grid_file.h"

namespace qm {

struct FrameRef {
  std::string path;    // the file
  std::string source;  // what GDAL opens; "" for our own reader
  int32_t band = 0;    // 1-based, in `source`; 0 for our own reader
  int32_t index = 0;   // the frame's place in its file, from 0
  std::string label;   // "" for a file of one frame, else "band 3", "2 h 30 min"...
  std::string crsWkt;  // the coordinate system GDAL reports, "" for none or our reader
  GridHeader header;   // GDAL's, when the file was looked at; unused for our reader
};

// True when our own reader takes the file: a text grid (by its name: .asc,
// .txt, .wd, or by its first keyword) or a gzip file. Files that cannot be
// opened go to our reader too, which says why.
bool OwnReaderTakes(const std::string& path);

// The frames of one file, in the file's order. `variable` picks one of a
// NetCDF file's variables ("" when the file holds only one). Throws GridError
// naming the file.
std::vector<FrameRef> FramesOf(const std::string& path, const std::string& variable);

// The one grid of a terrain file; a file of several frames is refused.
FrameRef TerrainSource(const std::string& path);

// The variables of `path` when it holds several, else none.
std::vector<std::string> VariablesOf(const std::string& path);

GridHeader ReadFrameHeader(const FrameRef& frame);
// What reading the frame goes through, in bytes, for progress: the text for
// our reader, the cells for GDAL.
uint64_t FrameInputBytes(const FrameRef& frame, const GridHeader& header);
GridFile ReadFrameGrid(const FrameRef& frame, const ReadOptions& options);

// The frame as messages name it: "h-0003.asc", "flood.nc (2 h 30 min)".
std::string FrameName(const FrameRef& frame);

}  // namespace qm
