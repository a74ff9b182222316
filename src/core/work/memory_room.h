// The memory a load has at once, against one limit: the reads in progress
// (their cells and their input), grids waiting for their cache copies to be
// written, and the grids kept for the new frames. A read waits for room
// before it starts, until the others in progress or waiting give some back.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace qm {

class MemoryRoom {
 public:
  // At most `limit` bytes in all, of which at most `keepLimit` kept.
  MemoryRoom(uint64_t limit, uint64_t keepLimit);
  MemoryRoom(const MemoryRoom&) = delete;
  MemoryRoom& operator=(const MemoryRoom&) = delete;

  // Counts `bytes` of work about to start, waiting while they do not fit and
  // other work may still give some back; work that nothing could make room
  // for goes ahead alone. A thread already inside work of its own (a pool
  // task taken up by a waiting read) does not wait: it would wait for itself.
  void Take(uint64_t bytes);
  // Work's bytes given back: freed, or counted with the frames kept.
  void Give(uint64_t bytes);
  // Turns `bytes` of work into bytes kept, when the kept stay within their
  // limit; false (nothing changes) otherwise.
  bool Keep(uint64_t bytes);
  // Counts `bytes` held already elsewhere as kept, within the kept limit.
  bool KeepHeld(uint64_t bytes);

  uint64_t Working() const;
  uint64_t Kept() const;
  uint64_t Peak() const;  // of work and kept together

  // Marks the calling thread as inside a read while this lives.
  class Inside {
   public:
    Inside();
    ~Inside();
    Inside(const Inside&) = delete;
    Inside& operator=(const Inside&) = delete;
  };

 private:
  bool Fits(uint64_t bytes) const { return working_ + kept_ + bytes <= limit_; }
  void NotePeak();

  const uint64_t limit_;
  const uint64_t keepLimit_;
  mutable std::mutex mutex_;
  std::condition_variable freed_;
  uint64_t working_ = 0;
  uint64_t kept_ = 0;
  uint64_t peak_ = 0;
};

}  // namespace qm
