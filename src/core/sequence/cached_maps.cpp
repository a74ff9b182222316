#include "core/sequence/cached_maps.h"

#include <bit>
#include <optional>
#include <string>

#include "core/sequence/store_frames.h"

namespace qm {

namespace {

// Names exactly these frames (each file's path and identity, in order) and
// the wet rule; none when a frame's identity cannot be trusted.
std::optional<CacheKey> MapsKey(const FrameStore& store, float wetThreshold) {
  std::string text;
  for (std::size_t k = 0; k < store.Count(); ++k) {
    const StoredFrame& f = store.Info(k);
    if (!f.Settled) return std::nullopt;
    text += KeyText(f.Key) + '\n';
  }
  // No head holds this text, only its digest.
  return CacheKey{
      "flood maps " + KeyDigest(text, 2), 0,
      FileIdentity{.size = store.Count(), .modifiedNs = std::bit_cast<uint32_t>(wetThreshold)}};
}

Grid* MapOf(FloodMaps& maps, uint32_t i) {
  return i == 0 ? &maps.maxDepth : i == 1 ? &maps.arrival : &maps.duration;
}

}  // namespace

FloodMaps MapsThroughCache(FrameStore& store, const std::shared_ptr<GridCache>& cache,
                           const GridHeader& georef, float wetThreshold, ThreadPool* pool) {
  std::optional<CacheKey> key;
  if (cache && store.Count() > 0) key = MapsKey(store, wetThreshold);
  if (key) {
    FloodMaps maps;
    maps.frameCount = static_cast<int32_t>(store.Count());
    bool whole = true;
    for (uint32_t i = 0; i < 3 && whole; ++i) {
      key->FrameIndex = i;
      const std::optional<CachedFacts> facts = cache->Find(*key);
      std::optional<Grid> grid = facts ? cache->Map(*key) : std::nullopt;
      whole = grid && grid->Cols() == georef.Cols && grid->Rows() == georef.Rows;
      if (whole) {
        *MapOf(maps, i) = std::move(*grid);
        maps.georef = facts->Header;
      }
    }
    if (whole) return maps;
  }
  FloodMaps maps = ComputeFloodMaps(StoreFrames(&store), georef, wetThreshold, pool);
  for (uint32_t i = 0; key && i < 3; ++i) {
    key->FrameIndex = i;
    cache->Put(*key, CachedFacts{maps.georef, ValueRange{}, WetExtent{}}, *MapOf(maps, i));
  }
  return maps;
}

}  // namespace qm
