#include "core/store/copy_writer.h"

#include <utility>

namespace qm {

namespace {

uint64_t BytesOf(const Grid& grid) {
  return grid.CellCount() * sizeof(float);
}

}  // namespace

CopyWriter::CopyWriter(std::shared_ptr<GridCache> cache, unsigned threads, uint64_t queuedBytes,
                       MemoryRoom* room)
    : cache_(std::move(cache)),
      threads_(threads > 0 ? threads : 1),
      queuedBytes_(queuedBytes),
      room_(room) {}

CopyWriter::~CopyWriter() {
  Finish();
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void CopyWriter::Put(CacheKey key, CachedFacts facts, std::shared_ptr<const Grid> grid,
                     bool* written, uint64_t counted) {
  const uint64_t bytes = BytesOf(*grid);
  std::unique_lock lock(mutex_);
  // Threads start with the first copy: a load that writes none makes none.
  if (workers_.empty())
    for (unsigned i = 0; i < threads_; ++i) workers_.emplace_back([this] { Work(); });
  changed_.wait(lock, [&] { return busy_ == 0 || waitingBytes_ + bytes <= queuedBytes_; });
  waitingBytes_ += bytes;
  ++busy_;
  queue_.push_back(Copy{std::move(key), std::move(facts), std::move(grid), written, counted});
  changed_.notify_all();
}

void CopyWriter::Finish() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return busy_ == 0; });
}

void CopyWriter::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;
    Copy copy = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    bool ok = false;
    try {
      ok = cache_->Put(copy.key, copy.facts, *copy.grid);
    } catch (...) {
      ok = false;  // no copy: the frame is read from its text again
    }
    *copy.written = ok;
    const uint64_t bytes = BytesOf(*copy.grid);
    copy.grid.reset();  // before the room is given back
    if (room_ && copy.counted > 0) room_->Give(copy.counted);
    lock.lock();
    waitingBytes_ -= bytes;
    --busy_;
    changed_.notify_all();
  }
}

}  // namespace qm
