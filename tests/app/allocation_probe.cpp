/*
 * Replaces the global operator new and delete with versions over malloc and free, and lets a probe
 * switch on watching in Allocate. While watching, the largest request is recorded and those at or
 * over the limit throw. The state is global and atomic, so requests from other threads count as
 * well.
 */
#include "allocation_probe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace qm::test {

namespace {

std::atomic<bool> watching{false};
std::atomic<std::size_t> largest{0};
std::atomic<std::size_t> failFromBytes{std::numeric_limits<std::size_t>::max()};

void* Allocate(std::size_t bytes) {
  if (watching.load(std::memory_order_relaxed)) {
    std::size_t seen = largest.load(std::memory_order_relaxed);
    // Raises the maximum without a lock: a failed exchange reloads seen, and the loop ends once
    // another thread has stored as much or more.
    while (bytes > seen && !largest.compare_exchange_weak(seen, bytes)) {
    }
    if (bytes >= failFromBytes.load(std::memory_order_relaxed)) throw std::bad_alloc();
  }
  // malloc(0) may return null, which operator new may not.
  if (void* p = std::malloc(bytes == 0 ? 1 : bytes)) return p;
  throw std::bad_alloc();
}

void* AllocateOrNull(std::size_t bytes) noexcept {
  // The nothrow forms are noexcept, so an escaping bad_alloc would end the program.
  try {
    return Allocate(bytes);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

AllocationProbe::AllocationProbe(std::size_t failFrom) {
  largest = 0;
  failFromBytes = failFrom;
  // Last, so that watching starts with the limit and the maximum already set.
  watching = true;
}

AllocationProbe::~AllocationProbe() {
  watching = false;
  failFromBytes = std::numeric_limits<std::size_t>::max();
}

std::size_t AllocationProbe::Largest() const {
  return largest;
}

}  // namespace qm::test

// Every replaceable form but the aligned ones, which keep their own pair.
void* operator new(std::size_t bytes) {
  return qm::test::Allocate(bytes);
}
void* operator new[](std::size_t bytes) {
  return qm::test::Allocate(bytes);
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  return qm::test::AllocateOrNull(bytes);
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
  return qm::test::AllocateOrNull(bytes);
}
// The forms of new above take their memory from malloc, so free is the match here and below.
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
