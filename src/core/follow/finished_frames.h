// A followed folder's names, and the frames of a file a model may still be
// writing once it is complete.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/platform/platform.h"
#include "core/raster/grid_file.h"
#include "core/sequence/frame_merge.h"
#include "core/sources/file_sources.h"

namespace qm {

class ThreadPool;

// The names of the regular files in `folder` ("" for the working folder);
// none when it cannot be listed.
std::vector<std::string> FolderNames(const std::string& folder);

// Every frame a file that a model may still be writing holds once it is
// complete, read through its source in `sources` (the time steps of
// `variable` in a NetCDF). Throws GridError when it is not complete: the
// source tells it unfinished (a text grid without its closing line end), it
// changed while read (`expected` is the identity it settled at), or the
// reader refuses it. The last steps
// of a file of many whose cells are all no data (the writer has grown the
// time axis but not written them yet) are left out until they are written.
std::vector<FrameGrid> ReadFinishedFrames(const std::string& path,
                                          const std::optional<FileIdentity>& expected,
                                          const std::string& variable, ThreadPool* pool = nullptr,
                                          const GridSources& sources = FileSources());

}  // namespace qm
