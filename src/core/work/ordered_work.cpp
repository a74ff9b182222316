#include "core/work/ordered_work.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <vector>

#include "core/work/thread_pool.h"

namespace qm {

namespace {

void LowerTo(std::atomic<std::size_t>& value, std::size_t candidate) {
  std::size_t seen = value.load();
  while (candidate < seen && !value.compare_exchange_weak(seen, candidate)) {
  }
}

}  // namespace

void ForEachInOrder(ThreadPool* pool, std::size_t n, std::size_t inFlight,
                    const std::function<void(std::size_t)>& body) {
  const std::size_t tasks = pool ? std::min({std::size_t{pool->Size()}, n, inFlight}) : 1;
  if (tasks <= 1) {
    for (std::size_t i = 0; i < n; ++i) body(i);
    return;
  }
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> firstFailed{n};
  std::vector<std::exception_ptr> errors(n);
  pool->ParallelFor(tasks, [&](std::size_t) {
    // Indices below a failure are all handed out before it, so each of them still runs.
    for (std::size_t i = next++; i < n && i < firstFailed.load(); i = next++) {
      try {
        body(i);
      } catch (...) {
        errors[i] = std::current_exception();
        LowerTo(firstFailed, i);
      }
    }
  });
  if (firstFailed.load() < n) std::rethrow_exception(errors[firstFailed.load()]);
}

}  // namespace qm
