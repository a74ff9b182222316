#include "core/work/memory_room.h"

#include <algorithm>

namespace qm {

namespace {

thread_local int insideReads = 0;

}  // namespace

MemoryRoom::Inside::Inside() {
  ++insideReads;
}

MemoryRoom::Inside::~Inside() {
  --insideReads;
}

MemoryRoom::MemoryRoom(uint64_t limit, uint64_t keepLimit)
    : limit_(limit), keepLimit_(std::min(keepLimit, limit)) {}

void MemoryRoom::Take(uint64_t bytes) {
  std::unique_lock lock(mutex_);
  if (insideReads == 0) freed_.wait(lock, [&] { return working_ == 0 || Fits(bytes); });
  working_ += bytes;
  NotePeak();
}

void MemoryRoom::Give(uint64_t bytes) {
  {
    std::lock_guard lock(mutex_);
    working_ -= std::min(working_, bytes);
  }
  freed_.notify_all();
}

bool MemoryRoom::Keep(uint64_t bytes) {
  std::lock_guard lock(mutex_);
  if (kept_ + bytes > keepLimit_) return false;
  working_ -= std::min(working_, bytes);
  kept_ += bytes;
  return true;
}

bool MemoryRoom::KeepHeld(uint64_t bytes) {
  std::lock_guard lock(mutex_);
  if (kept_ + bytes > keepLimit_) return false;
  kept_ += bytes;
  NotePeak();
  return true;
}

void MemoryRoom::NotePeak() {
  peak_ = std::max(peak_, working_ + kept_);
}

uint64_t MemoryRoom::Working() const {
  std::lock_guard lock(mutex_);
  return working_;
}

uint64_t MemoryRoom::Kept() const {
  std::lock_guard lock(mutex_);
  return kept_;
}

uint64_t MemoryRoom::Peak() const {
  std::lock_guard lock(mutex_);
  return peak_;
}

}  // namespace qm
