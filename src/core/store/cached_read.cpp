#include "core/store/cached_read.h"

#include <optional>

#include "core/platform/remote_path.h"
#include "core/raster/value_range.h"

namespace qm {

namespace {

// Apart from a frame's copy of the same file: the facts a frame's copy holds
// beside its cells are not worked out here.
CacheKey WholeFileKey(const std::string& path, const FileIdentity& file) {
  return CacheKey{AbsoluteLocation(path) + "\nwhole grid", 0, file};
}

}  // namespace

GridFile ReadThroughCache(const GridSource& source, const std::string& path, GridCache* cache,
                          const ReadOptions& options) {
  const std::optional<FileIdentity> before = IdentityOf(path);
  const bool settled = cache && cache->Enabled() && before && IsSettled(*before);
  if (settled) {
    const CacheKey key = WholeFileKey(path, *before);
    if (const std::optional<CachedFacts> facts = cache->Find(key)) {
      if (std::optional<Grid> mapped = cache->Map(key)) {
        AddProgress(options.bytesDone, source.InputBytes(path));
        return GridFile{facts->Header, std::move(*mapped)};
      }
    }
  }
  GridFile file = source.Read(path, options);
  // A file that changed while it was read is not what its identity says.
  if (settled && IdentityOf(path) == before) {
    CachedFacts facts;
    facts.Header = file.header;
    ScanGridRange(file.grid, file.header, facts.Range, options.pool);
    cache->Put(WholeFileKey(path, *before), facts, file.grid);
  }
  return file;
}

}  // namespace qm
