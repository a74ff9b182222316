// Writes cache copies on threads of its own while the pool goes on parsing
// the next files: copying a grid into the page cache then costs the reading
// no time of its own. Copies wait in a queue bounded in bytes; a writer past
// the bound waits for room. Each copy is whole or absent, as GridCache::Put
// makes it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/store/grid_cache.h"
#include "core/work/memory_room.h"

namespace qm {

class CopyWriter {
 public:
  // `threads` writers, at most `queuedBytes` of grids waiting (one always may).
  // Bytes a copy counts in `room` are given back there once it is written.
  CopyWriter(std::shared_ptr<GridCache> cache, unsigned threads, uint64_t queuedBytes,
             MemoryRoom* room = nullptr);
  ~CopyWriter();  // waits for every copy
  CopyWriter(const CopyWriter&) = delete;
  CopyWriter& operator=(const CopyWriter&) = delete;

  // Queues a copy of `grid`; `*written` tells, once Finish returns, whether it
  // was made. Nothing else may touch `*written` before that. `counted`: bytes
  // of the room given back when the writer lets go of the grid.
  void Put(CacheKey key, CachedFacts facts, std::shared_ptr<const Grid> grid, bool* written,
           uint64_t counted = 0);
  // Waits until every queued copy is written or has failed.
  void Finish();

 private:
  struct Copy {
    CacheKey key;
    CachedFacts facts;
    std::shared_ptr<const Grid> grid;
    bool* written = nullptr;
    uint64_t counted = 0;
  };
  void Work();

  std::shared_ptr<GridCache> cache_;
  const unsigned threads_;
  const uint64_t queuedBytes_;
  MemoryRoom* const room_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Copy> queue_;
  uint64_t waitingBytes_ = 0;  // of the grids queued or being written
  std::size_t busy_ = 0;       // copies queued or being written
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace qm
