// The frames of a sequence, of which only a bounded set is held in memory.
// The rest stay as copies in the cache folder, mapped when needed, or else
// in their files, read again when needed.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "core/raster/grid.h"
#include "core/raster/grid_file.h"
#include "core/raster/grid_source.h"
#include "core/raster/value_range.h"
#include "core/render/colouring_check.h"
#include "core/store/grid_cache.h"

namespace qm {

class ThreadPool;

// What the store knows of a frame without its cells.
struct StoredFrame : FrameRef {
  CacheKey Key;          // the frame's copy in the cache folder
  bool Settled = false;  // the identity can be trusted to tell a change
  GridHeader Header;
  ValueRange Range;
  WetExtent Wet;
  bool Cached = false;  // a copy is in the cache folder
};

class FrameStore {
 public:
  // `budget`: bytes of cells held at most, beyond the frames in use. Frames
  // without a copy are read again through `files`, which must outlive the store.
  FrameStore(std::shared_ptr<GridCache> cache, uint64_t budget, const GridSources& files);
  ~FrameStore();
  FrameStore(const FrameStore&) = delete;
  FrameStore& operator=(const FrameStore&) = delete;

  // Loading: frames in order, with their cells when they are to be held.
  void Add(StoredFrame frame, std::shared_ptr<const Grid> cells);

  // Frames read outside a load: one that takes frame k's place, and one
  // that joins before frame k (k == Count(): at the end).
  void Replace(std::size_t k, StoredFrame frame, std::shared_ptr<const Grid> cells);
  void Insert(std::size_t k, StoredFrame frame, std::shared_ptr<const Grid> cells);

  // A store of the same frames that shares the cells this one holds: a
  // change to either leaves the other as it is, so a run can be built from
  // another without copying its cells.
  std::unique_ptr<FrameStore> Sharing() const;
  // Holds at most `budget` bytes of cells from now on, letting go of the
  // least recently used frames beyond it.
  void SetBudget(uint64_t budget);

  std::size_t Count() const { return frames_.size(); }
  const StoredFrame& Info(std::size_t k) const { return frames_[k]; }
  uint64_t ResidentBytes() const;

  // Frame k's cells, held while the pointer lives: mapped from its copy, or
  // read from its file again. Throws GridError naming the file when the file
  // has changed since it was read, or cannot be read now.
  std::shared_ptr<const Grid> Pin(std::size_t k, ThreadPool* pool = nullptr);
  // Frame k's cells if they are held now.
  std::shared_ptr<const Grid> Held(std::size_t k) const;
  // Whether frame k is held with every page in memory: showing it then waits
  // for no disk, also when its copy's pages have left the system's cache.
  bool InMemoryNow(std::size_t k) const;
  // Makes frame k, when it is not, and the next few from k in the direction
  // of `step` resident before they are asked for, on a thread of the store's
  // own, and returns at once: copies are mapped and read into memory there;
  // frames with no copy are read from their files, as many as the budget
  // holds beside the frame shown. A later call replaces the frames wanted.
  void Prefetch(std::size_t k, int step);

  // Calls `visit` with frame k's cells [first, first + count) in pieces:
  // held cells as they are, else read from the copy a piece at a time, else
  // from the file on the calling thread. Safe from several threads, and
  // from a pool's tasks.
  void VisitCells(std::size_t k, std::size_t first, std::size_t count,
                  const std::function<void(std::span<const float>)>& visit);

  // Visits every frame's cells in order, one held at a time.
  void ForEach(const std::function<void(std::size_t, std::span<const float>)>& visit,
               ThreadPool* pool = nullptr);

 private:
  std::shared_ptr<const Grid> Load(const StoredFrame& frame, ThreadPool* pool,
                                   const std::atomic<bool>* cancel = nullptr);
  void Keep(std::size_t k, std::shared_ptr<const Grid> cells);
  // Frame k's cells if held, now the most recently used.
  std::shared_ptr<const Grid> Touch(std::size_t k);
  // Releases the least recently used frames no one holds, down to the budget;
  // into `released` when given, to be freed outside the lock.
  void Evict(std::vector<std::shared_ptr<const Grid>>* released = nullptr);
  // The thread that brings the frames wanted in, one at a time.
  void FetchAhead();
  std::shared_ptr<const Grid> FetchOne(const StoredFrame& frame);  // null: not now

  // Frame k is being read while this lives, outside the lock `lock` of mutex_.
  class Reading {
   public:
    Reading(FrameStore& store, std::size_t k, std::unique_lock<std::mutex>& lock);
    ~Reading();
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

   private:
    FrameStore& store_;
    std::size_t k_;
    std::unique_lock<std::mutex>& lock_;
  };

  std::shared_ptr<GridCache> cache_;
  uint64_t budget_;
  const GridSources* files_;
  std::vector<StoredFrame> frames_;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<const Grid>> resident_;
  std::vector<uint64_t> lastUse_;
  uint64_t clock_ = 0;
  uint64_t residentBytes_ = 0;

  std::vector<std::size_t> loading_;  // frames being read now, each by one thread
  std::condition_variable loaded_;    // with mutex_: a read ended
  std::condition_variable wanted_;    // with mutex_
  std::vector<std::size_t> ahead_;    // the frames wanted, nearest first
  std::unique_ptr<ThreadPool> aheadPool_;
  uint64_t places_ = 0;  // counts changes of the frames' places
  bool stopping_ = false;
  std::atomic<bool> cancel_{false};
  std::thread fetcher_;
};

// Bytes of a grid's cells.
uint64_t CellsBytes(const Grid& grid);

}  // namespace qm
