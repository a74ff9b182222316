// A whole grid file (a terrain) through the cache folder: an unchanged file
// is mapped from its copy instead of being parsed again, and a settled file
// parsed gets a copy, as frames do.
#pragma once

#include <string>

#include "core/raster/grid_file.h"
#include "core/raster/grid_source.h"
#include "core/store/grid_cache.h"

namespace qm {

// `path` read by `source` as GridSource::Read reads it, or mapped from the
// copy of the same file; `cache` may be null. Throws as Read does.
GridFile ReadThroughCache(const GridSource& source, const std::string& path, GridCache* cache,
                          const ReadOptions& options);

}  // namespace qm
