// A followed folder's names, and the frames of a file a model may still be
// writing once it is complete.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/platform/platform.h"
#include "core/raster/grid_file.h"
#include "core/sequence/frame_merge.h"

namespace qm {

class ThreadPool;

// The names of the regular files in `folder` ("" for the working folder);
// none when it cannot be listed.
std::vector<std::string> FolderNames(const std::string& folder);

// Reads a file that a model may still be writing, read only and closed at
// once. Throws GridError when it is not complete: it changed while read
// (`expected` is the identity it settled at), it does not end with a line end
// (the last number may be cut), or the reader refuses it.
GridFile ReadFinishedGrid(const std::string& path, const std::optional<FileIdentity>& expected,
                          ThreadPool* pool = nullptr);

// Every frame a file holds once it is complete: a plain text grid as
// ReadFinishedGrid reads it; any other (gzip'd text, GeoTIFF, the time steps
// of `variable` in a NetCDF) through its grid source, refused as
// ReadFinishedGrid refuses when it changed while it was read. The last steps
// of a file of many whose cells are all no data (the writer has grown the
// time axis but not written them yet) are left out until they are written.
std::vector<FrameGrid> ReadFinishedFrames(const std::string& path,
                                          const std::optional<FileIdentity>& expected,
                                          const std::string& variable, ThreadPool* pool = nullptr);

}  // namespace qm
